// Pictures of every dialog for people to look at, and the check that no
// text in them is cut off.
#include "CAddItemDlg.h"
#include "CAddUrlDlg.h"
#include "CDropConfirmDlg.h"
#include "CItemFolder.h"
#include "CItemPropertyDlg.h"
#include "CItemTodo.h"
#include "CKeywordDlg.h"
#include "CLinkListDlg.h"
#include "CScriptedUIServices.h"
#include "CTaskSplitDlg.h"
#include "DialogTestSupport.h"
#include "TextUtil.h"
#include "TimeUtil.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTabWidget>

#ifndef TOLVAR_SCREENSHOT_DIR
#error "The build must define TOLVAR_SCREENSHOT_DIR."
#endif

namespace {
// Shows the dialog, saves its picture under the given name and then measures the widgets as laid
// out on screen. Failures are reported with EXPECT, so one bad widget does not hide the others or
// stop the remaining dialogs.
void SaveAndCheck(QWidget& dialog, const QString& name) {
    ShowForInput(dialog);
    EXPECT_TRUE(SaveScreenshot(dialog, QStringLiteral(TOLVAR_SCREENSHOT_DIR), name));

    for (QWidget* widget : dialog.findChildren<QWidget*>()) {
        // Widgets on a tab page that is not showing are skipped here. That is why the property
        // dialog is passed in once for each page.
        if (!widget->isVisible())
            continue;
        // Only labels, buttons and combo boxes are measured. Other widgets, such as text fields,
        // may be smaller than their contents.
        if (!qobject_cast<QLabel*>(widget) && !qobject_cast<QAbstractButton*>(widget) &&
            !qobject_cast<QComboBox*>(widget))
            continue;
        const QSize wanted = widget->minimumSizeHint();
        EXPECT_GE(widget->width(), wanted.width())
            << name.toStdString() << ": " << widget->objectName().toStdString();
        EXPECT_GE(widget->height(), wanted.height())
            << name.toStdString() << ": " << widget->objectName().toStdString();
        // Inside the dialog.
        const QRect area(widget->mapTo(&dialog, QPoint(0, 0)), widget->size());
        // The widget may sit several levels deep, so its corner is first mapped to the dialog's
        // coordinates. A control that is large enough but reaches past the dialog's edge fails
        // here.
        EXPECT_TRUE(dialog.rect().contains(area)) << name.toStdString();
    }
}
} // namespace

TEST(DialogScreenshots, EveryDialogFitsItsTexts) {
    CScriptedUIServices ui;
    ui.SetClipboardText("http://www.example.com/index.rdf");

    CItemTodo todo;
    todo.SetName("報告書を書く");
    todo.SetReference("/home/user/report.odt");
    todo.SetPriority(2);
    todo.SetState(1);
    todo.SetWork(3, 8);
    todo.SetSchedule(MakeLocalTime(2006, 3, 7, 10, 0), MakeLocalTime(2006, 3, 7, 18, 30));
    // Indexed by page number, so the names must follow the page order and there must be at least
    // kPageCount of them.
    const char* const pageNames[] = {"property-basic", "property-rss", "property-todo",
                                     "property-memo"};
    QSize size;
    for (int page = 0; page < CItemPropertyDlg::kPageCount; ++page) {
        CItemPropertyDlg dialog(todo, page);
        SaveAndCheck(dialog, QString::fromLatin1(pageNames[page]));
        // The dialog keeps one size whatever page it shows.
        if (page == 0)
            size = dialog.size();
        // The first page sets the reference size. A later page that needed more room would make
        // the dialog grow and fail here.
        EXPECT_EQ(dialog.size(), size) << page;
    }
    CItemFolder folder;
    folder.SetName("フォルダ");
    CItemPropertyDlg folderDialog(folder, CItemPropertyDlg::kTodoPage);
    SaveAndCheck(folderDialog, QStringLiteral("property-todo-folder"));
    EXPECT_EQ(folderDialog.size(), size);

    CDropConfirmDlg dropConfirm;
    dropConfirm.SetDropTargetName("趣味");
    dropConfirm.SetCopyFolder("/home/user/Tolvar2/copies");
    dropConfirm.SetPaths({"/tmp", "/home/user/報告書.odt", "/home/user/missing.txt"});
    SaveAndCheck(dropConfirm, QStringLiteral("drop-confirm"));

    CAddItemDlg addItem;
    SaveAndCheck(addItem, QStringLiteral("add-item"));
    CTaskSplitDlg taskSplit;
    SaveAndCheck(taskSplit, QStringLiteral("task-split"));
    CAddUrlDlg addUrl;
    SaveAndCheck(addUrl, QStringLiteral("add-url"));

    // The links cover a relative path, a path from the server root, an ordinary page with a
    // Japanese title, and a link whose only content is an image and so has no text.
    const std::vector<std::string> anchors = {
        "<a href=\"./feed.rdf\">RSS 1.0</a>", "<a href=\"/rss.xml\">RSS 2.0</a>",
        "<a href=\"about.html\">このサイトについて</a>",
        "<a href=\"http://www.example.com/\"><img src=\"logo.png\"></a>"};
    CLinkListDlg links("http://www.example.com/news/index.html", anchors);
    SaveAndCheck(links, QStringLiteral("link-list"));
    // The same links are shown in a second dialog, switched to feed mode before it is displayed,
    // so the two pictures can be compared directly.
    CLinkListDlg feeds("http://www.example.com/news/index.html", anchors);
    feeds.SetFeedMode();
    SaveAndCheck(feeds, QStringLiteral("link-list-feeds"));
    CKeywordDlg keyword;
    keyword.SetText("<HTML><HEAD><TITLE>ニュース</TITLE></HEAD>\n<BODY>本文</BODY></HTML>");
    SaveAndCheck(keyword, QStringLiteral("keyword"));
}
