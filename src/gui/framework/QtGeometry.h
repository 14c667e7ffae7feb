#pragma once

#include "CRect.h"

#include <QPoint>
#include <QRect>

// Points and rectangles between Qt and the code below the Qt line. CRect's
// right and bottom lie just outside, as QRect's width and height count them.

[[nodiscard]] inline CPoint ToCPoint(const QPoint& point) {
    return {point.x(), point.y()};
}

[[nodiscard]] inline QPoint ToQPoint(const CPoint& point) {
    return {point.x, point.y};
}

[[nodiscard]] inline CRect ToCRect(const QRect& rect) {
    return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

[[nodiscard]] inline QRect ToQRect(const CRect& rect) {
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}
