/*
 * Loads and stores the memo editor's font name and size through the inherited section calls.
 */
#include "CIniMemoView.h"

#include "TextUtil.h"

CIniMemoView::CIniMemoView() : CIniSection("MemoView") {}

int CIniMemoView::GetFont(std::string& name, int& size) {
    // The fallbacks must be in place before the reads, which use the incoming values as their
    // defaults.
    if (name.empty())
        name = DefaultFontName();
    if (size == 0)
        size = kDefaultFontSize;
    GetString("FontName", name);
    GetInt("FontSize", size);
    return 1;
}

int CIniMemoView::SetFont(std::string_view name, int size) {
    SetString("FontName", name);
    SetInt("FontSize", size);
    return 1;
}

std::string CIniMemoView::DefaultFontName() {
    return std::string("ＭＳ　ゴシック");
}
