/*
 * Classifies a drag by the angle from its fixed starting point, not from the previous position,
 * and records a direction only when it differs from the last one. OnRelease belongs once after the
 * moves, because each call appends the final direction to the text.
 */
#include "CMouseGesture.h"

#include "CommandIds.h"
#include "TextUtil.h"

#include <cmath>

int CMouseGesture::Direction(int dx, int dy) {
    if (dx == 0 && dy == 0)
        return 4;
    double angle;
    if (dx == 0)
        angle = dy > 0 ? 90.0 : -90.0;
    else
        angle = std::atan(static_cast<double>(dy) / dx) * 180.0 / M_PI;
    double d = angle + 90.0;
    if (dx < 0)
        d += 180.0;
    // Half a sector is added so that each direction is centred on its axis: straight left gives
    // 270, then 292.5 / 45, cut to 6. The remainder turns 8 back into 0.
    return static_cast<int>((d + 22.5) / 45.0) % 8;
}

CMouseGesture::CMouseGesture(int startX, int startY)
    : m_nStartX(startX), m_nStartY(startY), m_nCurrentX(startX), m_nCurrentY(startY) {}

void CMouseGesture::OnMove(int x, int y) {
    m_nCurrentX = x;
    m_nCurrentY = y;
    ++m_nMoves;
    const int direction = Direction(x - m_nStartX, y - m_nStartY);
    if (direction == m_nLastDirection)
        return;
    // The text gets the direction being left, the list the new one: right, then down gives "0 2 4
    // " after release but {2, 4} in the list.
    m_strText += Format("%d ", m_nLastDirection);
    m_arrDirections.push_back(static_cast<std::uint32_t>(direction));
    m_nLastDirection = direction;
}

std::string CMouseGesture::OnRelease() {
    m_strText += Format("%d ", m_nLastDirection);
    return Format("%s : %d", m_strText.c_str(), m_nMoves);
}

unsigned CMouseGesture::Command() const {
    if (m_arrDirections.empty())
        return 0;
    return m_arrDirections.front() >= 4 ? ID_WEB_BACK : ID_WEB_FORWARD;
}
