/*
 * Drives the dialog that confirms dropped paths: the list with type and copy mark, the marks
 * changed by double clicks, and the folder that copies go to. The fixture fills the dialog with a
 * folder, a file and a path that does not exist, in that order, so the row numbers 0, 1 and 2
 * stand for these three cases throughout. Messages and the folder question go to scripted UI
 * services, where the tests queue answers and read back what was asked.
 */
#include "CDropConfirmDlg.h"

#include "CScriptedUIServices.h"
#include "CTempDir.h"
#include "DialogTestSupport.h"
#include "TextUtil.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <filesystem>

namespace {
// A double click on the cell as the window system reports one: press,
// release, double click, release.
void DoubleClick(const CDropConfirmDlg& dialog, int row, int column) {
    QTreeWidget& list = *dialog.FileList();
    const QRect cell = list.visualRect(list.model()->index(row, column));
    // An invalid rectangle has no usable centre to click. The assert leaves this helper but not
    // the calling test, which goes on with its own checks.
    ASSERT_TRUE(cell.isValid());
    // An item view receives its mouse events on the viewport, and visualRect gives viewport
    // coordinates, so the clicks have to go there.
    QWidget* viewport = list.viewport();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, cell.center());
}

// Collects one column from top to bottom, so that a test can compare all rows, their order and
// their number in one step.
QStringList Column(const CDropConfirmDlg& dialog, int column) {
    QStringList texts;
    for (int i = 0; i < dialog.FileList()->topLevelItemCount(); ++i)
        texts.append(dialog.FileList()->topLevelItem(i)->text(column));
    return texts;
}
} // namespace

class CDropConfirmDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(files.Path() / "資料");
        folder = (files.Path() / "資料").string();
        file = files.WriteFile("見積.txt", "x");
        dialog.SetDropTargetName("趣味");
        dialog.SetCopyFolder("/home/利用者/Tolvar2/copies");
        // "gone" is never created on disk, which gives the list a path whose type cannot be told.
        dialog.SetPaths({folder, file, files.File("gone")});
        // Comes last, because the cells need a shown and laid out list before they have rectangles
        // to click.
        ShowForInput(dialog);
    }

    // Members are destroyed in reverse order, so the dialog goes first, while the services and the
    // temporary files still exist. Keep the dialog last.
    CScriptedUIServices ui;
    CTempDir files;
    std::string folder;
    std::string file;
    CDropConfirmDlg dialog;
};

TEST_F(CDropConfirmDlgTest, ListsThePathsWithTheirTypeAndNoCopyMark) {
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("ファイル追加の確認"));
    QTreeWidget& list = *dialog.FileList();
    EXPECT_EQ(list.headerItem()->text(0), QString::fromUtf8("ファイルパス"));
    EXPECT_EQ(list.headerItem()->text(1), QString::fromUtf8("ファイルタイプ"));
    EXPECT_EQ(list.headerItem()->text(2), QString::fromUtf8("コピー有無"));
    EXPECT_EQ(Column(dialog, 0), (QStringList{QString::fromUtf8(folder.c_str()),
                                              QString::fromUtf8(file.c_str()),
                                              QString::fromUtf8(files.File("gone").c_str())}));
    EXPECT_EQ(Column(dialog, 1), (QStringList{QString::fromUtf8("ディレクトリ"),
                                              QString::fromUtf8("ファイル"), QString::fromUtf8("不明")}));
    EXPECT_EQ(Column(dialog, 2), (QStringList{QString::fromUtf8("無"), QString::fromUtf8("無"),
                                              QString::fromUtf8("無")}));
    // One mark for each row in list order; this is the form in which callers get the user's
    // choice.
    EXPECT_EQ(dialog.CopyMarks(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(dialog.DropTargetField()->text(), QString::fromUtf8("趣味"));
    EXPECT_EQ(dialog.CopyFolder(), "/home/利用者/Tolvar2/copies");
    // Shown, not typed into.
    EXPECT_FALSE(dialog.DropTargetField()->isEnabled());
    EXPECT_FALSE(dialog.CopyFolderField()->isEnabled());
    EXPECT_FALSE(dialog.DoNotShowBox()->isEnabled());
    EXPECT_TRUE(list.header()->sectionsMovable());
}

// Row 1 is the file and row 0 the folder. The marks are compared as a whole each time, so a click
// that changed a neighbouring row would be noticed.
TEST_F(CDropConfirmDlgTest, ADoubleClickOnTheCopyColumnTogglesFilesAndRefusesFolders) {
    DoubleClick(dialog, 1, CDropConfirmDlg::kCopyColumn);
    EXPECT_EQ(dialog.CopyMarks(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(Column(dialog, 2)[1], QString::fromUtf8("有"));

    // Other columns leave the mark alone.
    DoubleClick(dialog, 1, CDropConfirmDlg::kPathColumn);
    DoubleClick(dialog, 1, CDropConfirmDlg::kTypeColumn);
    EXPECT_EQ(dialog.CopyMarks(), (std::vector<bool>{false, true, false}));

    // The folder is refused with a message, and neither its mark nor its cell text may change.
    DoubleClick(dialog, 0, CDropConfirmDlg::kCopyColumn);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"ディレクトリのコピーはできません"});
    EXPECT_EQ(dialog.CopyMarks(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(Column(dialog, 2)[0], QString::fromUtf8("無"));

    DoubleClick(dialog, 1, CDropConfirmDlg::kCopyColumn);
    EXPECT_EQ(dialog.CopyMarks(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(Column(dialog, 2)[1], QString::fromUtf8("無"));
    // Still the one message from the folder: switching the file's mark on and off asks and reports
    // nothing.
    EXPECT_EQ(ui.Messages().size(), 1u);
}

TEST_F(CDropConfirmDlgTest, TheFolderButtonSetsTheCopyFolderAndACancelEmptiesIt) {
    // The answer has to be queued before the click, because the button asks for the folder at
    // once.
    ui.QueueFolder("/srv/共有");
    QTest::mouseClick(dialog.BrowseButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.CopyFolder(), "/srv/共有");
    ASSERT_EQ(ui.CallsOf(CScriptedUIServices::Kind::BrowseFolder).size(), 1u);
    EXPECT_EQ(ui.CallsOf(CScriptedUIServices::Kind::BrowseFolder)[0].text,
              "フォルダを選択してください");
    EXPECT_TRUE(dialog.isVisible()) << "the button does not end the dialog";

    // A queued nullopt plays the user cancelling the folder question. The earlier folder is then
    // dropped, not kept.
    ui.QueueFolder(std::nullopt);
    QTest::mouseClick(dialog.BrowseButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.CopyFolder(), "");

    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    // OK is accepted even though the copy folder is now empty; no row is marked for copying here.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}
