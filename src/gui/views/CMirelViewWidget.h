#pragma once

#include "CColumnTreeWidget.h"

#include <memory>

class CMirelDoc;
class CMirelView;
class IItemDialogs;

// The main view's widget: the document's item tree in the column tree
// widget. Creates the item view on the document (which registers it among
// the document's views), creates its columns with the tree's font, and lets
// it save its column widths when the widget goes. The document must outlive
// the widget; the rows appear with the document's next rebuild (hint 0).
class CMirelViewWidget : public CColumnTreeWidget {
    Q_OBJECT

public:
    explicit CMirelViewWidget(CMirelDoc& document, QWidget* parent = nullptr);
    // Shows a view made elsewhere (a subclass of the item view), already on
    // its document.
    explicit CMirelViewWidget(std::unique_ptr<CMirelView> view, QWidget* parent = nullptr);
    ~CMirelViewWidget() override;

    // The view, which is also the first target of the command route.
    [[nodiscard]] CMirelView& View() const { return m_view; }

    // The dialogs the view's commands open, kept as long as the view (null:
    // the silent ones, which cancel everything).
    void SetItemDialogs(std::unique_ptr<IItemDialogs> dialogs);

private:
    CMirelView& m_view;
    std::unique_ptr<IItemDialogs> m_pItemDialogs;
};
