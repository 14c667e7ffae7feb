#pragma once

// The large document of the program benchmarks, as a user with a long-used
// organiser has it: 100 000 items in folders of 99, 60% TODOs with Japanese
// names, memos and schedules, web pages and file links, every folder
// expanded, the trash last. With `otherScripts`, every tenth name is in a
// script CP932 cannot hold (Latin with accents, Korean, Chinese, Hebrew,
// emoji…), as a user's feeds and notes bring them, so the document keeps
// those names in the file's wide form.

#include "CDataArray.h"
#include "CItemFactory.h"
#include "CItemTodo.h"
#include "CMirelDoc.h"
#include "TextUtil.h"

#include <cstdlib>
#include <string>

constexpr int kBenchLargeItemCount = 100000;

// The size of the large document: 100 000 items, or as many as
// TOLVAR_BENCH_ITEMS says (at least 1 000), e.g. 1000000 for a user who has
// kept years of feeds. The programs a benchmark starts inherit it.
inline int BenchLargeItemCount() {
    const char* wanted = std::getenv("TOLVAR_BENCH_ITEMS");
    const long count = wanted ? std::strtol(wanted, nullptr, 10) : kBenchLargeItemCount;
    return count >= 1000 && count <= 100000000 ? static_cast<int>(count) : kBenchLargeItemCount;
}
constexpr int kBenchLargeFolderSize = 99;

// Names in other scripts, for the tenth of the items that get one.
inline const std::string& BenchOtherScriptName(int i) {
    static const std::string names[] = {
        "Café Müller の予約 ", "회의 자료 준비 ", "简体中文的会议记录 ", "עברית ישיבה ",
        "Ελληνικά σημειώσεις ", "Встреча 😀 ", "ไทย การประชุม ", "🎉👨‍👩‍👧 パーティー ",
        "𠮷野家で昼食 ", "wave 〜 dash ",
    };
    return names[static_cast<std::size_t>(i) % std::size(names)];
}

// Writes the document to `path` (a file-system path); ends the program when
// that fails.
inline void WriteBenchLargeDocument(const std::string& path, bool otherScripts = false) {
    RegisterStoredClasses();
    CMirelDoc document;
    document.OnNewDocument();
    const std::string memo = std::string("議事録を確認し、次回までの課題を整理する。関係者に共有すること。");
    int folder = -1;
    const int itemCount = BenchLargeItemCount();
    for (int i = 0; document.GetItems()->GetCount() < itemCount - 1; ++i) {
        const int slot = i % (kBenchLargeFolderSize + 1);
        const std::string number = std::to_string(i);
        if (slot == 0) {
            CItemBase* item = document.CreateItem(CItemBase::kFolder);
            item->SetName(std::string("プロジェクト") + number);
            item->SetExpanded(1);
            folder = item->GetIndex();
            continue;
        }
        CItemBase* item = nullptr;
        if (slot <= 60) {
            auto* todo = static_cast<CItemTodo*>(document.CreateItem(CItemBase::kTodo));
            todo->SetName(std::string("打ち合わせの資料を準備する") + number);
            todo->SetMemo(memo);
            todo->SetSchedule(1800000000 + i * 60, 1800000000 + i * 60 + 86400);
            todo->SetState(i % 4);
            todo->SetPriority(i % 5);
            item = todo;
        } else if (slot <= 80) {
            item = document.CreateItem(CItemBase::kHtml);
            item->SetName(std::string("参考ページ") + number);
            item->SetReference("http://example.com/page/" + number + ".html");
        } else {
            item = document.CreateItem(CItemBase::kFile);
            item->SetReference(std::string("/home/user/文書/報告書") + number + ".txt");
        }
        if (otherScripts && i % 10 == 5)
            item->SetName(BenchOtherScriptName(i / 10) + number);
        item->SetParentIndex(folder);
        item->EndActivity();
    }
    document.CreateItem(CItemBase::kTrash);
    if (!document.OnSaveDocument(path))
        std::exit(1);
}

