/*
 * Plays one user's session with the keyword dialog: text is set, extended by keys, saved three
 * times and confirmed with OK. The scripted UI services answer in place of the save file dialog,
 * so each answer has to be queued before the click on Save that uses it.
 */
#include "CKeywordDlg.h"

#include "CScriptedUIServices.h"
#include "CTempDir.h"
#include "DialogTestSupport.h"
#include "FileBytes.h"
#include "TextUtil.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include <filesystem>

TEST(CKeywordDlg, SaveWritesTheFieldWithCrLfAndTheDialogStaysOpen) {
    CScriptedUIServices ui;
    CTempDir dir;
    const std::string path = dir.File("page.txt");
    CKeywordDlg dialog;
    dialog.SetText("<HTML>\n日本語\n</HTML>");
    ShowForInput(dialog);
    EXPECT_EQ(dialog.TextField()->toPlainText(), QString::fromUtf8("<HTML>\n日本語\n</HTML>"));

    // What the user added is saved too.
    dialog.TextField()->moveCursor(QTextCursor::End);
    QTest::keyClick(dialog.TextField(), Qt::Key_Return);
    TypeText(dialog.TextField(), QStringLiteral("end"));
    ui.QueueSaveFile(path);
    QTest::mouseClick(dialog.SaveButton(), Qt::LeftButton);
    // The field separates lines with \n and the file gets \r\n. The last line, "end", gets no line
    // break after it.
    EXPECT_EQ(ReadFileBytes(path), "<HTML>\r\n日本語\r\n</HTML>\r\nend");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(ui.CallsOf(CScriptedUIServices::Kind::SaveFile).size(), 1u);

    // An empty field empties the file; a cancelled file dialog writes nothing.
    dialog.TextField()->clear();
    ui.QueueSaveFile(path);
    QTest::mouseClick(dialog.SaveButton(), Qt::LeftButton);
    EXPECT_EQ(ReadFileBytes(path), "");
    dialog.SetText("again");
    ui.QueueSaveFile(std::nullopt);
    QTest::mouseClick(dialog.SaveButton(), Qt::LeftButton);
    // The field holds "again" by now, so a file still empty from the previous save shows that the
    // cancelled one wrote nothing.
    EXPECT_EQ(ReadFileBytes(path), "");
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_TRUE(dialog.isVisible());

    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}
