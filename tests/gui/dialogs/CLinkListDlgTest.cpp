/*
 * Checks which links the link list dialog preselects, how it shows them and what it hands back. A
 * local HTTP server serves a small page, the page's anchors are fetched through CItemHTML, and the
 * dialog gets them together with the page address, against which it resolves links. The tests then
 * act as a user with mouse and keys, and read the outcome through GetSelection after the dialog
 * has closed.
 */
#include "CLinkListDlg.h"

#include "CHttpTestServer.h"
#include "CItemHTML.h"
#include "DialogTestSupport.h"
#include "TextUtil.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <string>
#include <vector>

namespace {
CHttpTestServer::CResponse Body(std::string text) {
    CHttpTestServer::CResponse response;
    response.body = std::move(text);
    return response;
}

// The anchors of the page as the link analysis command collects them.
std::vector<std::string> AnchorsOf(const std::string& address) {
    // The page is really fetched over HTTP, so the server must already serve the address when this
    // is called. SetReference comes first because it gives the item the address to load.
    CItemHTML page;
    page.SetReference(address);
    std::string tag = "A HREF";
    std::vector<std::string> anchors;
    page.FetchPage(tag, anchors);
    return anchors;
}

// One state per top-level row, in row order, taken from column 0 where the check box sits.
std::vector<Qt::CheckState> Checks(const QTreeWidget& list) {
    std::vector<Qt::CheckState> checks;
    for (int row = 0; row < list.topLevelItemCount(); ++row)
        checks.push_back(list.topLevelItem(row)->checkState(0));
    return checks;
}
} // namespace

TEST(CLinkListDlg, FeedModeChecksFeedAddressesAndOkHandsBackCheckedRowsInRowOrder) {
    CHttpTestServer server;
    auto page = server.Serve("/news/index.html",
                             Body("<html><body><a href=\"./feed.rdf\">RDF</a>"
                                  "<a href=\"/rss.xml\">RSS</a><a href=\"about.html\">About</a>"
                                  "</body></html>"));
    const std::string address = server.Url("/news/index.html");
    CLinkListDlg dialog(address, AnchorsOf(address));
    // The mode is chosen before the dialog is shown; without this call it opens in link mode, as
    // the next test shows.
    dialog.SetFeedMode();
    ShowForInput(dialog);

    QTreeWidget& list = *dialog.List();
    ASSERT_EQ(list.columnCount(), 3);
    const char* const titles[] = {"名称", "リンク先", "リンク先(絶対パス)"};
    const int widths[] = {150, 220, 220};
    for (int column = 0; column < 3; ++column) {
        EXPECT_EQ(list.headerItem()->text(column), QString::fromUtf8(titles[column]));
        // The last column also takes the room that is left.
        EXPECT_GE(list.columnWidth(column), widths[column]);
    }
    EXPECT_EQ(list.columnWidth(0), widths[0]);
    EXPECT_EQ(list.columnWidth(1), widths[1]);
    EXPECT_TRUE(dialog.FeedRadio()->isChecked());
    EXPECT_FALSE(dialog.HtmlRadio()->isChecked());
    EXPECT_TRUE(dialog.Combo()->isEnabled());
    EXPECT_EQ(dialog.Combo()->count(), 0);
    // Fatal on a mismatch, since topLevelItem returns null for a row that does not exist and the
    // lines below dereference it.
    ASSERT_EQ(list.topLevelItemCount(), 3);
    EXPECT_EQ(list.topLevelItem(0)->text(1), QStringLiteral("./feed.rdf"));
    // "./feed.rdf" is resolved against the folder of the page, /news/, and so becomes
    // /news/feed.rdf. The plain "about.html" in the last row is shown as it was written.
    EXPECT_EQ(list.topLevelItem(0)->text(2), QString::fromStdString(server.Url("/news/feed.rdf")));
    EXPECT_EQ(list.topLevelItem(2)->text(2), QStringLiteral("about.html"));
    // The .rdf and .xml addresses start checked and the .html one does not.
    EXPECT_EQ(Checks(list), (std::vector<Qt::CheckState>{Qt::Checked, Qt::Checked, Qt::Unchecked}));

    // The user unchecks the first row and checks the last with the mouse.
    for (int row : {0, 2}) {
        QTreeWidgetItem* item = list.topLevelItem(row);
        const QRect rect = list.visualItemRect(item);
        // The click has to land on the check box itself, as one on the text would only select the
        // row. The point is half an indicator width plus 4 pixels from the row's left edge, at
        // mid-height. visualItemRect gives viewport coordinates, so the click goes to the
        // viewport.
        const QPoint box(rect.left() + list.style()->pixelMetric(QStyle::PM_IndicatorWidth) / 2 + 4,
                         rect.center().y());
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, box);
    }
    EXPECT_EQ(Checks(list), (std::vector<Qt::CheckState>{Qt::Unchecked, Qt::Checked, Qt::Checked}));
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    std::vector<IItemDialogs::CLinkChoice> chosen;
    dialog.GetSelection(chosen);
    // Names come back in lower case, "RSS" as "rss", with the address from the third column. The
    // first row is left out because it was unchecked above.
    EXPECT_EQ(chosen, (std::vector<IItemDialogs::CLinkChoice>{{"rss", server.Url("/rss.xml")},
                                                              {"about", "about.html"}}));
}

TEST(CLinkListDlg, LinkModeLeavesImageOnlyAndMailLinksUncheckedAndCancelChoosesNothing) {
    CHttpTestServer server;
    // Declared, since a page that names no encoding is read as Shift_JIS.
    auto page = server.Serve("/index.html", Body("<meta charset=\"UTF-8\">"
                                                 "<a href=\"/Photo.html\"><img src=\"p.png\"></a>"
                                                 "<a href=\"mailto:someone@example.com\">Write</a>"
                                                 "<a href=\"/Next.html\">" +
                                                 std::string("次へ") + "</a>"));
    const std::string address = server.Url("/index.html");
    CLinkListDlg dialog(address, AnchorsOf(address));
    ShowForInput(dialog);

    // SetFeedMode was not called, so the HTML choice is active and the combo box, which belongs to
    // feed mode, is disabled.
    EXPECT_TRUE(dialog.HtmlRadio()->isChecked());
    EXPECT_FALSE(dialog.Combo()->isEnabled());
    QTreeWidget& list = *dialog.List();
    ASSERT_EQ(list.topLevelItemCount(), 3);
    // An anchor that holds just an image has no text to show, so its name is empty.
    EXPECT_EQ(list.topLevelItem(0)->text(0), QString());
    EXPECT_EQ(list.topLevelItem(2)->text(0), QString::fromUtf8("次へ"));
    EXPECT_EQ(list.topLevelItem(2)->text(2), QString::fromStdString(server.Url("/Next.html")));
    EXPECT_EQ(Checks(list),
              (std::vector<Qt::CheckState>{Qt::Unchecked, Qt::Unchecked, Qt::Checked}));

    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    std::vector<IItemDialogs::CLinkChoice> chosen;
    dialog.GetSelection(chosen);
    // The third row was still checked when Escape was pressed, so the empty result comes from the
    // cancel and not from a lack of checked rows.
    EXPECT_TRUE(chosen.empty());
}
