#pragma once

#include "CTimeTermBase.h"

// A span that starts now and lasts 30 minutes when created: a TODO's schedule.
class CTimeTerm final : public CTimeTermBase {
    DECLARE_SERIAL(CTimeTerm)

public:
    CTimeTerm() { ResetToNow(); }
    CTimeTerm(CTime start, CTime end) { SetSpan(start, end); }
};
