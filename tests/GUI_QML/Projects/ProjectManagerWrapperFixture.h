#pragma once

// The project manager's QML wrapper over a temporary projects folder, as the
// program starts it (the manager reads the folder, then the wrapper is made
// and becomes its listener), published as "projectManager" to a QML engine
// that reads and writes its properties and calls its methods; Qt's model
// checker watches its list.
#include "GUI_QML/Projects/ProjectManagerWrapper.h"
#include "ProjectListFixture.h"
#include "QmlContextEngine.h"

#include <QAbstractItemModelTester>
#include <QByteArray>
#include <QMetaMethod>
#include <QMetaObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace projectwrapper
{
// Counts every signal an object's own class declares, by name.
class SignalCounts
{
public:
    explicit SignalCounts(const QObject& object)
    {
        const QMetaObject* meta = object.metaObject();
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() != QMetaMethod::Signal)
                continue;
            const QByteArray signature = QByteArray::number(QSIGNAL_CODE) + method.methodSignature();
            mSpies.emplace_back(method.name().toStdString(), std::make_unique<QSignalSpy>(&object, signature));
        }
    }

    // The signals emitted since the last clear, in declaration order, each
    // followed by "xN" when emitted more than once; "" for none.
    std::string emitted() const
    {
        std::string list;
        for (const auto& [name, spy] : mSpies)
        {
            if (spy->isEmpty())
                continue;
            list += (list.empty() ? "" : " ") + name;
            if (spy->count() > 1)
                list += " x" + std::to_string(spy->count());
        }
        return list;
    }
    // The arguments of the last emission of the signal.
    QList<QVariant> last(const std::string& name) const
    {
        for (const auto& [signal, spy] : mSpies)
            if (signal == name && !spy->isEmpty())
                return spy->last();
        return {};
    }
    void clear()
    {
        for (auto& entry : mSpies)
            entry.second->clear();
    }

private:
    std::vector<std::pair<std::string, std::unique_ptr<QSignalSpy>>> mSpies;
};

class WrapperFolder : public projectlist::ProjectsFolder
{
public:
    // The new-project template beside the projects folder.
    WrapperFolder() { writeProject("../empty_project", projectlist::day(0)); }

    // The manager reads the folder; the wrapper is made and hears it.
    void start()
    {
        manager.loadProjects();
        wrapper = std::make_unique<qml::ProjectManagerWrapper>();
        manager.setListener(wrapper.get());
        tester = std::make_unique<QAbstractItemModelTester>(wrapper->model(),
                                                           QAbstractItemModelTester::FailureReportingMode::Warning);
        qml.publish("projectManager", wrapper.get());
        signalCounts = std::make_unique<SignalCounts>(*wrapper);
    }

    // The QML expression's value in the engine's root context; a QML error
    // fails the test.
    QVariant run(const std::string& expression)
    {
        const QVariant value = qml.evaluate(QString::fromStdString(expression));
        EXPECT_EQ(qml.error, "") << expression;
        return value;
    }
    std::string text(const std::string& expression) { return run(expression).toString().toStdString(); }

    std::vector<std::string> layout() const { return projectlist::layoutOf(*wrapper->model()); }
    std::string emitted() const { return signalCounts->emitted(); }

    projectlist::ModelCheckerReports reports;
    std::unique_ptr<qml::ProjectManagerWrapper> wrapper;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<SignalCounts> signalCounts;
    // Gone first: nothing of QML reads the wrapper after it.
    qmltest::QmlContextEngine qml;
};
} // namespace projectwrapper
