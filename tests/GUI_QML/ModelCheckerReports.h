/*
 * Takes over Qt's message handler while an instance lives and keeps the messages of the
 * "qt.modeltest" category in a shared list, which the destructor turns into test failures. Other
 * messages go on to the handler found before.
 */
#pragma once

#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qmltest
{
// Collects what Qt's model checker reports; any report is a failure of the
// test that owns the collector.
class ModelCheckerReports
{
public:
    ModelCheckerReports() { sPrevious = qInstallMessageHandler(&ModelCheckerReports::collect); }
    ~ModelCheckerReports()
    {
        qInstallMessageHandler(sPrevious);
        for (const std::string& report : reports())
            ADD_FAILURE() << "model checker: " << report;
        reports().clear();
    }
    static std::vector<std::string>& reports()
    {
        static std::vector<std::string> sReports;
        return sReports;
    }

private:
    static void collect(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (context.category && std::string(context.category) == "qt.modeltest")
            reports().push_back(message.toStdString());
        else if (sPrevious)
            sPrevious(type, context, message);
    }
    // The static handler has no object to ask, so only one collector may live at a time: a second
    // would store collect here and forward to itself endlessly.
    static inline QtMessageHandler sPrevious = nullptr;
};
} // namespace qmltest
