#pragma once

// Starting the program on a document made for the test, as a user would
// open it.
#include "CItemBase.h"
#include "CMainFrame.h"
#include "CMirelApp.h"
#include "CMirelDoc.h"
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
    const std::string stored = Utf8ToCp932(path);
    EXPECT_TRUE(document.OnSaveDocument(stored));
    return stored;
}

// Starts the program on the document at `path` (as the program keeps it)
// with its window of the given size; null, the test failed, when it did
// not start or show.
inline CMainFrame* StartProgram(CMirelApp& app, const std::string& path, int width, int height) {
    if (!app.InitInstance({QString::fromStdString(Cp932ToUtf8(path))})) {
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
