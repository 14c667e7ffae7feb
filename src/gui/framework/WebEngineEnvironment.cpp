#include "WebEngineEnvironment.h"

#include <QByteArray>
#include <QCoreApplication>

#include <unistd.h>

namespace {
void SetUnlessSet(const char* name, const QByteArray& value) {
    if (!qEnvironmentVariableIsSet(name))
        qputenv(name, value);
}
} // namespace

void PrepareWebEngineEnvironment() {
    if (geteuid() == 0)
        SetUnlessSet("QTWEBENGINE_DISABLE_SANDBOX", QByteArrayLiteral("1"));
    // Software drawing costs little for the pages shown here and removes the
    // whole class of GPU process crashes on machines with broken drivers or
    // none at all (the offscreen platform of the tests among them).
    SetUnlessSet("QTWEBENGINE_CHROMIUM_FLAGS", QByteArrayLiteral("--disable-gpu"));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}
