#include "FileOperation.h"

#include "CArchiveException.h"
#include "CFileException.h"
#include "IUIServices.h"

#include <new>
#include <string>

namespace {
void ShowFailure(const std::string& message) {
    UIServices().MessageBox(message, MessageBoxButtons::Ok, MessageBoxIcon::Exclamation);
}
} // namespace

bool RunFileOperation(FileDirection direction, const std::function<void()>& operation) {
    const bool storing = direction == FileDirection::store;
    try {
        operation();
        return true;
    } catch (const CFileException& error) {
        ShowFailure(error.GetUserMessage());
    } catch (const CArchiveException& error) {
        ShowFailure(error.GetUserMessage(storing));
    } catch (const std::bad_alloc&) {
        // A document too large for memory is reported like any other failed
        // open or save rather than ending the program.
        ShowFailure(storing ? CArchiveException::SaveFailedText()
                            : CArchiveException::OpenFailedText());
    }
    return false;
}
