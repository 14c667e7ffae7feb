/*
 * Creates items from their numeric type codes and registers the runtime classes of storable
 * objects. The two functions share no state: NewItemOfType builds an object directly, while
 * RegisterStoredClasses only fills CClassRegistry, which also covers the time-term, array and
 * filter classes that have no type code here.
 */
#include "CItemFactory.h"

#include "CDataArray.h"
#include "CFilterArray.h"
#include "CFilterBase.h"
#include "CItemBook.h"
#include "CItemDirectory.h"
#include "CItemFile.h"
#include "CItemFolder.h"
#include "CItemHTML.h"
#include "CItemRss.h"
#include "CItemRssContents.h"
#include "CItemSeparator.h"
#include "CItemTodo.h"
#include "CItemTrash.h"
#include "CLappedArray.h"
#include "CTimeTerm.h"

std::unique_ptr<CItemBase> NewItemOfType(int type) {
    switch (type) {
    case CItemBase::kRss:
        return std::make_unique<CItemRss>();
    case CItemBase::kTodo:
        return std::make_unique<CItemTodo>();
    case CItemBase::kHtml:
        return std::make_unique<CItemHTML>();
    case CItemBase::kFile:
        return std::make_unique<CItemFile>();
    case CItemBase::kDirectory:
        return std::make_unique<CItemDirectory>();
    case CItemBase::kFolder:
        return std::make_unique<CItemFolder>();
    case CItemBase::kSeparator:
        return std::make_unique<CItemSeparator>();
    case CItemBase::kBook:
        return std::make_unique<CItemBook>();
    case CItemBase::kTrash:
        return std::make_unique<CItemTrash>();
    case CItemBase::kRssContents:
        return std::make_unique<CItemRssContents>();
    default:
        // An unknown code gives a plain item, not null. A new item type without its own case above
        // would end here too and lose its overrides without any error.
        return std::make_unique<CItemBase>();
    }
}

void RegisterStoredClasses() {
    // A new class that documents may store needs an entry in this list; a case in NewItemOfType
    // does not register it.
    for (const CRuntimeClass* runtimeClass : {
             RUNTIME_CLASS(CItemBase), RUNTIME_CLASS(CItemBook), RUNTIME_CLASS(CItemDirectory),
             RUNTIME_CLASS(CItemFile), RUNTIME_CLASS(CItemFolder), RUNTIME_CLASS(CItemHTML),
             RUNTIME_CLASS(CItemRss), RUNTIME_CLASS(CItemRssContents), RUNTIME_CLASS(CItemSeparator),
             RUNTIME_CLASS(CItemTodo), RUNTIME_CLASS(CItemTrash), RUNTIME_CLASS(CTimeTermBase),
             RUNTIME_CLASS(CTimeTerm), RUNTIME_CLASS(CLappedArray), RUNTIME_CLASS(CDataArray),
             RUNTIME_CLASS(CFilterArray), RUNTIME_CLASS(CFilterBase)}) {
        CClassRegistry::Register(runtimeClass);
    }
}
