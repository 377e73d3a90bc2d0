#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QString>
#include <QVariant>

#include <string>

namespace qmltest
{
// The QML engine needs a Qt application; one is made for the program.
inline void ensureQtApplication()
{
    static int argc = 1;
    static char name[] = "GUI_QMLTests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// A QML engine whose root context publishes the objects a test gives it, and
// runs QML expressions in that context, as the user interface does.
class QmlContextEngine
{
public:
    void publish(const char* name, QObject* object)
    {
        engine.rootContext()->setContextProperty(QString::fromLatin1(name), object);
    }

    // The expression's value; error holds the QML error's text, empty when
    // the expression ran without one.
    QVariant evaluate(const QString& expression)
    {
        QQmlExpression run(engine.rootContext(), nullptr, expression);
        const QVariant value = run.evaluate();
        error = run.hasError() ? run.error().toString().toStdString() : std::string();
        return value;
    }

private:
    // Before the engine, which needs the application.
    bool mApplicationMade = (ensureQtApplication(), true);

public:
    QQmlEngine engine;
    std::string error;
};
} // namespace qmltest
