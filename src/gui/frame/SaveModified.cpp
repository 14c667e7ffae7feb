#include "SaveModified.h"

#include "CMirelDoc.h"
#include "IUIServices.h"
#include "TextUtil.h"

bool SaveModifiedDocument(CMirelDoc& document) {
    if (!document.IsModified())
        return true;
    const std::string& name =
        document.GetPathName().empty() ? document.GetTitle() : document.GetPathName();
    const DialogResult answer =
        UIServices().MessageBox(name + Sjis(" への変更を保存しますか?"),
                                MessageBoxButtons::YesNoCancel, MessageBoxIcon::Question);
    switch (answer) {
    case DialogResult::Yes:
        document.OnFileSave();
        // A failed save has told the user why; a cancelled save-as dialog
        // means the user changed their mind. Either way the document stays.
        return !document.IsModified();
    case DialogResult::No:
        return true;
    case DialogResult::Ok:
    case DialogResult::Cancel:
        break;
    }
    return false;
}
