/*
 * Registers the schedule span for serialization; its behaviour comes from CTimeTermBase.
 */
#include "CTimeTerm.h"

IMPLEMENT_SERIAL(CTimeTerm, CTimeTermBase, 1)
