#pragma once

#include <QtGlobal>
#include <QString>

#include <gtest/gtest.h>

#include <string_view>

// Turns every complaint of Qt's model tester into a test failure for as long
// as it lives.
class CModelTesterFailures final {
public:
    CModelTesterFailures() { m_previous = qInstallMessageHandler(&CModelTesterFailures::Handle); }
    ~CModelTesterFailures() { qInstallMessageHandler(m_previous); }
    CModelTesterFailures(const CModelTesterFailures&) = delete;
    CModelTesterFailures& operator=(const CModelTesterFailures&) = delete;

private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (type != QtDebugMsg && type != QtInfoMsg && context.category &&
            std::string_view(context.category) == "qt.modeltest")
            ADD_FAILURE() << message.toStdString();
    }
    QtMessageHandler m_previous = nullptr;
};
