// The desktop launcher script: where it writes, and that the launcher's Exec
// line gives back exactly the executable and the document, however their
// paths are spelt.
#include "CTempDir.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {
// Runs the launcher script as a separate process and decodes the file it wrote, to compare the
// result with the arguments that went in. RunScript starts the script in a throwaway home and
// reports how it ended; EntryValue then takes one key out of the launcher, and ExecArguments
// splits an Exec value into arguments. The two decoders undo two layers of escaping, so EntryValue
// has to come first. The tests share no state, because each run starts from a CTempDir made for it
// or for its test.
struct CRun {
    // Stays -1 when the script crashes or does not finish, so it can match neither the 0 nor the 2
    // the tests expect.
    int exitCode = -1;
    std::string errors;
};

// Runs the script with a home folder of the test's own.
CRun RunScript(const std::filesystem::path& home, const std::vector<std::string>& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(home.string()));
    // Set along with HOME, since an inherited value would lead to the real user's configuration.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       QString::fromStdString((home / ".config").string()));
    process.setProcessEnvironment(environment);
    QStringList qtArguments;
    // The arguments go over as a list with no shell in between, so quotes, $ and blanks reach the
    // script unchanged.
    for (const std::string& argument : arguments)
        qtArguments << QString::fromStdString(argument);
    process.start(QStringLiteral(TOLVAR_SHORTCUT_SCRIPT), qtArguments);
    CRun run;
    if (!process.waitForFinished(30000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.errors = process.readAllStandardError().toStdString();
    return run;
}

// The value of a key of the launcher, with the string escapes undone.
std::optional<std::string> EntryValue(const std::string& file, const std::string& key) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // Matches only at the start of the line, and the "=" keeps a longer key with the same
        // beginning from matching. The first match wins, whichever group it stands in.
        if (line.rfind(key + "=", 0) != 0)
            continue;
        const std::string raw = line.substr(key.size() + 1);
        std::string value;
        for (size_t i = 0; i < raw.size(); ++i) {
            // A backslash that ends the line has nothing to escape and is kept.
            if (raw[i] != '\\' || i + 1 == raw.size()) {
                value += raw[i];
                continue;
            }
            // Taking both characters in one step matters: two backslashes and a t give a backslash
            // and a t, not a tab.
            switch (raw[++i]) {
            case 's':
                value += ' ';
                break;
            case 'n':
                value += '\n';
                break;
            case 't':
                value += '\t';
                break;
            case 'r':
                value += '\r';
                break;
            case '\\':
                value += '\\';
                break;
            default:
                value += '\\';
                value += raw[i];
                break;
            }
        }
        return value;
    }
    // No such key, as opposed to a key with an empty value, which gives an empty string.
    return std::nullopt;
}

// The arguments of an Exec value as a launcher reads them: blanks part
// arguments outside double quotes; inside them a backslash takes the next
// of " ` $ \ literally; "%%" is a percent sign. Nothing when the value breaks
// the quoting rules.
std::optional<std::vector<std::string>> ExecArguments(const std::string& exec) {
    std::vector<std::string> arguments;
    size_t i = 0;
    while (i < exec.size()) {
        // Runs of blanks yield no arguments; an empty argument can only come from "".
        if (exec[i] == ' ') {
            ++i;
            continue;
        }
        std::string argument;
        // Quotes count only at the start of an argument; one further on in a bare argument is
        // refused below.
        if (exec[i] == '"') {
            ++i;
            bool closed = false;
            while (i < exec.size()) {
                const char c = exec[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\') {
                    // A backslash before any other character, or at the very end, makes the whole
                    // value invalid.
                    if (i == exec.size() ||
                        std::string("\"`$\\").find(exec[i]) == std::string::npos)
                        return std::nullopt;
                    argument += exec[i++];
                    continue;
                }
                if (c == '`' || c == '$')
                    return std::nullopt;
                argument += c;
            }
            // The closing quote must end the argument, so "a"b is refused and not joined into ab.
            if (!closed || (i < exec.size() && exec[i] != ' '))
                return std::nullopt;
        } else {
            while (i < exec.size() && exec[i] != ' ') {
                const char c = exec[i++];
                // These characters are allowed only inside quotes, so a path the script failed to
                // quote shows up here as no result.
                if (std::string("\"'\\><~|&;$*?#()`\t\n").find(c) != std::string::npos)
                    return std::nullopt;
                argument += c;
            }
        }
        // Percent signs are undone after the quoting, for quoted and bare arguments alike: %%f
        // gives %f, while a lone %f is refused.
        std::string unescaped;
        for (size_t k = 0; k < argument.size(); ++k) {
            if (argument[k] != '%') {
                unescaped += argument[k];
                continue;
            }
            if (k + 1 < argument.size() && argument[k + 1] == '%') {
                unescaped += '%';
                ++k;
                continue;
            }
            return std::nullopt; // a field code the script never writes
        }
        arguments.push_back(unescaped);
    }
    return arguments;
}

bool IsExecutable(const std::string& file) {
    const auto permissions = std::filesystem::status(file).permissions();
    return (permissions & std::filesystem::perms::owner_exec) != std::filesystem::perms::none;
}
} // namespace

// The expected title is what follows the last slash of the document path, so backslashes stay in
// it; with no document it is the program's name.
TEST(ShortcutScriptTest, ExecLineGivesBackTheExactPaths) {
    const struct {
        const char* name;
        std::string executable;
        std::string document;
        std::string title;
    } cases[] = {
        {"plain", "/opt/tolvar/tolvar2", "/home/user/todo.tdt", "todo.tdt"},
        {"blanks", "/opt/my apps/tolvar2", "/home/user/my documents/a b.tdt", "a b.tdt"},
        {"shell characters", "/opt/$HOME/`id`/tolvar2",
         "/tmp/\"quoted\" 'single' $(id) a;b|c&d*.tdt", "\"quoted\" 'single' $(id) a;b|c&d*.tdt"},
        {"backslashes", "/opt/back\\slash/tolvar2", "/tmp/C:\\temp\\x.tdt", "C:\\temp\\x.tdt"},
        {"percent signs", "/opt/100%/tolvar2", "/tmp/%f %u %%.tdt", "%f %u %%.tdt"},
        {"Japanese", "/opt/ツール/tolvar2", "/home/user/予定 表.tdt", "予定 表.tdt"},
        {"any script", "/opt/Ωμέγα/tolvar2", "/home/user/한국어 😀 👩‍👩‍👧‍👦 Résumé 𠮷 10〜20.tdt",
         "한국어 😀 👩‍👩‍👧‍👦 Résumé 𠮷 10〜20.tdt"},
        {"tab and leading blank", "/opt/tolvar2", "/tmp/ a\tb.tdt", " a\tb.tdt"},
        {"never saved", "/opt/tolvar2", "", "Tolvar2"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        CTempDir home;
        const CRun run = RunScript(home.Path(), {row.executable, "Tolvar2.desktop", row.document});
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        const std::string launcher = home.File("Desktop/Tolvar2.desktop");
        // Has to come before IsExecutable: the status of a missing file carries perms::unknown,
        // which has the execute bit set.
        ASSERT_TRUE(std::filesystem::exists(launcher));
        EXPECT_TRUE(IsExecutable(launcher));
        EXPECT_EQ(EntryValue(launcher, "Type"), "Application");
        EXPECT_EQ(EntryValue(launcher, "Name"), row.title);
        const std::optional<std::string> exec = EntryValue(launcher, "Exec");
        ASSERT_TRUE(exec.has_value());
        // One backslash in a path takes four in the file: EntryValue turns them into two and
        // ExecArguments into one.
        const auto arguments = ExecArguments(*exec);
        ASSERT_TRUE(arguments.has_value()) << *exec;
        std::vector<std::string> expected{row.executable};
        // An empty document must leave no trace in Exec; a written "" would come back as a second,
        // empty argument.
        if (!row.document.empty())
            expected.push_back(row.document);
        EXPECT_EQ(*arguments, expected) << *exec;
    }
}

TEST(ShortcutScriptTest, WritesIntoTheConfiguredDesktopFolder) {
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-user-dir")).isEmpty())
        GTEST_SKIP() << "xdg-user-dir is not installed";
    CTempDir home;
    std::filesystem::create_directories(home.Path() / ".config");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // script starts. $HOME is written literally and stands for the home RunScript sets.
    std::ofstream(home.File(".config/user-dirs.dirs"))
        << "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
    const CRun run = RunScript(home.Path(), {"/opt/tolvar2", "Tolvar2.desktop", "/tmp/a.tdt"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(std::filesystem::exists(home.File("Schreibtisch/Tolvar2.desktop")));
    EXPECT_FALSE(std::filesystem::exists(home.File("Desktop")));
}

TEST(ShortcutScriptTest, ReplacesAnEarlierLauncherAndLeavesNoTemporaryFile) {
    CTempDir home;
    ASSERT_EQ(
        RunScript(home.Path(), {"/opt/tolvar2", "Tolvar2.desktop", "/tmp/first.tdt"}).exitCode, 0);
    // The name lacks its extension this time and must still lead to the same launcher.
    ASSERT_EQ(RunScript(home.Path(), {"/opt/tolvar2", "Tolvar2", "/tmp/second.tdt"}).exitCode, 0);
    EXPECT_EQ(EntryValue(home.File("Desktop/Tolvar2.desktop"), "Name"), "second.tdt");
    int files = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(home.Path() / "Desktop"))
        ++files;
    // Catches a leftover temporary file as well as a second launcher named without the extension.
    EXPECT_EQ(files, 1);
}

TEST(ShortcutScriptTest, RefusesLauncherNamesThatAreNotFileNames) {
    for (const char* name : {"../escape.desktop", "sub/dir.desktop", "", "..", "."}) {
        SCOPED_TRACE(name);
        CTempDir home;
        const CRun run = RunScript(home.Path(), {"/opt/tolvar2", name, "/tmp/a.tdt"});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_FALSE(std::filesystem::exists(home.Path() / "escape.desktop"));
        // The refusal must come before the script creates anything, even the desktop folder.
        EXPECT_FALSE(std::filesystem::exists(home.Path() / "Desktop"));
    }
    CTempDir home;
    // Leaving the document out is an error, unlike passing an empty one, which stands for a
    // document never saved.
    EXPECT_EQ(RunScript(home.Path(), {"/opt/tolvar2", "Tolvar2.desktop"}).exitCode, 2);
}
