/*
 * Turns a page's anchors into link list rows, resolving each address against the page's folder and
 * choosing by mode which rows start checked.
 */
#include "LinkListRows.h"

#include "CLinkInfo.h"

std::string PageFolder(const std::string& pageAddress) {
    const std::string::size_type slash = pageAddress.rfind('/');
    return slash == std::string::npos ? std::string() : pageAddress.substr(0, slash);
}

std::vector<CLinkRow> BuildLinkRows(const std::string& pageAddress,
                                    const std::vector<std::string>& anchors, LinkListMode mode) {
    const std::string folder = PageFolder(pageAddress);
    std::vector<CLinkRow> rows;
    rows.reserve(anchors.size());
    for (const std::string& anchor : anchors) {
        CLinkInfo link(anchor);
        link.SetBaseURL(folder);
        CLinkRow row{link.GetName(), link.GetHref(), link.GetAbsoluteURL()};
        // The extension test is byte for byte, so ".XML" is left unchecked.
        row.checked = mode == LinkListMode::link
                          ? !row.name.empty() && link.IsHttp()
                          : row.absolute.find(".xml") != std::string::npos ||
                                row.absolute.find(".rdf") != std::string::npos;
        rows.push_back(std::move(row));
    }
    return rows;
}
