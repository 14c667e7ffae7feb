// Every test in this program runs with the settings pointed at a throw-away
// file, so a test that forgets its own fixture still never reaches the real
// settings file beside the test executable.

#include "CScopedIniPath.h"
#include "CTempDir.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class CSettingsTestEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        m_folder = std::make_unique<CTempDir>();
        m_path = std::make_unique<CScopedIniPath>(m_folder->File("unused.ini"));
    }
    void TearDown() override {
        m_path.reset();
        m_folder.reset();
    }

private:
    std::unique_ptr<CTempDir> m_folder;
    std::unique_ptr<CScopedIniPath> m_path;
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new CSettingsTestEnvironment);

} // namespace
