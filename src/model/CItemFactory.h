#pragma once

#include <memory>

class CItemBase;

// A new item of the class the type code stands for; a plain item for codes
// outside 0..9. The caller owns it.
[[nodiscard]] std::unique_ptr<CItemBase> NewItemOfType(int type);

// Registers every class that may appear in a stored document. Called once by
// the program's main and by test mains before anything is loaded.
void RegisterStoredClasses();
