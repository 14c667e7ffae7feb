/*
 * Keeps a document's path, title and modified state and passes changes on to its views and title
 * listener. Title changes go through SetTitle, so setting a path or starting a new document also
 * reaches the listener. Views are held as plain pointers that the document never deletes.
 */
#include "CDocument.h"

#include "TextUtil.h"

#include <algorithm>

CDocument::CDocument() : m_strTitle(std::string("無題")) {}

CDocument::~CDocument() = default;

void CDocument::SetPathName(const std::string& path) {
    m_strPathName = path;
    SetTitle(TextAfterLast(path, '/'));
}

void CDocument::SetTitle(const std::string& title) {
    m_strTitle = title;
    if (m_titleListener)
        m_titleListener(m_strTitle);
}

void CDocument::AddView(IDocumentView* view) {
    m_views.push_back(view);
}

void CDocument::RemoveView(IDocumentView* view) {
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
}

void CDocument::UpdateAllViews(IDocumentView* sender, int hint, CObject* hintObject) {
    // The loop runs over a copy, so a view that calls AddView or RemoveView from OnUpdate cannot
    // invalidate the iteration.
    for (IDocumentView* view : std::vector<IDocumentView*>(m_views)) {
        if (view != sender)
            view->OnUpdate(sender, hint, hintObject);
    }
}

void CDocument::UpdateViewsForSelection(IDocumentView* sender) {
    if (m_bPassingSelection)
        return;
    m_bPassingSelection = true;
    // The destructor clears the flag even when a view's OnUpdate throws; otherwise later selection
    // changes would be dropped at the check above.
    struct CReset {
        bool& flag;
        ~CReset() { flag = false; }
    } reset{m_bPassingSelection};
    UpdateAllViews(sender, 0);
}

void CDocument::ReleaseItemsInViews() {
    for (IDocumentView* view : std::vector<IDocumentView*>(m_views))
        view->OnReleaseItems();
}

bool CDocument::OnNewDocument() {
    m_strPathName.clear();
    SetTitle(std::string("無題"));
    SetModifiedFlag(false);
    return true;
}
