// Feeds arbitrary bytes through the steps a download goes through and every
// search of the markup scanner, checking the promises the callers rely on:
// the text arrives as well-formed UTF-8, the case-kept page text lines up
// with the normalised text, searches move
// forward, and no conversion makes more than one character of a byte.

#include "CHtmlToText.h"
#include "CLinkInfo.h"
#include "CTagText.h"
#include "Cp932.h"
#include "TextEncoding.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string raw(reinterpret_cast<const char*>(data), size);
    if (ConvertEuc(raw).size() > 3 * raw.size())
        std::abort();
    (void)ConvertUtf8(raw);

    std::string text = raw;
    std::string pageText;
    (void)DecodeDownloadedText(text, &pageText);
    if (pageText.size() != text.size() || !IsValidUtf8(text) || !IsValidUtf8(pageText))
        std::abort();

    CTagText document(text);
    for (const char* name : {"TITLE", "CHANNEL", "ITEM", "A", ""}) {
        int position = 0;
        for (int previous = -1; position >= 0; previous = position) {
            CTagText element = document.FindElement(name, position);
            if (position >= 0 && position <= previous)
                std::abort();
            (void)CHtmlToText(element.GetText()).GetText();
            (void)element.GetDate("DC:DATE");
        }
    }
    int position = 0;
    for (int previous = -1; position >= 0; previous = position) {
        CTagText anchor = document.FindAnchorAsWritten(position, pageText);
        if (position >= 0 && position <= previous)
            std::abort();
        CLinkInfo link(anchor.GetText());
        link.SetBaseURL(raw.substr(0, raw.find('\n')));
        (void)link.GetName();
        (void)link.IsHttp();
    }
    return 0;
}
