#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class CTreeCtrl;
class QPainter;
class QPrinter;

// Prints the rows of an item tree as text: one line per row in tree order,
// the name indented by the row's depth, then the state, date, size and
// reference columns. Every page carries the title at the top and its number
// at the bottom. Works on a copy of the rows taken at construction.
class CTreePrinter final {
public:
    static constexpr int kColumnCount = 5;

    struct CLine {
        int nDepth = 0;
        QStringList columns; // kColumnCount texts, missing ones empty
    };

    CTreePrinter(const CTreeCtrl& tree, QString title);

    [[nodiscard]] const std::vector<CLine>& Lines() const { return m_lines; }

    // Paints the pages the printer asks for (its page range, else all) and
    // returns how many pages the whole tree takes. An empty tree prints one
    // page with the title alone.
    int Print(QPrinter& printer) const;

private:
    struct CPageLayout;
    [[nodiscard]] CPageLayout Layout(QPainter& painter, const QPrinter& printer) const;
    void PaintPage(QPainter& painter, const CPageLayout& layout, int page, int pageCount) const;

    QString m_title;
    std::vector<CLine> m_lines;
};
