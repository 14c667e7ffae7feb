#include "CPriorityTable.h"

CPriorityTable::CPriorityTable()
    : m_rows{{kLow, "低"}, {kNormal, "通常"}, {kHigh, "高"}, {kUrgent, "緊急"}, {kUndefined, "未定義"}} {}

void CPriorityTable::GetTexts(std::vector<std::string>& texts) const {
    texts.clear();
    for (const Row& row : m_rows)
        texts.push_back(row.text);
}
