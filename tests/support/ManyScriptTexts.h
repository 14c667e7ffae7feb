#pragma once

// Texts in many scripts, for tests that carry a text through some path of
// the program (the file, a dialog, the clipboard, a drop, an export) and
// expect it back exactly. Each is one line without tabs and without leading
// or trailing blanks, so every path that takes a name can carry it; those
// with `cp932` false have characters the original's code page cannot hold.

#include <array>

struct CScriptText {
    const char* name; // what the row shows, for SCOPED_TRACE
    const char* text; // UTF-8
    bool cp932;       // every character has an exact CP932 form
};

inline constexpr std::array<CScriptText, 20> kManyScriptTexts{{
    {"Japanese", "買い物リスト（週末）", true},
    {"half-width katakana", "ﾒﾓ ｶﾀｶﾅ", true},
    {"NEC and IBM extensions", "①②③ ㈱ 髙橋 ∥ －", true},
    {"full-width tilde", "10～20", true},
    {"wave dash", "10〜20", false},
    {"not sign", "¬ true", false},
    {"accented Latin", "Café Müller – Résumé naïve", false},
    {"Greek", "Καλημέρα κόσμε", false},
    {"Cyrillic, all in CP932", "Съешь же ещё этих булок", true},
    {"Hebrew", "שלום עולם", false},
    {"Arabic", "مرحبا بالعالم", false},
    {"Thai", "สวัสดีชาวโลก", false},
    {"Korean", "한국어 메모", false},
    {"simplified Chinese", "简体中文 这里", false},
    {"traditional Chinese", "繁體中文 妳們說話", false},
    {"outside the basic plane", "𠮷野家", false},
    {"emoji", "Party 😀🎉", false},
    {"emoji with skin tone", "Wave 👋🏽 ok", false},
    {"emoji ZWJ sequence", "Family 👩‍👩‍👧‍👦 and 🏳️‍🌈", false},
    {"all at once", "Tolvar ①～ ﾒﾓ Café Ωμέγα Щ ש ع ไทย 한 简 繁 𠮷 👍🏿", false},
}};
