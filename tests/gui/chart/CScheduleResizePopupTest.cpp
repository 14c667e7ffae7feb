/*
 * Drives the chart's resize popup with mouse and key events and checks where it lies, what it
 * reports and when it goes away. The fixture shows a viewport, opens the popup on it through
 * CQtChartDialogs and turns viewport points into popup points for QTest. During a drag, each mouse
 * move is expected to reach the recording owner as one UM_BAR_RESIZED message, with the side in
 * wParam and the mouse point in lParam. Open has to run before the mouse helpers, because they
 * work on the popup pointer it stores.
 */
#include "CScheduleResizePopup.h"

#include "CItemTodo.h"
#include "CQtChartDialogs.h"
#include "CRecordingWnd.h"
#include "DialogTestSupport.h"
#include "Messages.h"
#include "PointParam.h"

#include <QPointer>

#include <vector>

namespace {
// The chart's tree viewport with a popup opened on it the way the chart view
// opens one, and the mouse driven in viewport coordinates.
class ScheduleResizePopupTest : public ::testing::Test {
protected:
    // The viewport is moved off the screen's origin, which keeps viewport and global coordinates
    // apart. A popup placed with the one taken for the other would then miss the expected
    // rectangles.
    ScheduleResizePopupTest() {
        m_viewport.setObjectName(QStringLiteral("treeViewport"));
        m_viewport.resize(600, 200);
        m_viewport.move(50, 80);
        ShowForInput(m_viewport);
    }

    // A second call in the same test goes to the same m_dialogs, so it replaces the popup, and
    // m_pPopup follows to the new one. A reference from an earlier call must not be used after
    // that.
    CScheduleResizePopup& Open(const CRect& rect) {
        m_dialogs.OpenResizePopup(m_owner, m_item, rect);
        CScheduleResizePopup* popup = m_dialogs.ResizePopup();
        EXPECT_NE(popup, nullptr);
        m_pPopup = popup;
        return *popup;
    }

    // QTest takes points in the popup; its left edge moves while it is dragged.
    [[nodiscard]] QPoint InPopup(QPoint inViewport) const {
        // The popup is a window of its own, so the way leads through global coordinates. It is
        // worked out anew for each event: once a drag has moved the left edge from 100 to 80,
        // viewport x 81 is popup x 1.
        return m_pPopup->mapFromGlobal(m_viewport.mapToGlobal(inViewport));
    }
    void Press(QPoint at) { QTest::mousePress(m_pPopup, Qt::LeftButton, {}, InPopup(at)); }
    void MoveTo(QPoint at) { QTest::mouseMove(m_pPopup, InPopup(at)); }
    void Release(QPoint at) { QTest::mouseRelease(m_pPopup, Qt::LeftButton, {}, InPopup(at)); }

    [[nodiscard]] QRect PopupInViewport() const {
        // For a window, geometry() is in screen coordinates, so its corner has to be mapped back
        // while the size can be taken over unchanged.
        return {m_viewport.mapFromGlobal(m_pPopup->geometry().topLeft()), m_pPopup->size()};
    }

    // One decoded message. The defaulted comparison lets a test compare whole vectors, which
    // checks number, order, side and point at once.
    struct Resized {
        WPARAM side;
        CPoint mouse;
        bool operator==(const Resized&) const = default;
    };
    [[nodiscard]] std::vector<Resized> ResizeMessages() const {
        std::vector<Resized> result;
        for (const CRecordingWnd::Message& message : m_owner.messages) {
            EXPECT_EQ(message.message, UM_BAR_RESIZED);
            result.push_back({message.wParam, PointFromParam(message.lParam)});
        }
        return result;
    }

    QWidget m_viewport;
    CRecordingWnd m_owner;
    CItemTodo m_item;
    // Declared after the viewport it points to, and after the owner and the item, so it is
    // destroyed before them.
    CQtChartDialogs m_dialogs{&m_viewport, &m_viewport};
    QPointer<CScheduleResizePopup> m_pPopup;
};

// The popup of the tests below: 180 by 16 pixels, at (100, 40) in the tree.
constexpr CRect kUnderABar{100, 40, 280, 56};
} // namespace

// CRect takes four edges while QRect takes a corner and a size. The last row is 400 wide, from 500
// to 900, but the viewport ends at 600, so 100 pixels remain.
TEST_F(ScheduleResizePopupTest, LiesOnTheGivenRectCutAtTheViewportsRightEdge) {
    struct Row {
        const char* name;
        CRect rect;
        QRect expected;
    };
    const Row rows[] = {
        {"inside the viewport", kUnderABar, QRect(100, 40, 180, 16)},
        {"ending on the right edge", {500, 40, 600, 56}, QRect(500, 40, 100, 16)},
        {"running on past the right edge", {500, 40, 900, 56}, QRect(500, 40, 100, 16)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CScheduleResizePopup& popup = Open(row.rect);
        EXPECT_TRUE(popup.isVisible());
        EXPECT_TRUE(popup.isWindow());
        EXPECT_EQ(PopupInViewport(), row.expected);
        EXPECT_EQ(&popup.Item(), &m_item);
    }
}

TEST_F(ScheduleResizePopupTest, DraggingTheRightEdgeStretchesItSidewaysOnly) {
    CScheduleResizePopup& popup = Open(kUnderABar);
    // The press is 2 pixels inside the edge at 280, and that distance is kept: the last move, to
    // 338, is 60 further right, so the width ends at 180 + 60 = 240.
    Press({278, 48});
    // The hand is never quite level; the popup stays on its row all the same.
    MoveTo({298, 60});
    MoveTo({318, 70});
    MoveTo({338, 30});
    Release({338, 30});

    // Three moves give three messages; the release adds none. The points keep their own y,
    // although the popup ignores it.
    const std::vector<Resized> expected = {{1, {298, 60}}, {1, {318, 70}}, {1, {338, 30}}};
    EXPECT_EQ(ResizeMessages(), expected);
    EXPECT_EQ(PopupInViewport(), QRect(100, 40, 240, 16));
    EXPECT_EQ(popup.MovedSide(), CScheduleResizePopup::kRightSide);

    // After the button is up, moving the mouse stretches nothing.
    MoveTo({400, 48});
    EXPECT_EQ(m_owner.messages.size(), 3u);
    EXPECT_EQ(PopupInViewport(), QRect(100, 40, 240, 16));
}

TEST_F(ScheduleResizePopupTest, DraggingTheLeftEdgeMovesOnlyTheLeftEdge) {
    CScheduleResizePopup& popup = Open(kUnderABar);
    Press({101, 48});
    MoveTo({81, 44});
    MoveTo({51, 52});
    // From 101 to 51 is 50 to the left, so the left edge goes from 100 to 50 and the width from
    // 180 to 230. The right edge stays at 280.
    EXPECT_EQ(PopupInViewport(), QRect(50, 40, 230, 16));
    EXPECT_EQ(popup.MovedSide(), CScheduleResizePopup::kLeftSide);

    // Dragged past the other edge, it stops short of it instead of turning over.
    MoveTo({400, 48});
    Release({400, 48});
    const QRect narrowest = PopupInViewport();
    // Left plus width is used because QRect::right() is one less than the edge. The smallest width
    // itself is left open, anywhere from 1 to 39.
    EXPECT_EQ(narrowest.left() + narrowest.width(), 280);
    EXPECT_GT(narrowest.width(), 0);
    EXPECT_LT(narrowest.width(), 40);
    EXPECT_EQ(narrowest.top(), 40);
    EXPECT_EQ(narrowest.height(), 16);

    // The last message still carries x 400: the owner gets the mouse point, not the place where
    // the popup stopped.
    const std::vector<Resized> expected = {{0, {81, 44}}, {0, {51, 52}}, {0, {400, 48}}};
    EXPECT_EQ(ResizeMessages(), expected);
}

TEST_F(ScheduleResizePopupTest, CornersDragTheirSideAndTheTopAndBottomDragNothing) {
    struct Row {
        const char* name;
        QPoint press;
        int side; // -1: nothing is dragged
    };
    const Row rows[] = {
        {"left edge", {100, 48}, 0},
        // (QTest reads the very first pixel, a null point, as the middle.)
        {"top-left corner", {101, 41}, 0},
        {"bottom-left corner", {100, 55}, 0},
        {"top edge next to the left corner", {106, 40}, 0},
        {"right edge", {279, 48}, 1},
        {"top-right corner", {279, 40}, 1},
        {"bottom-right corner", {279, 55}, 1},
        {"middle of the top edge", {190, 40}, -1},
        {"middle of the bottom edge", {190, 55}, -1},
        {"middle", {190, 48}, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The owner is shared by the rows. Clearing before Open means that a message sent while
        // opening would count against the row too.
        m_owner.messages.clear();
        Open(kUnderABar);
        Press(row.press);
        const QPoint to = row.press + QPoint(10, 0);
        MoveTo(to);
        Release(to);
        if (row.side < 0) {
            EXPECT_TRUE(m_owner.messages.empty());
            EXPECT_EQ(PopupInViewport(), QRect(100, 40, 180, 16));
            continue;
        }
        const std::vector<Resized> expected = {{static_cast<WPARAM>(row.side), {to.x(), to.y()}}};
        EXPECT_EQ(ResizeMessages(), expected);
        // Ten pixels to the right take 10 off the width when the left side is dragged (180 to 170)
        // and add 10 when the right side is (180 to 190).
        const QRect wanted = row.side == 0 ? QRect(110, 40, 170, 16) : QRect(100, 40, 190, 16);
        EXPECT_EQ(PopupInViewport(), wanted);
    }
}

TEST_F(ScheduleResizePopupTest, EscapeClosesItAndTheChartForgetsIt) {
    QPointer<CScheduleResizePopup> popup = &Open(kUnderABar);
    // The user presses Escape wherever the focus is once the popup is up.
    QTRY_VERIFY(QApplication::focusWidget() == popup.data());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

    // The dialogs object has to forget the popup at once. The widget itself may be deleted later
    // from the event loop, so the check for that waits.
    EXPECT_FALSE(m_dialogs.IsResizePopupOpen());
    EXPECT_EQ(m_dialogs.ResizePopup(), nullptr);
    QTRY_VERIFY(popup.isNull());
    EXPECT_TRUE(m_owner.messages.empty());
    // Closing with nothing open still counts as success.
    EXPECT_TRUE(m_dialogs.CloseResizePopup());
}

TEST_F(ScheduleResizePopupTest, OpeningAnotherClosesTheFirstAndCloseClosesIt) {
    EXPECT_TRUE(m_dialogs.CloseResizePopup());
    QPointer<CScheduleResizePopup> first = &Open(kUnderABar);
    QPointer<CScheduleResizePopup> second = &Open({20, 80, 120, 96});
    EXPECT_NE(first.data(), second.data());
    // The first popup may be gone already or just hidden and waiting for deletion; both are fine
    // here. The QTRY_VERIFY at the end waits until both popups are really deleted.
    EXPECT_TRUE(first.isNull() || !first->isVisible());
    EXPECT_EQ(m_dialogs.ResizePopup(), second.data());
    EXPECT_TRUE(m_dialogs.IsResizePopupOpen());

    EXPECT_TRUE(m_dialogs.CloseResizePopup());
    EXPECT_FALSE(m_dialogs.IsResizePopupOpen());
    QTRY_VERIFY(first.isNull() && second.isNull());
}
