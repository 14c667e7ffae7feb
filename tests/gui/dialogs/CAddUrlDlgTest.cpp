/*
 * Checks the dialog that asks for an address: what it takes from the clipboard, how the ways of
 * entry change the field, and what it hands back. The fixture's tests plan the clipboard through
 * scripted UI services, which have to hold the text before a dialog is built, because the field is
 * filled on construction. The last test goes the other way round, with the Qt services and the
 * real clipboard, and reaches the dialog through the address question.
 */
#include "CAddUrlDlg.h"

#include "CQtUIServices.h"
#include "CScriptedUIServices.h"
#include "DialogTestSupport.h"
#include "TextUtil.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <optional>
#include <string>

namespace {
// The clipboard as the program reads it: through the UI services.
class AddUrlDialogTest : public ::testing::Test {
protected:
    // Never handed to the dialog: being alive is enough for the dialog to use it. As a fixture
    // member it exists before the dialogs in the test bodies and outlives them.
    CScriptedUIServices ui;
};
} // namespace

TEST_F(AddUrlDialogTest, OpensWithTheClipboardTextAsItIs) {
    // With its tags this makes a text of 6 + 200000 + 7 = 200013 characters, so a length limit on
    // the way through the field would show.
    const std::string page(200000, 'x');
    struct Case {
        const char* name;
        std::string clipboard;
    };
    // Texts that a helpful dialog might trim, split or shorten. Each has to come back unchanged:
    // the padded row keeps its two blanks on both sides, the two-line row its line breaks.
    const Case cases[] = {
        {"address", "http://example.com/feed.rdf"},
        {"empty clipboard", ""},
        {"several lines", "http://a.example/\r\nhttp://b.example/\n"},
        {"padded", "  http://example.com/  "},
        {"a whole page", "<html>" + page + "</html>"},
        {"Japanese", "http://例え.jp/ページ"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ui.SetClipboardText(row.clipboard);
        // A new dialog for each row, after the clipboard is set, since an existing one would still
        // show the previous text.
        CAddUrlDlg dialog;
        EXPECT_TRUE(dialog.WayButton(CAddUrlDlg::kFromClipboard)->isChecked());
        EXPECT_EQ(dialog.CurrentWay(), CAddUrlDlg::kFromClipboard);
        EXPECT_EQ(dialog.AddressField()->currentText().toStdString(), row.clipboard);
        dialog.accept();
        EXPECT_EQ(dialog.EnteredAddress().toStdString(), row.clipboard);
    }
}

TEST_F(AddUrlDialogTest, ShowsTheWaysWithTheScriptWayUnavailable) {
    CAddUrlDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("ﾀﾞｲｱﾛｸﾞ"));
    EXPECT_EQ(dialog.WayButton(CAddUrlDlg::kFromClipboard)->text(),
              QString::fromUtf8("クリップボードから追加(&C)"));
    EXPECT_EQ(dialog.WayButton(CAddUrlDlg::kDirectInput)->text(),
              QString::fromUtf8("直接入力(&D)"));
    EXPECT_EQ(dialog.WayButton(CAddUrlDlg::kScript)->text(),
              QString::fromUtf8("スプリプト起動(&S)"));
    EXPECT_FALSE(dialog.WayButton(CAddUrlDlg::kScript)->isEnabled());
    EXPECT_FALSE(dialog.ScriptList()->isEnabled());
    EXPECT_EQ(dialog.ScriptList()->count(), 0);
    EXPECT_TRUE(dialog.AddressField()->isEditable());
    // The list is empty although the field may show text: the clipboard goes into the edit line
    // and is not added as an entry.
    EXPECT_EQ(dialog.AddressField()->count(), 0);
}

TEST_F(AddUrlDialogTest, DirectInputKeepsTheTextAndTakesTheKeyboard) {
    ui.SetClipboardText("http://first.example/");
    CAddUrlDlg dialog;
    // Access keys work in the active window, so the dialog has to be shown before Alt+D is sent.
    ShowForInput(dialog);
    QTest::keyClick(&dialog, Qt::Key_D, Qt::AltModifier);
    // The access key's click may take effect a moment later, so the way is waited for before the
    // field is examined.
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return dialog.CurrentWay() == CAddUrlDlg::kDirectInput; }));
    EXPECT_TRUE(dialog.WayButton(CAddUrlDlg::kDirectInput)->isChecked());
    EXPECT_EQ(dialog.CurrentWay(), CAddUrlDlg::kDirectInput);
    EXPECT_TRUE(dialog.AddressField()->hasFocus());
    EXPECT_EQ(dialog.AddressField()->currentText(), QStringLiteral("http://first.example/"));

    // Selecting everything makes the typed address replace the clipboard's instead of being added
    // to it.
    dialog.AddressField()->lineEdit()->selectAll();
    QTest::keyClicks(dialog.AddressField()->lineEdit(), QStringLiteral("http://typed.example/"));
    // Back to the clipboard: its text (now another) replaces what was typed.
    ui.SetClipboardText("http://second.example/");
    QTest::keyClick(&dialog, Qt::Key_C, Qt::AltModifier);
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return dialog.CurrentWay() == CAddUrlDlg::kFromClipboard; }));
    // The clipboard was changed in between, so this tells reading it again from merely restoring
    // the first text.
    EXPECT_EQ(dialog.AddressField()->currentText(), QStringLiteral("http://second.example/"));

    QTest::keyClick(dialog.AddressField()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.EnteredAddress(), QStringLiteral("http://second.example/"));
    // An editable combo box by default adds its text to the list on Return; here it must not.
    EXPECT_EQ(dialog.AddressField()->count(), 0);
}

// An empty address can be confirmed with OK, so callers have to expect an accepted dialog with no
// text.
TEST_F(AddUrlDialogTest, AnEmptyAddressIsAccepted) {
    ui.SetClipboardText("");
    CAddUrlDlg dialog;
    ShowForInput(dialog);
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.EnteredAddress().isEmpty());
}

// The program asks for addresses through the UI services; the Qt services
// answer with this dialog once it is installed as their address prompt.
TEST(AddUrlDialogPrompt, AnswersTheAddressQuestionOfTheUIServices) {
    CQtUIServices services;
    QWidget window;
    services.SetAddressPrompt(CAddUrlDlg::Prompt(&window));
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_NE(clipboard, nullptr);

    // An empty initial address means that the clipboard's text is offered. An answer of nullopt
    // stands for a cancelled question and differs from an accepted empty string.
    struct Case {
        const char* name;
        QString clipboard;
        std::string initial;
        bool ok;
        std::optional<std::string> answer;
    };
    const Case cases[] = {
        {"OK returns the clipboard's address", QStringLiteral("http://example.com/rss"), "", true,
         "http://example.com/rss"},
        {"Cancel returns nothing", QStringLiteral("http://example.com/rss"), "", false,
         std::nullopt},
        {"a given address replaces the clipboard", QStringLiteral("http://clip.example/"),
         "http://given.example/", true, "http://given.example/"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        clipboard->setText(row.clipboard);
        // Guards against a silent pass: if no dialog appeared, the checks inside the handler would
        // not run at all.
        bool seen = false;
        // Has to be set up before the question is asked, because AskAddress does not return until
        // the dialog has ended.
        WhenModalShows<CAddUrlDlg>([&](CAddUrlDlg& dialog) {
            seen = true;
            EXPECT_EQ(dialog.parentWidget(), &window);
            if (row.ok)
                QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
            else
                QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        EXPECT_EQ(UIServices().AskAddress(row.initial), row.answer);
        EXPECT_TRUE(seen);
    }
}
