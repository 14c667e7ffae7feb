// The secret service of the whole test program, up before any test reaches
// the session bus (see CSecretServiceDaemon::Shared).
#include "CSecretServiceDaemon.h"

#include <gtest/gtest.h>

namespace {
class CSecretServiceEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(CSecretServiceDaemon::Shared().IsReady()); }
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new CSecretServiceEnvironment);
} // namespace
