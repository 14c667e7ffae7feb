// Every third-party feed and page of the shared corpus goes through the same
// steps a download does, and through every search the feed reader and the
// link list make. Nothing may crash, hang or lose track of its position; the
// encodings the corpus declares in an XML declaration must be recognised.

#include "CHtmlToText.h"
#include "CLinkInfo.h"
#include "CTagText.h"
#include "CTempDir.h"
#include "TextEncoding.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

namespace {
namespace fs = std::filesystem;

const fs::path kCorpus = TOLVAR_CORPUS;

// local path -> the encoding the corpus notes for the file.
std::map<std::string, std::string> ReadManifest() {
    std::map<std::string, std::string> encodings;
    std::ifstream manifest(kCorpus / "MANIFEST.tsv");
    std::string line;
    while (std::getline(manifest, line)) {
        std::vector<std::string> fields = SplitFields(line, '\t');
        if (fields.size() > 5)
            encodings[fields[0]] = fields[5];
    }
    return encodings;
}

std::vector<fs::path> CorpusFiles() {
    std::vector<fs::path> files;
    for (const char* folder : {"feeds", "pages"}) {
        std::error_code error;
        for (fs::recursive_directory_iterator it(kCorpus / folder, error), end; !error && it != end;
             it.increment(error)) {
            if (it->is_regular_file())
                files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Walks the whole feed the way the feed reader does; fails instead of looping
// when a search does not move forward.
void ReadAsFeed(const CTagText& document) {
    int position = 0;
    CTagText channel = document.FindElement("CHANNEL", position);
    position = 0;
    channel.FindElement("TITLE", position);
    document.FindElement("ITEMS", position);
    if (position < 0)
        position = 0;
    for (int previous = -1;; previous = position) {
        CTagText item = document.FindElement("ITEM", position);
        if (position < 0)
            return;
        ASSERT_GT(position, previous);
        int at = 0;
        item.FindElement("TITLE", at);
        item.FindElement("LINK", at);
        CTagText description = item.FindElement("DESCRIPTION", at);
        (void)CHtmlToText(description.GetText()).GetText();
        CTime date = item.GetDate("DC:DATE");
        EXPECT_GE(date, 0);
    }
}

void ReadLinks(const CTagText& document, const std::string& pageText) {
    int position = 0;
    for (int previous = -1;; previous = position) {
        CTagText anchor = document.FindAnchorAsWritten(position, pageText);
        if (position < 0)
            return;
        ASSERT_GT(position, previous);
        CLinkInfo link(anchor.GetText());
        link.SetBaseURL("http://example.com/folder");
        (void)link.GetName();
        (void)link.IsHttp();
    }
}
} // namespace

TEST(CorpusTest, EveryFeedAndPageIsDecodedAndScannedWithoutTrouble) {
    if (!fs::is_directory(kCorpus))
        GTEST_SKIP() << "no corpus at " << kCorpus;
    std::map<std::string, std::string> declared = ReadManifest();
    std::vector<fs::path> files = CorpusFiles();
    ASSERT_FALSE(files.empty());

    for (const fs::path& file : files) {
        std::string localPath = fs::relative(file, kCorpus).generic_string();
        SCOPED_TRACE(localPath);
        std::string raw = ReadWholeFile(file.string());

        // Each conversion on its own, whatever the file really holds: no
        // byte becomes more than one character of at most three bytes.
        EXPECT_LE(ConvertEuc(raw).size(), 3 * raw.size());
        (void)ConvertUtf8(raw);

        std::string text = raw;
        std::string pageText;
        TextEncoding encoding = DecodeDownloadedText(text, &pageText);
        EXPECT_EQ(pageText.size(), text.size());

        const std::string& note = declared[localPath];
        if (note.starts_with("EUC-JP (declared in XML declaration)")) {
            EXPECT_EQ(encoding, TextEncoding::EucJp);
        }
        if (note.starts_with("UTF-8 (declared in XML declaration)")) {
            EXPECT_EQ(encoding, TextEncoding::Utf8);
        }

        CTagText document(text);
        int position = 0;
        document.FindElement("TITLE", position);
        ReadAsFeed(document);
        ReadLinks(document, pageText);
        (void)CHtmlToText(text).GetText();
    }
}
