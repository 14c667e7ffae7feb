#pragma once

#include <string>
#include <vector>

// The five TODO priorities and their texts, in code order; fills the
// priority list of the property dialog, whose list index is the priority.
class CPriorityTable final {
public:
    enum Priority { kLow = 0, kNormal = 1, kHigh = 2, kUrgent = 3, kUndefined = 4 };
    static constexpr int kCount = 5;

    CPriorityTable();
    // Clears `texts`, then appends the five texts in code order.
    void GetTexts(std::vector<std::string>& texts) const;

private:
    struct Row {
        int code;
        std::string text; // at most seven bytes in CP932
    };
    std::vector<Row> m_rows;
};
