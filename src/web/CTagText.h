#pragma once

#include "TimeUtil.h"

#include <string>
#include <string_view>
#include <utility>

// A piece of markup text (UTF-8, tags upper-cased by NormalizeTags) with the
// substring searches that stand in for a parser: elements by name, anchors,
// and dates. Searches are case-sensitive and never start a match inside a
// character.
//
// Positions are byte offsets into the text. -1 means nothing was found; a
// search that starts at -1 or beyond the end finds nothing. Every search sets
// the position to -1 first and returns an empty text when it fails.
class CTagText {
public:
    CTagText() = default;
    explicit CTagText(std::string text) : m_strText(std::move(text)) {}
    virtual ~CTagText() = default;
    CTagText(const CTagText&) = default;
    CTagText& operator=(const CTagText&) = default;
    CTagText(CTagText&&) = default;
    CTagText& operator=(CTagText&&) = default;

    void SetText(std::string text) { m_strText = std::move(text); }
    [[nodiscard]] const std::string& GetText() const { return m_strText; }

    // The content of the next element whose tag starts with "<" + name (a
    // prefix match: ITEM also matches ITEMS), from the ">" of its opening tag
    // up to the next "</" + name, not trimmed. The position moves to the
    // closing tag's offset + 1, so repeated calls walk successive elements.
    CTagText FindElement(std::string_view name, int& position) const;

    // The next whole anchor, "<A HREF" through "</A>". The position moves just
    // past "</A>".
    [[nodiscard]] CTagText FindAnchor(int& position) const;

    // As FindAnchor, searching this (normalised) text, but the anchor is cut
    // from `pageText`, the same text as the page wrote it (see
    // DecodeDownloadedText), so addresses keep their case. When the two texts
    // differ in length the normalised anchor is returned.
    [[nodiscard]] CTagText FindAnchorAsWritten(int& position, std::string_view pageText) const;

    // The date in the first element of that name, read as
    // year-month-dayThour:minute:second in local time (C-library rules: each
    // number may have leading white space and a sign, reading stops at the
    // first mismatch, missing fields default to 2006, 1, 1, 0, 0, 0, fields out
    // of range carry over). A time zone suffix and fractions are ignored.
    // 0 when there is no such element, its content does not start with a
    // number, or the time is outside what a stored time can hold (1970-2038).
    [[nodiscard]] CTime GetDate(std::string_view name) const;

private:
    std::string m_strText;
};
