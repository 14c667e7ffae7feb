#include "CTempIniEnvironment.h"

#include <gtest/gtest.h>

namespace {
// No test of this program may reach a real settings file; the fixtures that
// read settings point the store at a file of their own on top of this.
[[maybe_unused]] ::testing::Environment* const g_iniEnvironment =
    ::testing::AddGlobalTestEnvironment(new CTempIniEnvironment);
} // namespace
