/*
 * Holds the rows in ascending code order, so a text's position in the output equals its priority
 * code.
 */
#include "CPriorityTable.h"

#include "TextUtil.h"

CPriorityTable::CPriorityTable()
    : m_rows{{kLow, Sjis("低")}, {kNormal, Sjis("通常")}, {kHigh, Sjis("高")},
             {kUrgent, Sjis("緊急")}, {kUndefined, Sjis("未定義")}} {}

void CPriorityTable::GetTexts(std::vector<std::string>& texts) const {
    texts.clear();
    for (const Row& row : m_rows)
        texts.push_back(row.text);
}
