#pragma once

#include "CScopedIniPath.h"
#include "CTempDir.h"

#include <gtest/gtest.h>

#include <memory>

// Points the settings store at a throw-away file for a whole test program, so
// that no test reads or writes a real settings file. Register it once per
// program: ::testing::AddGlobalTestEnvironment(new CTempIniEnvironment).
class CTempIniEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        m_dir = std::make_unique<CTempDir>();
        m_path = std::make_unique<CScopedIniPath>(m_dir->File("tolvar2.ini"));
    }
    void TearDown() override {
        m_path.reset();
        m_dir.reset();
    }

private:
    std::unique_ptr<CTempDir> m_dir;
    std::unique_ptr<CScopedIniPath> m_path;
};
