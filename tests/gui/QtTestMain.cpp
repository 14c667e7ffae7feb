// main() of the widget tests: GoogleTest inside a QApplication, on the
// offscreen platform unless the environment chooses another.
#include <QApplication>
#include <QByteArray>

#include "WebEngineEnvironment.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    PrepareWebEngineEnvironment();
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
