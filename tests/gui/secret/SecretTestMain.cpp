// main() of the secret store's tests: GoogleTest inside a QCoreApplication,
// which the test's bus connections need, and one private session bus with
// one secret service for the whole run (see CSecretServiceDaemon); no
// widgets.
#include "CPrivateSessionBus.h"
#include "CSecretServiceDaemon.h"
#include "SecretTestBus.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

CSecretServiceDaemon& TestSecretService() {
    return CSecretServiceDaemon::Shared();
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    if (!TestSecretService().IsReady())
        return 1;
    const int result = RUN_ALL_TESTS();
    // The secret store's client ends the process when its bus goes; the
    // bus goes with the process instead.
    std::fflush(nullptr);
    std::_Exit(result);
}
