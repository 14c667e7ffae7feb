#pragma once

#include "CCmdTarget.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class CArchive;
class CObject;
class CDocument;

// A view of a document: told when the document wants the display rebuilt or
// written back (`hint`), and before the document destroys the objects the
// view may still point at.
class IDocumentView {
public:
    virtual ~IDocumentView() = default;
    virtual void OnUpdate(IDocumentView* sender, int hint, CObject* hintObject) = 0;
    // The document is about to destroy its items: let go of every pointer to them.
    virtual void OnReleaseItems() = 0;
};

// The document base: a path name, a title, a modified flag, the views to
// notify, and the standard file steps. Paths and titles are UTF-8.
class CDocument : public CCmdTarget {
public:
    CDocument();
    ~CDocument() override;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    [[nodiscard]] const std::string& GetPathName() const { return m_strPathName; }
    // Sets the path and makes its last component the title.
    void SetPathName(const std::string& path);
    [[nodiscard]] const std::string& GetTitle() const { return m_strTitle; }
    void SetTitle(const std::string& title);

    [[nodiscard]] bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true) {
        const bool was = m_bModified;
        m_bModified = modified;
        if (modified) {
            ++m_nChangeCount;
            OnChanged();
        }
        if (was != modified) {
            for (const auto& listener : std::vector(m_modifiedListeners))
                listener.second(modified);
        }
    }
    // Grows with every change (every SetModifiedFlag(true)), so a reader can
    // tell whether anything changed since it last looked.
    [[nodiscard]] unsigned long long GetChangeCount() const { return m_nChangeCount; }

    void AddView(IDocumentView* view);
    void RemoveView(IDocumentView* view);
    [[nodiscard]] const std::vector<IDocumentView*>& GetViews() const { return m_views; }
    void UpdateAllViews(IDocumentView* sender, int hint = 0, CObject* hintObject = nullptr);
    // Tells every view but `sender` that the selection moved (hint 0). A view
    // that selects a row again while it rebuilds for this is not passed on,
    // so two views cannot keep rebuilding each other.
    void UpdateViewsForSelection(IDocumentView* sender);

    // Empties the document: path gone, title "無題", not modified.
    virtual bool OnNewDocument();
    virtual void Serialize(CArchive& archive) = 0;

    // Called when the title changes (the frame shows it in its caption).
    void SetTitleListener(std::function<void(const std::string&)> listener) {
        m_titleListener = std::move(listener);
    }
    // `listener` is called whenever the document becomes modified or
    // unmodified, until the number that comes back is removed.
    int AddModifiedListener(std::function<void(bool)> listener) {
        m_modifiedListeners.emplace_back(++m_nLastListener, std::move(listener));
        return m_nLastListener;
    }
    void RemoveModifiedListener(int listener) {
        std::erase_if(m_modifiedListeners,
                      [listener](const auto& entry) { return entry.first == listener; });
    }

protected:
    // Something changed that the next save keeps (SetModifiedFlag(true)).
    virtual void OnChanged() {}

    void ReleaseItemsInViews();

private:
    std::string m_strPathName;
    std::string m_strTitle;
    bool m_bModified = false;
    unsigned long long m_nChangeCount = 0;
    bool m_bPassingSelection = false;
    std::vector<IDocumentView*> m_views;
    std::function<void(const std::string&)> m_titleListener;
    std::vector<std::pair<int, std::function<void(bool)>>> m_modifiedListeners;
    int m_nLastListener = 0;
};
