/*
 * Reads the state texts from indexes 5 to 8 of the shared table.
 */
#include "CTodoStatus.h"

void CTodoStatus::GetStateTexts(std::vector<std::string>& texts) const {
    texts.clear();
    for (int state = 0; state < kStateCount; ++state)
        texts.push_back(Text(kFirstStateText + state));
}
