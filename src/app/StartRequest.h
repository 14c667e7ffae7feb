#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What one start of the program asks for, read from its command line:
//   tolvar2 [--new-instance] [--tray] [--add-feed ADDRESS]... [FILE | feed:ADDRESS]...
// The same request is what a second start hands to the program already
// running, so it holds absolute paths only.
struct CStartRequest {
    // The document to open (absolute), or empty.
    std::string document;
    // Feed addresses to add, as given (feed links already turned into their
    // address); checked where they are added.
    std::vector<std::string> feeds;
    // Feed files given as paths (.rss, .atom): refused where they arrive.
    std::vector<std::string> feedFiles;
    // Show the window (brought to the front when running): false for --tray.
    bool show = true;

    bool operator==(const CStartRequest&) const = default;
};

// The command line read into a request and the switches that concern only
// this process.
struct CStartOptions {
    CStartRequest request;
    bool help = false;
    bool version = false;
    // --new-instance: neither hand over to a running program nor take
    // hand-overs.
    bool newInstance = false;
    // Why the command line could not be read (an unknown option, a missing
    // address, two documents); empty when it could.
    std::string error;
};

// Reads the arguments after the program name. Relative paths are taken from
// `currentFolder`; "file://" addresses name local files (percent escapes
// decoded). "--" ends the options.
[[nodiscard]] CStartOptions ParseStartArguments(const std::vector<std::string>& arguments,
                                                const std::string& currentFolder);

// Whether `path` names a feed file by its extension (.rss, .atom, any case).
[[nodiscard]] bool IsFeedFileName(std::string_view path);

// The bytes one start hands to another and back; no size limit of its own
// (the receiver limits what it reads).
[[nodiscard]] std::string EncodeStartRequest(const CStartRequest& request);
// Nothing when `bytes` is not a request EncodeStartRequest wrote.
[[nodiscard]] std::optional<CStartRequest> DecodeStartRequest(std::string_view bytes);
