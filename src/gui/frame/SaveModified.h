#pragma once

class CMirelDoc;

// Asks before a modified document is closed or replaced: "<name> への変更を
// 保存しますか?" (the file's path, or the title while it has none) with Yes,
// No and Cancel. Yes saves, through the save-as dialog when the document has
// no file yet. True when the caller may go on: nothing was modified, the save
// succeeded, or the user chose No. False for Cancel and for a save that
// failed or whose dialog was cancelled; the document is then unchanged.
[[nodiscard]] bool SaveModifiedDocument(CMirelDoc& document);
