#pragma once

#include "CIniSection.h"

// Section "MemoView": the memo editor's font.
class CIniMemoView final : public CIniSection {
public:
    static constexpr int kDefaultFontSize = 10; // points

    CIniMemoView();

    // The stored font over the incoming one; an empty incoming name becomes
    // DefaultFontName() and an incoming size of 0 becomes kDefaultFontSize first.
    int GetFont(std::string& name, int& size);
    int SetFont(std::string_view name, int size);

    // "ＭＳ　ゴシック".
    [[nodiscard]] static std::string DefaultFontName();
};
