#include "CPriorityTable.h"

#include "TextUtil.h"

CPriorityTable::CPriorityTable()
    : m_rows{{kLow, std::string("低")}, {kNormal, std::string("通常")}, {kHigh, std::string("高")},
             {kUrgent, std::string("緊急")}, {kUndefined, std::string("未定義")}} {}

void CPriorityTable::GetTexts(std::vector<std::string>& texts) const {
    texts.clear();
    for (const Row& row : m_rows)
        texts.push_back(row.text);
}
