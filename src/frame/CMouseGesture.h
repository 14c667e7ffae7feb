#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A right-button drag being read as a gesture: each change of direction is
// recorded, and when the button comes up the first recorded direction means
// back (pointing down or left) or forward (up or right).
class CMouseGesture final {
public:
    // Directions are eighths of a turn, clockwise: 0 up, 2 right, 4 down, 6 left.
    [[nodiscard]] static int Direction(int dx, int dy);

    CMouseGesture(int startX, int startY);

    // A mouse move to (x, y) in the same coordinates as the start point.
    void OnMove(int x, int y);
    // The button came up: finishes the text. Returns the status text
    // "%s : %d" (gesture text, move count).
    std::string OnRelease();

    // The message the gesture asks for after release: 32795 (back), 32796
    // (forward) or 0 when no direction was recorded.
    [[nodiscard]] unsigned Command() const;

    [[nodiscard]] const std::string& GetText() const { return m_strText; }
    [[nodiscard]] int GetMoveCount() const { return m_nMoves; }
    [[nodiscard]] const std::vector<std::uint32_t>& GetDirections() const { return m_arrDirections; }

private:
    int m_nLastDirection = 0;
    std::string m_strText;
    int m_nMoves = 0;
    int m_nStartX;
    int m_nStartY;
    int m_nCurrentX;
    int m_nCurrentY;
    std::vector<std::uint32_t> m_arrDirections;
};
