#include "CTempIniEnvironment.h"

#include <gtest/gtest.h>

namespace {
// The dialog reads and writes settings; no test of this program may reach a
// real settings file.
[[maybe_unused]] ::testing::Environment* const g_iniEnvironment =
    ::testing::AddGlobalTestEnvironment(new CTempIniEnvironment);
} // namespace
