// Every scale writes its colours to the settings when it goes, so the whole
// program runs with the settings pointed at a throw-away file; the tests
// that look at the colours point them at a file of their own.

#include "CTempIniEnvironment.h"

#include <gtest/gtest.h>

namespace {

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new CTempIniEnvironment);

} // namespace
