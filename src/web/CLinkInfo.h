#pragma once

#include "CTagText.h"

#include <string>
#include <string_view>

// One anchor of a page ("<A HREF" through "</A>") with its link text, its
// address and the address made absolute against the page it came from.
// Give it the anchor as the page wrote it (CTagText::FindAnchorAsWritten):
// the address keeps that case, so it still works on servers that tell case
// apart. The "</A>" and "http" tests ignore case for the same reason.
class CLinkInfo final : public CTagText {
public:
    // Takes the link text (after the last ">" before the first "</A>"; empty
    // without "</A>") and the address (between the first two double quotes;
    // empty with fewer than two, so unquoted and single-quoted values give none).
    explicit CLinkInfo(std::string anchor);

    // The page's address, against which "./" and "/" addresses resolve; the
    // site root (scheme and host with a trailing "/") is taken from it when it
    // has a "//". An address without "//" leaves the site root as it was.
    void SetBaseURL(std::string_view address);

    // The link text with upper-case letters made lower case (ASCII and
    // full-width Latin; accented letters and other scripts as written).
    [[nodiscard]] std::string GetName() const;
    // The address as written.
    [[nodiscard]] const std::string& GetHref() const { return m_strHref; }
    // With no page address, the address as written. Otherwise an address that
    // starts with "." is taken relative to the page address ("./" and "../"
    // steps removed), one that starts with "//" gets the page's scheme, one that
    // starts with "/" the site root; anything else (a plain name, a fragment,
    // another scheme) comes back unchanged.
    [[nodiscard]] std::string GetAbsoluteURL() const;
    // Whether the absolute address contains "http" anywhere, in any case.
    [[nodiscard]] bool IsHttp() const;

private:
    std::string m_strSiteRoot;
    std::string m_strPageAddress;
    std::string m_strName;
    std::string m_strHref;
};
