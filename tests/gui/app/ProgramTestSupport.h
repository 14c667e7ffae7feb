#pragma once

// Starting the program on a document made for the test, as a user would
// open it.
#include "CDataArray.h"
#include "CItemBase.h"
#include "CItemFactory.h"
#include "CItemMemoEditView.h"
#include "CMainFrame.h"
#include "CMirelApp.h"
#include "CMirelDoc.h"
#include "CMirelView.h"
#include "CMirelViewWidget.h"
#include "CScopedIniPath.h"
#include "CScriptedUIServices.h"
#include "CSubWindowManager.h"
#include "CTempDir.h"
#include "TextUtil.h"

#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// One item of a sample document: its kind, name, memo and reference, and
// the position of its parent among the items before it (-1: top level).
struct CSampleItem {
    int type;
    std::string name;
    int parent = -1;
    std::string memo;
    std::string reference;
};

// Writes the items, in order, with the document itself to `path` (UTF-8)
// and gives back the path as the program keeps it.
inline std::string WriteSampleDocument(const std::string& path,
                                       const std::vector<CSampleItem>& items) {
    CMirelDoc document;
    document.OnNewDocument();
    for (const CSampleItem& entry : items) {
        CItemBase* item = document.CreateItem(entry.type);
        item->SetName(entry.name);
        item->SetMemo(entry.memo);
        item->SetReference(entry.reference);
        if (entry.parent >= 0)
            item->SetParentIndex(entry.parent);
    }
    const std::string stored = path;
    EXPECT_TRUE(document.OnSaveDocument(stored));
    return stored;
}

// Starts the program on the document at `path` (as the program keeps it)
// with its window of the given size; null, the test failed, when it did
// not start or show.
inline CMainFrame* StartProgram(CMirelApp& app, const std::string& path, int width, int height) {
    if (!app.InitInstance({QString::fromStdString(path)})) {
        ADD_FAILURE() << "the program did not start on " << path;
        return nullptr;
    }
    CMainFrame* frame = app.GetMainFrame();
    frame->resize(width, height);
    frame->activateWindow();
    if (!QTest::qWaitForWindowExposed(frame)) {
        ADD_FAILURE() << "the window did not show";
        return nullptr;
    }
    return frame;
}

// The program started on a sample document, with its settings in a folder
// of the test's and its dialogs answered by the test, and the tree and the
// memo pane at hand by item names.
class CProgramTest : public ::testing::Test {
protected:
    // Writes `items` as `fileName` and starts the program on it.
    void Start(const std::string& fileName, const std::vector<CSampleItem>& items) {
        RegisterStoredClasses();
        path = WriteSampleDocument(dir.File(fileName), items);
        frame = StartProgram(app, path, 1000, 600);
        ASSERT_NE(frame, nullptr);
    }
    // What a test left unsaved asks nothing as the program goes.
    void TearDown() override {
        if (app.GetDocument())
            app.GetDocument()->SetModifiedFlag(false);
    }

    CMirelDoc& Document() { return *app.GetDocument(); }
    CMirelViewWidget* MainView() { return qobject_cast<CMirelViewWidget*>(frame->GetMainView()); }
    CItemMemoEditView* Memo() {
        return qobject_cast<CItemMemoEditView*>(frame->SubWindows().GetSubPane());
    }
    // The first item of that name, or null.
    CItemBase* Item(const std::string& name) {
        CDataArray& items = *Document().GetItems();
        for (int i = 0; i < items.GetCount(); ++i) {
            if (items.GetItem(i)->GetName() == name)
                return items.GetItem(i);
        }
        return nullptr;
    }
    void Select(const std::string& name) {
        CItemBase* item = Item(name);
        ASSERT_NE(item, nullptr) << name;
        MainView()->View().SelectRow(item->GetTreeItem());
    }
    // F11, as the user opens the memo pane.
    void OpenMemo() {
        QTest::keyClick(frame, Qt::Key_F11);
        ASSERT_NE(Memo(), nullptr);
    }

    CTempDir dir;
    CScopedIniPath ini{dir.File("tolvar2.ini")};
    CMirelApp app;
    CScriptedUIServices ui;
    std::string path;
    CMainFrame* frame = nullptr;
};
