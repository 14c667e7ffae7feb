#pragma once

#include "CDataArray.h"
#include "CFakeTreeHost.h"
#include "CItemBase.h"
#include "CItemTodo.h"
#include "CMirelDoc.h"
#include "CMirelView.h"
#include "CScopedIniPath.h"
#include "CScriptedItemDialogs.h"
#include "CScriptedUIServices.h"
#include "CTempDir.h"
#include "Messages.h"
#include "TimeUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

// A document view that only records the hints it is sent.
class CHintRecorder final : public IDocumentView {
public:
    std::vector<std::pair<int, CObject*>> hints;
    void OnUpdate(IDocumentView*, int hint, CObject* object) override {
        hints.emplace_back(hint, object);
    }
    void OnReleaseItems() override {}
};

// The item view with its protected parts opened for tests, and a record of
// the commands that reached it.
class CTestMirelView final : public CMirelView {
public:
    using CMirelView::CMirelView;

    std::vector<UINT> commands;

    bool OnCmdMsg(UINT id, CCmdUI* update) override {
        if (!update)
            commands.push_back(id);
        return CMirelView::OnCmdMsg(id, update);
    }
    void PaintCell(IPainter& painter, int column, CRect rect, const std::string& text,
                   HTREEITEM row, int flag) {
        DrawCell(painter, column, rect, text, row, flag);
    }
    using CMirelView::NewItem;
};

// A document, an item view on it (created, 1200 x 400 pixels), a widget
// stand-in and a settings file of its own, with the clock fixed.
class MirelViewTest : public ::testing::Test {
protected:
    static constexpr CTime kNow = 1700000000; // 2023-11-15 07:13:20 in Tokyo

    MirelViewTest() : m_ini(m_dir.File("tolvar2.ini")) {}

    void SetUp() override {
        doc.OnNewDocument();
        view = std::make_unique<CTestMirelView>(&doc);
        view->SetHost(&host);
        view->SetItemDialogs(&dialogs);
        view->OnInitialUpdate(13);
        view->OnSize(1200, 400);
        doc.AddView(&other);
    }
    void TearDown() override {
        doc.RemoveView(&other);
        view.reset();
    }

    CItemBase* Add(int type, const std::string& name, int parent) {
        CItemBase* item = doc.CreateItem(type);
        item->SetName(name);
        if (parent >= 0)
            item->SetParentIndex(parent);
        // As loaded from a file: the activity is over.
        item->EndActivity();
        return item;
    }
    CItemTodo* AddTodo(const std::string& name, int parent, int state = 0, int priority = 4) {
        auto* todo = static_cast<CItemTodo*>(Add(CItemBase::kTodo, name, parent));
        todo->SetState(state);
        todo->SetPriority(priority);
        todo->SetSchedule(kNow + 3600, kNow + 7200);
        return todo;
    }

    void Rebuild(CItemBase* below = nullptr) {
        doc.UpdateAllViews(nullptr, HINT_REBUILD_ROWS, below);
    }
    void StoreRows() { doc.UpdateAllViews(nullptr, HINT_STORE_ROWS); }

    CTreeCtrl& Tree() { return view->GetTreeCtrl(); }

    // Runs a command on the view as the menu would.
    bool Run(UINT id) { return view->OnCmdMsg(id, nullptr); }
    void Select(CItemBase* item) { view->SelectRow(item ? item->GetTreeItem() : nullptr); }
    [[nodiscard]] CItemBase* Selected() const { return view->GetSelectedItem(); }

    // The rows as names: "Book[F[a,b]],#trash[x]".
    // The first stored item of that name; null when there is none.
    CItemBase* Named(const std::string& name) {
        const CDataArray& items = *doc.GetItems();
        for (int i = 0; i < items.GetCount(); ++i) {
            if (items.GetItem(i)->GetName() == name)
                return items.GetItem(i);
        }
        return nullptr;
    }
    std::string Outline(HTREEITEM parent = nullptr) {
        std::string out;
        for (HTREEITEM row = Tree().GetChildItem(parent); row;
             row = Tree().GetNextSiblingItem(row)) {
            if (!out.empty())
                out += ',';
            CItemBase* item = ItemOfRow(Tree(), row);
            out += !item                                  ? "?"
                   : item->GetType() == CItemBase::kTrash ? "#trash"
                                                          : item->GetName();
            if (Tree().ItemHasChildren(row))
                out += "[" + Outline(row) + "]";
        }
        return out;
    }

    // The document's list: each item with its position, parent position and expanded flag.
    using ListEntry = std::tuple<CItemBase*, int, int, int>;
    std::vector<ListEntry> List() {
        std::vector<ListEntry> list;
        CDataArray& items = *doc.GetItems();
        for (int i = 0; i < items.GetCount(); ++i) {
            CItemBase* item = items.GetItem(i);
            list.emplace_back(item, item->GetIndex(), item->GetParentIndex(), item->GetExpanded());
        }
        return list;
    }
    // The list as "name<parent name" entries, in order.
    std::vector<std::string> ListNames() {
        std::vector<std::string> names;
        CDataArray& items = *doc.GetItems();
        for (int i = 0; i < items.GetCount(); ++i) {
            CItemBase* item = items.GetItem(i);
            CItemBase* parent = items.GetItem(item->GetParentIndex());
            std::string name(item->GetType() == CItemBase::kTrash ? "#trash" : item->GetName());
            std::string parentName(!parent                                  ? ""
                                   : parent->GetType() == CItemBase::kTrash ? "#trash"
                                                                            : parent->GetName());
            names.push_back(name + "<" + parentName);
        }
        return names;
    }

    std::string Field(CItemBase* item, size_t column) {
        std::vector<std::string> fields =
            CColumnTreeView::SplitLabel(Tree().GetItemText(item->GetTreeItem()));
        return column < fields.size() ? fields[column] : std::string();
    }
    // The items of the rows below the item's row, in row order.
    std::vector<CItemBase*> Children(CItemBase* parent) {
        std::vector<CItemBase*> children;
        for (HTREEITEM row = Tree().GetChildItem(parent->GetTreeItem()); row;
             row = Tree().GetNextSiblingItem(row))
            children.push_back(ItemOfRow(Tree(), row));
        return children;
    }
    std::vector<std::string> ChildNames(HTREEITEM parent) {
        std::vector<std::string> names;
        for (HTREEITEM row = Tree().GetChildItem(parent); row; row = Tree().GetNextSiblingItem(row))
            names.emplace_back(ItemOfRow(Tree(), row)->GetName());
        return names;
    }

private:
    CTempDir m_dir;
    CScopedIniPath m_ini;

protected:
    CScopedClock clock{kNow};
    CScriptedUIServices ui;
    CMirelDoc doc;
    CHintRecorder other;
    CFakeTreeHost host;
    CScriptedItemDialogs dialogs;
    std::unique_ptr<CTestMirelView> view;
};
