/*
 * Runs PrepareWebEngineEnvironment with both Qt WebEngine variables unset and then with both set,
 * and compares what the environment holds afterwards.
 */
#include "WebEngineEnvironment.h"

#include "CTempDir.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {
TEST(WebEngineEnvironmentTest, UnsetVariablesGetTheEngineSettingsAndChosenOnesStay) {
    struct Row {
        const char* name;
        const char* sandboxBefore; // null: unset
        const char* flagsBefore;
        QByteArray sandboxAfter; // empty: unset
        QByteArray flagsAfter;
    };
    // The sandbox value expected from an unset start depends on who runs the test: "1" when the
    // effective user is root, otherwise an empty array, which is also what qgetenv returns for an
    // unset variable.
    const QByteArray sandboxWhenUnset = geteuid() == 0 ? QByteArrayLiteral("1") : QByteArray();
    const Row rows[] = {
        {"both unset", nullptr, nullptr, sandboxWhenUnset, "--disable-gpu"},
        {"both chosen by the user", "0", "--enable-gpu-rasterization", "0",
         "--enable-gpu-rasterization"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CScopedEnv sandbox("QTWEBENGINE_DISABLE_SANDBOX", row.sandboxBefore);
        const CScopedEnv flags("QTWEBENGINE_CHROMIUM_FLAGS", row.flagsBefore);

        PrepareWebEngineEnvironment();

        EXPECT_EQ(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), row.sandboxAfter);
        EXPECT_EQ(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), row.flagsAfter);
    }
}
} // namespace
