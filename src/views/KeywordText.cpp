/*
 * Asks for the path first, so a cancel ends before the text is converted in memory and handed over
 * for writing.
 */
#include "KeywordText.h"

#include "FileBytes.h"
#include "FileOperation.h"
#include "IUIServices.h"

std::string WithCrLfLineEnds(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Looks back in the input, not the output: "a\r\nb\n" becomes "a\r\nb\r\n". At index 0
        // there is no earlier byte to read.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

bool SaveKeywordText(const std::string& text) {
    FileDialogOptions options;
    options.overwritePrompt = true;
    const std::optional<std::string> path = UIServices().GetSaveFileName(options);
    if (!path)
        return false;
    const std::string bytes = WithCrLfLineEnds(text);
    return RunFileOperation(FileDirection::store,
                            [&] { WriteFileBytesSafely(*path, bytes); });
}
