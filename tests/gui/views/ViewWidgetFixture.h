#pragma once

#include "CColumnTreeView.h"
#include "CDataArray.h"
#include "CItemBase.h"
#include "CItemTodo.h"
#include "CMirelDoc.h"
#include "CMirelView.h"
#include "CMirelViewWidget.h"
#include "CScopedIniPath.h"
#include "CScriptedUIServices.h"
#include "CTempDir.h"
#include "CTreeModel.h"
#include "Messages.h"
#include "TextUtil.h"
#include "TimeUtil.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QTest>
#include "CDragTreeView.h"
#include "CVisibleRows.h"
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// How many pixels of the area have exactly this colour.
inline int CountColour(const QImage& image, const QRect& area, QColor colour) {
    int count = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (image.pixelColor(x, y).rgb() == colour.rgb())
                ++count;
        }
    }
    return count;
}

// Where the pictures of the widgets go to be looked at: the build folder,
// never the sources.
inline QString ScreenshotPath(const char* name) {
    const QString folder = QStringLiteral(TOLVAR_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    return folder + u'/' + QString::fromLatin1(name) + QStringLiteral(".png");
}

// The item view with a record of the commands that reached it.
class CRecordingMirelView final : public CMirelView {
public:
    using CMirelView::CMirelView;

    std::vector<UINT> commands;

    bool OnCmdMsg(UINT id, CCmdUI* update) override {
        if (!update)
            commands.push_back(id);
        return CMirelView::OnCmdMsg(id, update);
    }
};

// A document as a user keeps it: the book with folders of TODO items of
// every priority and state (one of them late), a project folder, links to a
// page, a file and a directory, a feed with entries, separators, plain items
// and a trash holding deleted items; Japanese names throughout.
struct CSampleDocument {
    static constexpr CTime kNow = 1700000000; // 2023-11-15 07:13:20 in Tokyo

    std::map<std::string, CItemBase*> items; // by UTF-8 name

    CItemBase* Add(CMirelDoc& doc, int type, const char* utf8Name, CItemBase* parent,
                   const char* reference = nullptr, int expanded = 0) {
        CItemBase* item = doc.CreateItem(type);
        item->SetName(std::string(utf8Name));
        if (reference)
            item->SetReference(std::string(reference));
        if (parent)
            item->SetParentIndex(parent->GetIndex());
        item->SetExpanded(expanded);
        const CTime age = static_cast<CTime>(items.size()) * 86400 + 3600;
        item->SetTimes(kNow - 40 * 86400 + age, kNow - age / 3, kNow - age / 2);
        item->EndActivity();
        items[utf8Name] = item;
        return item;
    }
    CItemTodo* AddTodo(CMirelDoc& doc, const char* utf8Name, CItemBase* parent, int state,
                       int priority, CTime start, CTime end) {
        auto* todo = static_cast<CItemTodo*>(Add(doc, CItemBase::kTodo, utf8Name, parent));
        todo->SetState(state);
        todo->SetPriority(priority);
        todo->SetSchedule(start, end);
        return todo;
    }

    void Build(CMirelDoc& doc) {
        const CTime day = 86400;
        CItemBase* book = Add(doc, CItemBase::kBook, "マイブック", nullptr, nullptr, 1);
        CItemBase* work = Add(doc, CItemBase::kFolder, "仕事", book, nullptr, 1);
        AddTodo(doc, "企画書を書く", work, 1, 3, kNow - 5 * day, kNow - day); // late
        AddTodo(doc, "見積もりの確認", work, 0, 2, kNow + day, kNow + 3 * day);
        AddTodo(doc, "会議の準備", work, 2, 1, kNow - 2 * day, kNow - day);
        AddTodo(doc, "経費精算", work, 3, 0, kNow + 2 * day, kNow + 9 * day);
        AddTodo(doc, "年末の挨拶状", work, 0, 4, kNow + 20 * day, kNow + 30 * day);
        CItemBase* project = Add(doc, CItemBase::kFolder, "プロジェクトA", work, nullptr, 1);
        AddTodo(doc, "仕様のレビュー", project, 1, 2, kNow - day, kNow + 4 * day);
        Add(doc, CItemBase::kFile, "設計書.pdf", project, "/home/user/文書/設計書.pdf");
        Add(doc, CItemBase::kSeparator, "", project);
        Add(doc, CItemBase::kPlain, "メモ：次回は火曜日", project);
        CItemBase* links = Add(doc, CItemBase::kFolder, "リンク集", book, nullptr, 1);
        Add(doc, CItemBase::kHtml, "Tolvar2 ホームページ", links, "https://example.com/tolvar2/");
        Add(doc, CItemBase::kDirectory, "ダウンロード", links, "/home/user/ダウンロード");
        CItemBase* feed = Add(doc, CItemBase::kRss, "技術ニュース", links,
                              "https://example.com/news/index.rdf", 1);
        Add(doc, CItemBase::kRssContents, "新しいリリースのお知らせ", feed,
            "https://example.com/news/1");
        Add(doc, CItemBase::kRssContents, "セキュリティ更新について", feed,
            "https://example.com/news/2");
        CItemBase* hobby = Add(doc, CItemBase::kFolder, "趣味", book);
        AddTodo(doc, "読書", hobby, 0, 1, kNow + day, kNow + 7 * day);
        Add(doc, CItemBase::kSeparator, "", book);
        Add(doc, CItemBase::kPlain, "買い物リスト", book);
        CItemBase* trash = Add(doc, CItemBase::kTrash, "ごみ箱", nullptr, nullptr, 1);
        Add(doc, CItemBase::kFolder, "古いメモ", trash)->SetHidden(1);
        AddTodo(doc, "不要なタスク", trash, 2, 1, kNow - 9 * day, kNow - 8 * day)->SetHidden(1);
    }

    [[nodiscard]] CItemBase* operator[](const char* utf8Name) const { return items.at(utf8Name); }
};

// A document shown in the item view's widget inside a window with the
// program's font, its settings in a file of its own and the clock fixed.
class ViewWidgetTest : public ::testing::Test {
protected:
    static constexpr CTime kNow = CSampleDocument::kNow;

    ViewWidgetTest() : m_ini(m_dir.File("tolvar2.ini")) {}

    void SetUp() override {
        doc.OnNewDocument();
        window = std::make_unique<QWidget>();
        window->setFont(QFont(QStringLiteral("Noto Sans CJK JP"), 9));
        window->resize(1000, 520);
        auto view = std::make_unique<CRecordingMirelView>(&doc);
        recorder = view.get();
        widget = new CMirelViewWidget(std::move(view), window.get());
        widget->setGeometry(0, 0, 1000, 520);
    }
    void TearDown() override { window.reset(); }

    void ShowSample() {
        sample.Build(doc);
        doc.UpdateAllViews(nullptr, HINT_REBUILD_ROWS);
        Show();
    }
    void Show() {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        widget->TreeWidget().setFocus();
        QApplication::processEvents();
    }

    CTreeCtrl& Tree() { return widget->View().GetTreeCtrl(); }
    QWidget* Viewport() { return widget->TreeWidget().viewport(); }
    HTREEITEM RowOf(const char* utf8Name) { return sample[utf8Name]->GetTreeItem(); }
    void SelectRowOf(const char* utf8Name) { widget->View().SelectRow(RowOf(utf8Name)); }
    void EnsureRowShown(const char* utf8Name) { widget->EnsureVisible(RowOf(utf8Name)); }
    // The middle of the row's name, in tree coordinates.
    QPoint NamePoint(HTREEITEM row) { return widget->NameRect(row).center(); }
    // A point in the row, right of the name, inside the first column.
    QPoint BesideNamePoint(HTREEITEM row) {
        const QRect name = widget->NameRect(row);
        return {name.right() + 30, name.center().y()};
    }
    void Click(QPoint point, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(Viewport(), button, Qt::NoModifier, point);
    }
    // As the window system reports one: press, release, double click, release.
    void DoubleClick(QPoint point) {
        QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, point);
        QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, point);
        QTest::mouseDClick(Viewport(), Qt::LeftButton, Qt::NoModifier, point);
        QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, point);
    }
    std::vector<std::string> ChildNames(HTREEITEM parent) {
        std::vector<std::string> names;
        for (HTREEITEM row = Tree().GetChildItem(parent); row; row = Tree().GetNextSiblingItem(row))
            names.emplace_back(ItemOfRow(Tree(), row)->GetName());
        return names;
    }
    // The widget as the screen shows it.
    QImage Grab() { return widget->grab().toImage(); }
    // Keeps a picture of the widget in the build folder, to be looked at.
    void SaveScreenshot(const char* name) { EXPECT_TRUE(Grab().save(ScreenshotPath(name))); }

private:
    CTempDir m_dir;
    CScopedIniPath m_ini;

protected:
    CScopedClock clock{kNow};
    CScriptedUIServices ui;
    CMirelDoc doc;
    CSampleDocument sample;
    std::unique_ptr<QWidget> window;
    CMirelViewWidget* widget = nullptr;
    CRecordingMirelView* recorder = nullptr;
};
