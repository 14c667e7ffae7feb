/*
 * Copies a tree control's rows into text lines once, then draws them page by page with QPainter.
 * The constructor leaves exactly kColumnCount texts in each line, which lets PaintPage index the
 * columns without checking. Print sets the font before it calls Layout, because line height,
 * indent and lines per page are all measured from the painter's current font. The resulting layout
 * is then shared by all PaintPage calls of that run, so the page count and the painted lines
 * agree.
 */
#include "CTreePrinter.h"

#include "CTreeCtrl.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <array>

namespace {
// Shares of the width: name, state, date, size, reference.
constexpr std::array<double, CTreePrinter::kColumnCount> kColumnShares = {0.40, 0.12, 0.18, 0.10,
                                                                          0.20};
constexpr double kFontPoints = 10.0;
} // namespace

// Measurements in device pixels. columnLeft has one entry more than there are columns: the right
// edge of the last one, so column c spans columnLeft[c] to columnLeft[c + 1].
struct CTreePrinter::CPageLayout {
    QRect area;
    int nLineHeight = 0;
    int nBodyTop = 0;
    int nLinesPerPage = 1;
    int nIndent = 0;
    std::array<int, kColumnCount + 1> columnLeft{};
};

CTreePrinter::CTreePrinter(const CTreeCtrl& tree, QString title) : m_title(std::move(title)) {
    for (HTREEITEM row = tree.GetRootItem(); row; row = tree.GetNextItemInOrder(row)) {
        CLine line;
        for (HTREEITEM parent = tree.GetParentItem(row); parent;
             parent = tree.GetParentItem(parent))
            ++line.nDepth;
        line.columns = QString::fromUtf8(tree.GetItemText(row)).split(u'\t');
        while (line.columns.size() < kColumnCount)
            line.columns << QString();
        // A tab inside the last text stays in it.
        while (line.columns.size() > kColumnCount) {
            // Seven pieces a to g first become f+tab+g, then e+tab+f+tab+g, so joining from the
            // back keeps the original order.
            const QString last = line.columns.takeLast();
            line.columns.last() += u'\t' + last;
        }
        m_lines.push_back(std::move(line));
    }
}

CTreePrinter::CPageLayout CTreePrinter::Layout(QPainter& painter, const QPrinter& printer) const {
    CPageLayout layout;
    layout.area =
        QRect(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    const QFontMetrics metrics = painter.fontMetrics();
    layout.nLineHeight = std::max(1, metrics.lineSpacing());
    // Title, a rule and a blank half line above; page number below.
    layout.nBodyTop = layout.nLineHeight * 2;
    const int bodyHeight = layout.area.height() - layout.nBodyTop - layout.nLineHeight * 2;
    // With a height of 1000 and a line height of 20, the body starts at 40 and has 920 left, which
    // gives 46 lines. The minimum of 1 keeps Print's division valid on a very small page.
    layout.nLinesPerPage = std::max(1, bodyHeight / layout.nLineHeight);
    layout.nIndent = metrics.horizontalAdvance(QStringLiteral("00"));
    double left = 0;
    // The running position stays a double, so the truncation of one column does not shift the
    // next. A width of 1000 puts the columns at about 0, 400, 520, 700 and 800.
    for (int column = 0; column < kColumnCount; ++column) {
        layout.columnLeft[static_cast<size_t>(column)] = static_cast<int>(left);
        left += kColumnShares[static_cast<size_t>(column)] * layout.area.width();
    }
    layout.columnLeft[kColumnCount] = layout.area.width();
    return layout;
}

void CTreePrinter::PaintPage(QPainter& painter, const CPageLayout& layout, int page,
                             int pageCount) const {
    const QFontMetrics metrics = painter.fontMetrics();
    const int width = layout.area.width();
    const int gap = metrics.horizontalAdvance(u' ') * 2;

    QFont bold = painter.font();
    bold.setBold(true);
    painter.save();
    painter.setFont(bold);
    const QFontMetrics boldMetrics(bold);
    painter.drawText(QPoint(0, boldMetrics.ascent()),
                     boldMetrics.elidedText(m_title, Qt::ElideRight, width));
    painter.restore();
    // Below the title's descenders, whichever font drew them.
    const int rule = layout.nLineHeight * 3 / 2;
    painter.drawLine(0, rule, width, rule);

    const size_t first = static_cast<size_t>(page) * static_cast<size_t>(layout.nLinesPerPage);
    const size_t end = std::min(m_lines.size(), first + static_cast<size_t>(layout.nLinesPerPage));
    int y = layout.nBodyTop;
    for (size_t index = first; index < end; ++index, y += layout.nLineHeight) {
        const CLine& line = m_lines[index];
        for (int column = 0; column < kColumnCount; ++column) {
            int left = layout.columnLeft[static_cast<size_t>(column)];
            const int right = layout.columnLeft[static_cast<size_t>(column) + 1] - gap;
            if (column == 0) {
                const int room = std::max(0, right - left);
                // The indent stops at half the column, so deep rows keep room for their name: with
                // 380 available and an indent of 20, depth 12 moves by 190, not 240.
                left += std::min(line.nDepth * layout.nIndent, room / 2);
            }
            if (right <= left)
                continue;
            const QString text = line.columns[column];
            const Qt::Alignment alignment =
                (column == 3 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
            painter.drawText(QRect(left, y, right - left, layout.nLineHeight), alignment,
                             metrics.elidedText(text, Qt::ElideRight, right - left));
        }
    }

    const int footer = layout.area.height() - layout.nLineHeight;
    painter.drawText(QRect(0, footer, width, layout.nLineHeight), Qt::AlignCenter,
                     QStringLiteral("%1 / %2").arg(page + 1).arg(pageCount));
}

int CTreePrinter::Print(QPrinter& printer) const {
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    QFont font = QApplication::font();
    font.setPointSizeF(kFontPoints);
    painter.setFont(font);

    const CPageLayout layout = Layout(painter, printer);
    const int lineCount = static_cast<int>(m_lines.size());
    // Rounds up: 47 lines at 46 per page make 2 pages.
    const int pageCount =
        std::max(1, (lineCount + layout.nLinesPerPage - 1) / layout.nLinesPerPage);
    // The printer counts pages from 1 and uses 0 for no limit, while the loop counts from 0. A
    // range of 2 to 9 on a 3-page tree paints indexes 1 and 2.
    const int firstPage = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
    const int lastPage =
        printer.toPage() > 0 ? std::min(printer.toPage(), pageCount) - 1 : pageCount - 1;
    for (int page = firstPage; page <= lastPage; ++page) {
        // Starting the painter already opened the first sheet, so a new one is needed only between
        // pages.
        if (page != firstPage)
            printer.newPage();
        PaintPage(painter, layout, page, pageCount);
    }
    painter.end();
    return pageCount;
}
