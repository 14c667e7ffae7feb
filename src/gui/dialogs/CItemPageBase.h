#pragma once

#include <QWidget>

class CItemBase;

// One page of the item property dialog: a child widget over the item being
// edited (not owned; it outlives the page). Apply writes the page's controls
// into the item; a page that stores nothing keeps the base's empty Apply.
class CItemPageBase : public QWidget {
    Q_OBJECT

public:
    explicit CItemPageBase(CItemBase& item, QWidget* parent = nullptr);

    virtual void Apply() {}

    [[nodiscard]] CItemBase& Item() const { return m_item; }

protected:
    // Margins and spacing every page uses.
    static constexpr int kMargin = 12;
    static constexpr int kSpacing = 8;

private:
    CItemBase& m_item;
};
