/*
 * Checks the conversions and the blocking calls of CQtUIServices against live Qt objects. The
 * static conversions (filters, colours, fonts, addresses) run through tables of input and expected
 * value and need no instance. The other calls go through an instance, which UIServices() returns
 * for as long as it lives. Message boxes and file dialogs block their caller, so those tests first
 * arm a callback that answers from inside the dialog's own event loop and only then make the call.
 * Clipboard, installed translators and the current services belong to the whole process, so the
 * order of setting and undoing them matters.
 */
#include "CQtUIServices.h"

#include "ManyScriptTexts.h"

#include "CScriptedUIServices.h"
#include "CTempDir.h"
#include "DialogTestSupport.h"
#include "JapaneseTranslations.h"
#include "TextUtil.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

#include <filesystem>

namespace {
QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}
} // namespace

// The input is a run of label and pattern fields parted by bars, and two neighbours make one
// entry. "Text|*.txt;*.text||" becomes "Text (*.txt *.text)": semicolons turn into blanks, and
// entries are joined with ";;". An entry whose pattern is missing or empty vanishes, so
// "None||Any|*||" leaves just "Any (*)".
TEST(CQtUIServicesTest, FileFilterBecomesQtFilterSyntax) {
    const struct {
        const char* name;
        std::string filter; // CP932, as callers pass it
        // A label that ends in the same patterns must not show them twice, so "Docs (*.doc;*.rtf)"
        // gives one bracket. "Pages (*.htm)" names fewer patterns than its field holds, so it
        // stays whole and the real list follows in a second bracket.
        QString expected;
    } cases[] = {
        {"empty means all files", "", QString()},
        {"pairs end with two bars", "文書ファイル|*.tdt|すべてのファイル|*.*||",
         Text("文書ファイル (*.tdt);;すべてのファイル (*.*)")},
        {"several patterns", "Text|*.txt;*.text||", "Text (*.txt *.text)"},
        {"label naming its patterns already", "Docs (*.doc;*.rtf)|*.doc;*.rtf|",
         "Docs (*.doc *.rtf)"},
        {"label naming other patterns", "Pages (*.htm)|*.htm;*.html||",
         "Pages (*.htm) (*.htm *.html)"},
        {"label without patterns is dropped", "Label|*.a|Dangling||", "Label (*.a)"},
        {"empty pattern is dropped", "None||Any|*||", "Any (*)"},
        {"no label", "|*.x||", "(*.x)"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CQtUIServices::QtFileFilter(row.filter), row.expected);
    }
}

// Each row is checked in both directions. 0x00123456 is the telling one: its low byte 0x56 is red,
// 0x34 green and 0x12 blue, so swapping red and blue would show, which the grey rows cannot
// reveal.
TEST(CQtUIServicesTest, ColorRefHoldsRedInTheLowByte) {
    const struct {
        std::uint32_t colorRef;
        int red, green, blue;
    } cases[] = {
        {0x000000FF, 255, 0, 0},        {0x0000FF00, 0, 255, 0},     {0x00FF0000, 0, 0, 255},
        {0x00123456, 0x56, 0x34, 0x12}, {0x00FFFFFF, 255, 255, 255}, {0, 0, 0, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.colorRef);
        const QColor color = CQtUIServices::ColorFromColorRef(row.colorRef);
        EXPECT_EQ(color, QColor(row.red, row.green, row.blue));
        EXPECT_EQ(CQtUIServices::ColorRefFromColor(color), row.colorRef);
    }
    // Hue 0 at full saturation and value is pure red. The QColor holds HSV components here, so the
    // result is right only if the conversion reads the colour as RGB.
    EXPECT_EQ(CQtUIServices::ColorRefFromColor(QColor::fromHsv(0, 255, 255)), 0x000000FFu)
        << "colours given in another model";
}

// A negative height is a character height in pixels, so -12 becomes pixel size 12 and comes back
// as -12.
TEST(CQtUIServicesTest, FontSpecRoundTrip) {
    const CFontSpec fontSpec{"ＭＳ ゴシック", -12, 700, true, 128};
    const QFont font = CQtUIServices::FontFromSpec(fontSpec);
    EXPECT_EQ(font.family(), Text("ＭＳ ゴシック"));
    EXPECT_EQ(font.pixelSize(), 12);
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_TRUE(font.italic());
    // QFont has no place for the character set 128. The second argument is the earlier spec, from
    // which that value is carried over; without it the round trip could not be equal.
    EXPECT_EQ(CQtUIServices::SpecFromFont(font, fontSpec), fontSpec);

    const CFontSpec plain{"Sans", 0, 0, false, 1};
    const QFont plainFont = CQtUIServices::FontFromSpec(plain);
    EXPECT_EQ(plainFont.weight(), QFont::Normal) << "weight 0 is the normal weight";
    // A font set in points reports no pixel size (Qt gives -1), so this takes the path where the
    // height has to be worked out from the points.
    QFont points(QStringLiteral("Sans"));
    points.setPointSize(9);
    const CFontSpec fromPoints = CQtUIServices::SpecFromFont(points, plain);
    EXPECT_LT(fromPoints.height, 0) << "a chosen size is a character height";
    EXPECT_EQ(fromPoints.charSet, 1) << "the character set stays";
}

// Pixel heights are whole numbers, so converting points rounds. The list proves that the rounding
// still leads back to the same point size for each of these sizes.
TEST(CQtUIServicesTest, WholePointSizesSurviveTheTripThroughPixels) {
    for (const int points : {6, 8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 36, 72}) {
        SCOPED_TRACE(points);
        QFont font(QStringLiteral("Sans"));
        font.setPointSize(points);
        const CFontSpec chosen = CQtUIServices::SpecFromFont(font, CFontSpec{});
        EXPECT_EQ(chosen.height, -CQtUIServices::PixelsFromPoints(points));
        // PointsFromPixels is given a negative height here and a positive pixel size below; both
        // signs must yield the same points.
        EXPECT_EQ(CQtUIServices::PointsFromPixels(chosen.height), points);
        // The dialog shows the size it was opened with.
        const QFont shown = CQtUIServices::FontFromSpec(chosen);
        EXPECT_EQ(CQtUIServices::PointsFromPixels(shown.pixelSize()), points);
    }
}

// Text must survive with its line break and with scripts beyond Japanese. The first read goes
// through UIServices() and the later ones through the object itself, which also shows that both
// reach the same clipboard.
TEST(CQtUIServicesTest, ClipboardTextComesBackAsItIs) {
    CQtUIServices services;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(Text("http://例え.jp/ページ\n二行目"));
    EXPECT_EQ(UIServices().GetClipboardText(), "http://例え.jp/ページ\n二行目");
    for (const CScriptText& row : kManyScriptTexts) {
        SCOPED_TRACE(row.name);
        clipboard->setText(QString::fromUtf8(row.text));
        EXPECT_EQ(services.GetClipboardText(), row.text);
    }
    // An empty clipboard gives an empty string, not the text of the last row.
    clipboard->clear();
    EXPECT_EQ(services.GetClipboardText(), "");
}

TEST(CQtUIServicesTest, InstallsItselfAndForwardsProgressAndAddress) {
    // Has to be created before the Qt services, since it is the one expected to be current again
    // once they are destroyed.
    CScriptedUIServices scripted;
    std::vector<std::pair<int, int>> progress;
    std::string askedWith;
    {
        CQtUIServices services;
        // Neither kept for later nor passed to the services underneath: the pair {1, 2} is absent
        // from the list checked at the end, and the scripted services record no progress call.
        UIServices().ReportProgress(1, 2); // no sink yet: nothing happens
        services.SetProgressSink(
            [&](int received, int total) { progress.emplace_back(received, total); });
        services.SetAddressPrompt([&](const std::string& initial) -> std::optional<std::string> {
            askedWith = initial;
            return "http://example.com/";
        });
        // A total of -1 has to reach the sink unchanged, not be turned into 0 or dropped.
        UIServices().ReportProgress(0, -1);
        UIServices().ReportProgress(127, 1000);
        EXPECT_EQ(UIServices().AskAddress("http://"), "http://example.com/");
    }
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, -1}, {127, 1000}}));
    EXPECT_EQ(askedWith, "http://");
    EXPECT_EQ(&UIServices(), &scripted) << "the previous services are back";
    EXPECT_TRUE(scripted.CallsOf(CScriptedUIServices::Kind::Progress).empty());
}

TEST(CQtUIServicesTest, MessageBoxShowsTheTextAsPlainTextAndMapsTheAnswer) {
    const struct {
        const char* name;
        MessageBoxButtons buttons;
        MessageBoxIcon icon;
        std::string caption;
        QMessageBox::StandardButtons expectedButtons;
        QMessageBox::Icon expectedIcon;
        QString expectedCaption;
        // Escape must still give a definite answer: Ok when that is the sole button, Cancel when
        // the box has one.
        QMessageBox::StandardButton press; // NoButton: close with Escape
        DialogResult expected;
    } cases[] = {
        {"ok", MessageBoxButtons::Ok, MessageBoxIcon::Exclamation, "", QMessageBox::Ok,
         QMessageBox::Warning, "Tolvar2", QMessageBox::Ok, DialogResult::Ok},
        {"ok closed", MessageBoxButtons::Ok, MessageBoxIcon::None, "", QMessageBox::Ok,
         QMessageBox::NoIcon, "Tolvar2", QMessageBox::NoButton, DialogResult::Ok},
        {"ok cancel", MessageBoxButtons::OkCancel, MessageBoxIcon::Information, "確認",
         QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Information, Text("確認"),
         QMessageBox::Cancel, DialogResult::Cancel},
        {"yes no", MessageBoxButtons::YesNo, MessageBoxIcon::Question, "",
         QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, "Tolvar2", QMessageBox::No,
         DialogResult::No},
        {"yes no cancel", MessageBoxButtons::YesNoCancel, MessageBoxIcon::Error, "",
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Critical, "Tolvar2",
         QMessageBox::Yes, DialogResult::Yes},
        {"yes no cancel closed", MessageBoxButtons::YesNoCancel, MessageBoxIcon::Error, "",
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Critical, "Tolvar2",
         QMessageBox::NoButton, DialogResult::Cancel},
    };
    CQtUIServices services;
    const std::string text = "<b>ネットワーク接続に失敗しました</b>";
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        bool seen = false;
        // MessageBox does not return until the box closes, so the answer is queued first and runs
        // in the box's event loop. The box is found as the active modal widget because the call
        // hands out no pointer to it. Capturing locals by reference works since they outlive the
        // blocking call.
        QTimer::singleShot(0, qApp, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                ADD_FAILURE() << "no message box";
                return;
            }
            seen = true;
            EXPECT_EQ(box->windowTitle(), row.expectedCaption);
            EXPECT_EQ(box->text(), Text("<b>ネットワーク接続に失敗しました</b>"));
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            EXPECT_EQ(box->icon(), row.expectedIcon);
            EXPECT_EQ(box->standardButtons(), row.expectedButtons);
            if (row.press == QMessageBox::NoButton)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(row.press)->click();
        });
        EXPECT_EQ(services.MessageBox(text, row.buttons, row.icon, row.caption), row.expected);
        // Guards against a call that returns the expected value without having shown a box, in
        // which case none of the checks in the callback would have run.
        EXPECT_TRUE(seen);
    }
}

TEST(CQtUIServicesTest, TargetsBecomeAddressesOrLocalFiles) {
    CTempDir dir;
    const QString folder = QString::fromStdString(dir.Path().string());
    const struct {
        const char* name;
        std::string target;
        QUrl expected;
    } cases[] = {
        {"address", "http://example.com/a?b=c#d", QUrl("http://example.com/a?b=c#d")},
        {"japanese address", "https://例え.jp/ページ", QUrl(Text("https://例え.jp/ページ"))},
        {"mail", "mailto:someone@example.com", QUrl("mailto:someone@example.com")},
        {"bare www address", "www.example.com/x", QUrl("http://www.example.com/x")},
        {"path with blanks", "/tmp/a b/c.txt", QUrl::fromLocalFile("/tmp/a b/c.txt")},
        {"japanese path", "/tmp/日本語.txt", QUrl::fromLocalFile(Text("/tmp/日本語.txt"))},
        {"relative path", "notes.txt",
         QUrl::fromLocalFile(QDir::current().absoluteFilePath("notes.txt"))},
        {"path with a colon", "/tmp/a:b", QUrl::fromLocalFile("/tmp/a:b")},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CQtUIServices::TargetUrl(row.target), row.expected);
    }
}

TEST(CQtUIServicesTest, RunProgramPassesEachArgumentAsItIs) {
    CTempDir dir;
    // The shell takes the first argument after the script as $0, so this path names the output and
    // the remaining three are "$@". printf repeats its format for each, giving "a b|$(touch
    // x)|'q'|". Writing to a temporary name and then renaming means the file is complete as soon
    // as it exists.
    const std::string out = (dir.Path() / "out.txt").string();
    CQtUIServices services;
    // Quotes, blanks and shell syntax arrive untouched, one argument each.
    ASSERT_TRUE(services.RunProgram(
        "/bin/sh", {"-c", "printf '%s|' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0\"", out, "a b",
                    "$(touch x)", "'q'"}));
    QFile file(QString::fromStdString(out));
    // The program runs on its own, so the test polls for its file for up to ten seconds.
    ASSERT_TRUE(QTest::qWaitFor([&file] { return file.exists(); }, 10000));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), "a b|$(touch x)|'q'|");
    EXPECT_FALSE(services.RunProgram("/nonexistent/program", {}));
    EXPECT_FALSE(services.RunProgram("", {}));
    EXPECT_FALSE(services.ShellOpen(""));
}

TEST(CQtUIServicesTest, JapaneseTranslationsGiveQtsButtonsJapaneseTexts) {
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_ja.qm"))
        GTEST_SKIP() << "Qt's Japanese translation is not installed";
    QTranslator* translator = InstallJapaneseTranslations(*qApp);
    ASSERT_NE(translator, nullptr);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), Text("キャンセル"));
    // The translator is installed on the shared application; left in place, it would change button
    // texts for later tests.
    QCoreApplication::removeTranslator(translator);
    delete translator;
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

// A picked path comes back as the internal text that names that very file,
// whatever its script; a name Qt could only show with U+FFFD (bytes that are
// not UTF-8) is refused with a message, never handed on to name another file.
TEST(CQtUIServicesTest, PickedFilesComeBackAsInternalTextOrAreRefused) {
    const struct {
        const char* name;
        const char* path; // UTF-8, below the temporary folder
        bool save;
        bool usable;
    } cases[] = {
        {"a Japanese folder and name", "キーワード/検索結果.txt", false, true},
        {"hangul", "한국/파일.txt", false, true},
        {"emoji and accents", "Résumé/😀 👩‍👩‍👧.txt", false, true},
        {"saved under a name in any script", "Ελληνικά/简体 𠮷.tdt", true, true},
        {"a name shown with U+FFFD", "saved/\xEF\xBF\xBD.tdt", true, false},
    };
    CQtUIServices services;
    const CTempDir dir;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const std::filesystem::path file = dir.Path() / row.path;
        std::filesystem::create_directories(file.parent_path());
        // Opening needs an existing file, whereas a save row names a new one, so only its folder
        // is created.
        if (!row.save)
            dir.WriteFile(row.path, "x");
        QString message;
        WhenModalShows<QFileDialog>([&](QFileDialog& dialog) {
            // The dialog reads its folder in the background and shows the
            // name it was given once it has: the user accepts what is shown.
            const QString wanted = QString::fromStdString(file.string());
            EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.selectedFiles().value(0) == wanted; }, 5000))
                << dialog.selectedFiles().join(u'|').toStdString();
            // Armed before the dialog is accepted, so that the refusal message finds its answer
            // waiting and cannot block the test.
            if (!row.usable)
                WhenModalShows<QMessageBox>([&](QMessageBox& box) {
                    message = box.text();
                    box.accept();
                });
            // accept is protected in QFileDialog, so it is called by name as a slot; the direct
            // connection runs it before this line returns.
            QMetaObject::invokeMethod(&dialog, "accept", Qt::DirectConnection);
        });
        FileDialogOptions options;
        options.initialPath = file.string();
        const std::optional<std::string> chosen =
            row.save ? services.GetSaveFileName(options) : services.GetOpenFileName(options);
        if (row.usable) {
            ASSERT_TRUE(chosen.has_value());
            EXPECT_EQ(*chosen, file.string());
            EXPECT_TRUE(message.isEmpty());
        } else {
            EXPECT_FALSE(chosen.has_value());
            EXPECT_TRUE(message.startsWith(Text("次のパスの名前は UTF-8 として読めないため、使えません。")))
                << message.toStdString();
        }
    }
}
