// References with hostile characters, opened every way the program hands one
// to another program: executing a file link or a web page item (the desktop's
// opener, xdg-open) and the desktop launcher of the document (shortcut.sh,
// whose launcher is then started as a desktop starts it). A recording
// stand-in takes the opener's and the launched program's place; it must get
// exactly one argument that designates exactly the reference, and nothing
// the characters would make a shell do may happen.
#include "CQtUIServices.h"

#include "CItemBase.h"
#include "CItemFactory.h"
#include "CMirelDoc.h"
#include "CTempDir.h"
#include "CTempIniEnvironment.h"
#include "CommandIds.h"
#include "TextUtil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {
[[maybe_unused]] ::testing::Environment* const g_iniEnvironment =
    ::testing::AddGlobalTestEnvironment(new CTempIniEnvironment);

constexpr int kRecordTimeoutMs = 20000;

// Records each call as a file of its own in $TOLVAR_RECORDS: the number of
// arguments, then the arguments, each ended by a NUL byte. The file appears
// complete (renamed into place), so a test that sees it can read it.
const char* const kRecorder = R"(#!/bin/bash
set -e
record=$(mktemp "$TOLVAR_RECORDS/.call.XXXXXX")
{
    printf '%d\0' "$#"
    for argument in "$@"; do
        printf '%s\0' "$argument"
    done
} >"$record"
mv -- "$record" "$TOLVAR_RECORDS/call.${record##*.}"
)";

using CCall = std::vector<std::string>;

std::vector<CCall> ReadCalls(const std::filesystem::path& folder) {
    std::vector<CCall> calls;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("call.", 0) != 0)
            continue;
        const std::string bytes = ReadWholeFile(entry.path().string());
        std::vector<std::string> fields;
        size_t start = 0;
        for (size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
            fields.push_back(bytes.substr(start, end - start));
        CCall call(fields.empty() ? fields.begin() : fields.begin() + 1, fields.end());
        EXPECT_FALSE(fields.empty() || std::to_string(call.size()) != fields.front())
            << "a broken record";
        calls.push_back(call);
    }
    return calls;
}

// Waits for the detached program to have written its call.
std::vector<CCall> WaitForCalls(const std::filesystem::path& folder) {
    std::vector<CCall> calls;
    // A call that never comes shows as none.
    (void)QTest::qWaitFor(
        [&] {
            calls = ReadCalls(folder);
            return !calls.empty();
        },
        kRecordTimeoutMs);
    return calls;
}

std::filesystem::path PathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// What the shell metacharacters of the table would create if any shell ever
// read a reference: files of these names in the current folder.
const char* const kCanaries[] = {"canary-semicolon", "canary-pipe",     "canary-ampersand",
                                 "canary-dollar",    "canary-backtick", "canary-redirect",
                                 "canary-address",   "canary-address2", "canary-name",
                                 "canary-mail"};

enum class Kind {
    // A file of this name in the test's current folder; opened by a file
    // link with the name as it is (relative) and with its absolute path, and
    // as the document of the desktop launcher.
    LocalFile,
    // An address; opened by a web page item and by a file link.
    Address,
};

struct CReference {
    const char* name;
    Kind kind;
    std::string text; // UTF-8; the model holds it as CP932
    // Addresses: the address the opener must be given.
    QString expectedAddress = {};
    // Web page items put their name into the address where it says so.
    std::string itemName = "page";
};

const CReference kReferences[] = {
    {"ordinary name", Kind::LocalFile, "notes.txt"},
    {"semicolon", Kind::LocalFile, "a;touch canary-semicolon"},
    {"pipe", Kind::LocalFile, "a|touch canary-pipe"},
    {"ampersand", Kind::LocalFile, "a&touch canary-ampersand&"},
    {"command substitution", Kind::LocalFile, "$(touch canary-dollar)"},
    {"backticks", Kind::LocalFile, "`touch canary-backtick`"},
    {"redirection", Kind::LocalFile, "a>canary-redirect"},
    {"star", Kind::LocalFile, "*"},
    {"blanks", Kind::LocalFile, "two  blanks and a tab\t.txt"},
    {"leading and trailing blanks", Kind::LocalFile, " padded "},
    {"single quotes", Kind::LocalFile, "it's 'quoted'"},
    {"double quotes", Kind::LocalFile, "say \"hi\".txt"},
    {"newline", Kind::LocalFile, "first\nsecond.txt"},
    {"leading dash", Kind::LocalFile, "-rf"},
    {"leading double dash", Kind::LocalFile, "--help"},
    {"tilde", Kind::LocalFile, "~"},
    {"tilde and user", Kind::LocalFile, "~root"},
    {"percent signs", Kind::LocalFile, "100% %41%20 %%.txt"},
    {"hash", Kind::LocalFile, "a#b.txt"},
    {"question mark", Kind::LocalFile, "what?.txt"},
    {"hash, question mark and percent", Kind::LocalFile, "#?%23.txt"},
    {"backslash", Kind::LocalFile, "C:\\temp\\x.txt"},
    {"Japanese", Kind::LocalFile, "予定 表（第２版）.txt"},
    {"ordinary address", Kind::Address, "https://example.com/news/index.html?page=2#top",
     "https://example.com/news/index.html?page=2#top"},
    {"address with shell syntax", Kind::Address,
     "http://example.com/a b;c|d?q=$(touch canary-address)&r=`touch canary-address2`#x y",
     "http://example.com/a%20b;c%7Cd?q=$(touch%20canary-address)&r=%60touch%20canary-address2%60#x%20y"},
    {"address with quotes", Kind::Address, "http://example.com/'single'/\"double\"",
     "http://example.com/'single'/%22double%22"},
    {"Japanese address", Kind::Address, "https://例え.jp/ページ?語=値",
     "https://例え.jp/ページ?語=値"},
    {"bare www address with a dash", Kind::Address, "www.example.com/--help",
     "http://www.example.com/--help"},
    {"name put into the address", Kind::Address, "http://example.com/search?q=%%%%NAME%%%%",
     "http://example.com/search?q=$(touch%20canary-name)%20a&b", "$(touch canary-name) a&b"},
    {"mail address", Kind::Address, "mailto:someone@example.com?subject=a;b&body=$(touch canary-mail)",
     "mailto:someone@example.com?subject=a;b&body=$(touch%20canary-mail)"},
};

class OpeningArgumentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterStoredClasses();
        document.OnNewDocument();
        WriteExecutable(bin / "xdg-open", kRecorder);
        WriteExecutable(bin / "tolvar2", kRecorder);
        std::filesystem::copy_file(TOLVAR_SHORTCUT_SCRIPT, bin / "shortcut.sh");
    }

    static std::filesystem::path NewFolder(const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder);
        return folder;
    }

    static void WriteExecutable(const std::filesystem::path& path, const char* text) {
        std::ofstream(path) << text;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }

    // A fresh folder for the calls of one opening.
    std::filesystem::path NewRecords() {
        return NewFolder(work.Path() / ("records" + std::to_string(++m_openings)));
    }

    // Executes an item of `type` with `reference` and returns what the
    // opener was called with.
    std::vector<CCall> Execute(int type, const std::string& reference, const std::string& name) {
        const std::filesystem::path records = NewRecords();
        const CScopedEnv recordsVariable("TOLVAR_RECORDS", records.c_str());
        CItemBase* item = document.CreateItem(type);
        item->SetName(name);
        item->SetReference(reference);
        item->Execute(nullptr);
        return WaitForCalls(records);
    }

    // Makes the desktop launcher for a document at `documentPath` and starts
    // it the way a desktop does; returns what the program was called with.
    std::vector<CCall> LaunchShortcut(const std::string& documentPath) {
        const CTempDir home;
        const CScopedEnv homeVariable("HOME", home.Path().c_str());
        const CScopedEnv configVariable("XDG_CONFIG_HOME", (home.Path() / ".config").c_str());
        document.SetModulePath(Utf8Of(bin / "tolvar2"));
        document.SetPathName(documentPath);
        document.OnCmdMsg(ID_DESKTOP_SHORTCUT, nullptr);
        const std::filesystem::path launcher = home.Path() / "Desktop" / "Tolvar2.desktop";
        if (!QTest::qWaitFor([&] { return std::filesystem::exists(launcher); }, kRecordTimeoutMs)) {
            ADD_FAILURE() << "no launcher was written";
            return {};
        }
        const std::filesystem::path records = NewRecords();
        const CScopedEnv recordsVariable("TOLVAR_RECORDS", records.c_str());
        QProcess desktop;
        desktop.start(QStringLiteral("gio"), {QStringLiteral("launch"),
                                              QString::fromStdString(launcher.string())});
        if (!desktop.waitForFinished(kRecordTimeoutMs) || desktop.exitCode() != 0) {
            ADD_FAILURE() << "the launcher did not start: "
                          << desktop.readAllStandardError().toStdString();
            return {};
        }
        return WaitForCalls(records);
    }

    CTempDir work;
    // The folder of the stand-ins has a blank: the opener's path is one
    // argument as well.
    const std::filesystem::path bin = NewFolder(work.Path() / "stand in");
    const std::filesystem::path files = NewFolder(work.Path() / "files");
    const CScopedEnv path{"PATH", (bin.string() + ":" + qgetenv("PATH").toStdString()).c_str()};
    const CScopedEnv browser{"BROWSER", nullptr};
    const CScopedEnv defaultBrowser{"DEFAULT_BROWSER", nullptr};
    // Relative references are found here, and a shell run by anything would
    // leave its canaries here.
    const CScopedCurrentDir current{files};
    CQtUIServices services;
    CMirelDoc document;

private:
    int m_openings = 0;
};

// The opener's one argument as the local file it designates.
void ExpectOpensFile(const std::vector<CCall>& calls, const std::filesystem::path& file) {
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].size(), 1u) << "one argument";
    const QString argument = QString::fromStdString(calls[0][0]);
    EXPECT_TRUE(argument.startsWith(QStringLiteral("file:///"))) << calls[0][0];
    const QUrl url(argument, QUrl::StrictMode);
    ASSERT_TRUE(url.isValid()) << calls[0][0];
    EXPECT_TRUE(url.isLocalFile());
    EXPECT_FALSE(url.hasQuery() || url.hasFragment()) << calls[0][0];
    EXPECT_EQ(url.toLocalFile(), QString::fromStdString(Utf8Of(file))) << calls[0][0];
}

void ExpectOpensAddress(const std::vector<CCall>& calls, const QString& expected) {
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].size(), 1u) << "one argument";
    const QUrl url(QString::fromStdString(calls[0][0]), QUrl::StrictMode);
    EXPECT_TRUE(url.isValid()) << calls[0][0];
    EXPECT_EQ(url, QUrl(expected, QUrl::StrictMode)) << calls[0][0];
}
} // namespace

TEST_F(OpeningArgumentsTest, EveryWayHandsOverEachReferenceAsOneArgumentAndRunsNothing) {
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty())
        << "gio starts the desktop launcher as a desktop does (package libglib2.0-bin)";
    for (const CReference& row : kReferences) {
        SCOPED_TRACE(row.name);
        if (row.kind == Kind::Address) {
            {
                SCOPED_TRACE("web page item");
                ExpectOpensAddress(Execute(CItemBase::kHtml, row.text, row.itemName),
                                   row.expectedAddress);
            }
            if (row.text.find("%%%%NAME%%%%") == std::string::npos) {
                SCOPED_TRACE("file link item");
                ExpectOpensAddress(Execute(CItemBase::kFile, row.text, row.itemName),
                                   row.expectedAddress);
            }
            continue;
        }
        const std::filesystem::path file = files / PathOf(row.text);
        std::ofstream(file) << "contents";
        ASSERT_TRUE(std::filesystem::exists(file));
        {
            SCOPED_TRACE("file link, relative reference");
            ExpectOpensFile(Execute(CItemBase::kFile, row.text, "file"), file);
        }
        {
            SCOPED_TRACE("file link, absolute reference");
            ExpectOpensFile(Execute(CItemBase::kFile, Utf8Of(file), "file"), file);
        }
        {
            SCOPED_TRACE("desktop launcher");
            const std::vector<CCall> calls = LaunchShortcut(Utf8Of(file));
            EXPECT_EQ(calls, (std::vector<CCall>{{Utf8Of(file)}}));
        }
    }
    for (const char* canary : kCanaries)
        EXPECT_FALSE(std::filesystem::exists(files / canary)) << canary;
    EXPECT_FALSE(std::filesystem::exists(work.Path() / "canary-dollar"));
}
