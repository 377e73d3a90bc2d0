// The contextual menu's QML face: what QML reads before the first frame, the
// signal of every menu notification, the colour conversions, the writes that
// reach the menu, and a menu that goes before its face.
#include "Core/Scene/ContextualMenuInterface.h"
#include "Core/Scene/ContextualMenuInterfaceListener.h"
#include "GUI_QML/Plan/ContextualMenuInterfaceWrapper.h"
#include "LogCapture.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace contextualmenuwrappertest
{
using Menu = core::ContextualMenuInterface;
using Listener = core::ContextualMenuInterfaceListener;
using Wrapper = qml::ContextualMenuInterfaceWrapper;

// The QML engine needs a Qt application; one is made for the program.
void ensureQtApplicationForMenu()
{
    static int argc = 1;
    static char name[] = "ContextualMenuWrapperTest";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// Every property of the face, read by QML into a plain object.
QString readingComponent(const Wrapper& wrapper)
{
    QString text = "import QtQml 2.15\nQtObject {\n";
    const QMetaObject* meta = wrapper.metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
    {
        const QString name = QString::fromLatin1(meta->property(i).name());
        text += "    property var " + name + ": menu." + name + "\n";
    }
    return text + "}\n";
}

// The answer of the QML object's count function for the key.
int qmlCount(QObject& object, const char* key)
{
    QVariant answer;
    QMetaObject::invokeMethod(&object, "count", Q_RETURN_ARG(QVariant, answer), Q_ARG(QVariant, QString(key)));
    return answer.toInt();
}

// The listener operations, each under the signal's name.
struct NamedOperation
{
    const char* name;
    void (Listener::*operation)(Menu*);
};

#define CONTEXTUAL_MENU_WRAPPER_OPERATION(name) {#name, &Listener::name}
const std::vector<NamedOperation> kOperations = {
    CONTEXTUAL_MENU_WRAPPER_OPERATION(hasSelectionChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(selectionDebugTextChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(isResetDimensionsAvailableChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(isResetMaterialsAvailableChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(isScalingAvailableChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(isScalingChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(isWallDimensionAvailableChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(isChangingWallDimensionChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(isMirroringAvailableChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(isMirroredChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(isVisibleAvailableChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(isVisibleChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(isChangingWallThicknessAvailableChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(isChangingWallThicknessChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(wallThicknessChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(isChangingWallHeightAvailableChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(isChangingWallHeightChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(wallHeightChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(maximumWallHeightChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(isChangingObjectAltitudeAvailableChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(isChangingObjectAltitudeChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(objectAltitudeChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(maximumObjectAltitudeChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(isRenameAvailableChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(isChangingNameChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(nameChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(isChangingCommentTextAvailableChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(isChangingCommentTextChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(commentTextChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(commentScreenPositionChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(gripScreenPointsChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(isChangingCommentColorAvailableChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(isChangingCommentColorChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(commentColorChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(isCeilingVisibleAvailableChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(isCeilingVisibleChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(isAddControlPointAvailableChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(isAddControlPointEnabledChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(isChangingOpacityAvailableChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(isChangingOpacityChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(opacityChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(isCopyObjectAvailableChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(copyObjectReadyChanged),
    CONTEXTUAL_MENU_WRAPPER_OPERATION(copyOpeningReadyChanged),
};
#undef CONTEXTUAL_MENU_WRAPPER_OPERATION

// One spy per signal of the face, by signature.
struct SignalSpies
{
    explicit SignalSpies(Wrapper& wrapper)
    {
        const QMetaObject* meta = wrapper.metaObject();
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() != QMetaMethod::Signal)
                continue;
            signatures.push_back(method.methodSignature().toStdString());
            spies.push_back(std::make_unique<QSignalSpy>(&wrapper, method));
        }
    }
    // The emissions of each signal, "name()=count" for those emitted.
    std::string emitted() const
    {
        std::string text;
        for (size_t i = 0; i < spies.size(); ++i)
            if (spies[i]->count() > 0)
                text += signatures[i] + "=" + std::to_string(spies[i]->count()) + " ";
        return text;
    }
    void clear()
    {
        for (const std::unique_ptr<QSignalSpy>& spy : spies)
            spy->clear();
    }

    std::vector<std::string> signatures;
    std::vector<std::unique_ptr<QSignalSpy>> spies;
};


// Before the first frame nothing was evaluated: QML reads the fixed values,
// which offer what the empty scene offers, and reading evaluates nothing.
TEST(ContextualMenuWrapper, QmlReadsTheFixedValuesBeforeTheFirstFrame)
{
    ensureQtApplicationForMenu();
    Menu menu;
    Wrapper wrapper;
    const QMetaObject* meta = wrapper.metaObject();
    EXPECT_EQ(meta->propertyCount() - meta->propertyOffset(), 45);
    int signalCount = 0;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        signalCount += meta->method(i).methodType() == QMetaMethod::Signal ? 1 : 0;
    EXPECT_EQ(signalCount, 46);

    QQmlEngine engine;
    engine.rootContext()->setContextProperty("menu", &wrapper);
    QQmlComponent component(&engine);
    component.setData(readingComponent(wrapper).toUtf8(), QUrl());
    std::unique_ptr<QObject> read(component.create());
    ASSERT_TRUE(read) << component.errorString().toStdString();

    const std::vector<std::string> trueOnes = {"isVisible",
                                               "isCeilingVisible",
                                               "isCeilingVisibleAvailable",
                                               "isAddControlPointAvailable",
                                               "isAddControlPointEnabled",
                                               "isChangingOpacityAvailable",
                                               "isCopyObjectAvailable"};
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
    {
        const std::string name = meta->property(i).name();
        SCOPED_TRACE(name);
        const QVariant value = read->property(name.c_str());
        ASSERT_TRUE(value.isValid());
        if (name == "maximumObjectAltitude")
            EXPECT_FLOAT_EQ(value.toFloat(), 2.7f);
        else if (name == "commentColor")
            EXPECT_EQ(value.value<QColor>(), QColor(255, 255, 255, 255));
        else if (name == "commentScreenPosition")
            EXPECT_EQ(value.toPointF(), QPointF(0.0, 0.0));
        else if (name == "gripScreenPoints")
            EXPECT_TRUE(value.toList().isEmpty());
        else if (std::find(trueOnes.begin(), trueOnes.end(), name) != trueOnes.end())
            EXPECT_EQ(value, QVariant(true));
        else if (value.type() == QVariant::String)
            EXPECT_EQ(value.toString(), QString());
        else
            EXPECT_EQ(value.toDouble(), 0.0) << value.typeName();
    }
    // QML's reads left the menu's properties unevaluated.
    EXPECT_EQ(menu.storedIsVisible2(), nullptr);
    EXPECT_EQ(menu.storedMaximumObjectAltitude(), nullptr);
    EXPECT_EQ(menu.storedCommentColor(), nullptr);

    // The first frame's update evaluates them: the face then shows what the
    // menu stored, the values of an empty selection.
    menu.update();
    ASSERT_NE(menu.storedIsVisible2(), nullptr);
    EXPECT_EQ(wrapper.isVisible(), *menu.storedIsVisible2());
    EXPECT_FLOAT_EQ(wrapper.maximumObjectAltitude(), menu.maximumObjectAltitude());
    EXPECT_EQ(wrapper.isCopyObjectAvailable(), menu.isCopyObjectAvailable());
}

// Each notification of the menu comes out as the one signal of its name.
TEST(ContextualMenuWrapper, EachListenerOperationEmitsItsSignalOnce)
{
    ensureQtApplicationForMenu();
    Menu menu;
    Wrapper wrapper;
    ASSERT_TRUE(menu.hasListener(&wrapper));
    ASSERT_EQ(kOperations.size(), 44u);
    SignalSpies spies(wrapper);
    Listener& listener = wrapper;
    for (const NamedOperation& operation : kOperations)
    {
        SCOPED_TRACE(operation.name);
        spies.clear();
        (listener.*operation.operation)(&menu);
        EXPECT_EQ(spies.emitted(), std::string(operation.name) + "()=1 ");
    }

    // The menu's own first update reaches QML through the same signals.
    spies.clear();
    menu.update();
    EXPECT_NE(spies.emitted().find("isVisibleAvailableChanged()=1"), std::string::npos) << spies.emitted();
}

TEST(ContextualMenuWrapper, ColoursAreTruncatedToBytesAndComeBackOverTwoHundredFiftyFive)
{
    struct Case
    {
        math::Vector4<float> menuColour;
        QColor qmlColour;
    };
    const Case cases[] = {
        {{0.999f, 0.0f, 0.5f, 1.0f}, QColor(254, 0, 127, 255)},
        {{1.0f, 1.0f, 1.0f, 1.0f}, QColor(255, 255, 255, 255)},
        {{0.0f, 0.25f, 0.75f, 0.5f}, QColor(0, 63, 191, 127)},
        // Outside 0..1 the channel is clamped instead of making an invalid colour.
        {{1.5f, -0.5f, 0.0f, 1.0f}, QColor(255, 0, 0, 255)},
    };
    for (const Case& c : cases)
    {
        const QColor converted = Wrapper::toQColor(c.menuColour);
        EXPECT_TRUE(converted.isValid());
        EXPECT_EQ(converted, c.qmlColour) << converted.name(QColor::HexArgb).toStdString();
    }
    const math::Vector4<float> back = Wrapper::fromQColor(QColor(128, 0, 255, 51));
    EXPECT_NEAR(back.x, 0.50196f, 1e-5f);
    EXPECT_EQ(back.y, 0.0f);
    EXPECT_EQ(back.z, 1.0f);
    EXPECT_NEAR(back.w, 0.2f, 1e-6f);
}

// The editor switches written from QML reach the menu, whose notification
// comes back as the property's signal; with nothing selected two of them stay
// closed.
TEST(ContextualMenuWrapper, EditorSwitchWritesReachTheMenu)
{
    ensureQtApplicationForMenu();
    Menu menu;
    Wrapper wrapper;
    struct Case
    {
        const char* property;
        bool (Menu::*read)() const;
        bool opensWithoutSelection;
    };
    const Case cases[] = {
        {"isChangingWallHeight", &Menu::isChangingWallHeight, true},
        {"isChangingObjectAltitude", &Menu::isChangingObjectAltitude, true},
        {"isChangingName", &Menu::isChangingName, true},
        {"isChangingCommentText", &Menu::isChangingCommentText, true},
        {"isChangingCommentColor", &Menu::isChangingCommentColor, true},
        {"isChangingWallThickness", &Menu::isChangingWallThickness, false},
        {"isChangingOpacity", &Menu::isChangingOpacity, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.property);
        const QMetaObject* meta = wrapper.metaObject();
        const QMetaProperty property = meta->property(meta->indexOfProperty(c.property));
        QSignalSpy notified(&wrapper, property.notifySignal());
        ASSERT_TRUE(wrapper.setProperty(c.property, true));
        EXPECT_EQ((menu.*c.read)(), c.opensWithoutSelection);
        EXPECT_EQ(wrapper.property(c.property).toBool(), c.opensWithoutSelection);
        EXPECT_GE(notified.count(), 1);
        wrapper.setProperty(c.property, false);
        EXPECT_FALSE((menu.*c.read)());
    }
}

// Both wall height properties show one value, so a write to either tells
// the bindings on both; the value the write asked for is what the menu made
// of it, read back through either.
TEST(ContextualMenuWrapper, WallHeightWritesNotifyBothHeightProperties)
{
    ensureQtApplicationForMenu();
    testing_support::LogCapture log;
    Menu menu;
    Wrapper wrapper;
    QQmlEngine engine;
    engine.rootContext()->setContextProperty("menu", &wrapper);
    QQmlComponent component(&engine);
    // Counts the evaluations of a binding on each property.
    component.setData("import QtQml 2.15\nQtObject {\n"
                      "    property var reads: ({snapped: 0, notSnapped: 0})\n"
                      "    function seen(key, value) { reads[key] += 1; return value }\n"
                      "    function count(key) { return reads[key] }\n"
                      "    property real snapped: seen('snapped', menu.wallHeight)\n"
                      "    property real notSnapped: seen('notSnapped', menu.wallHeightNotSnapped)\n"
                      "}\n",
                      QUrl());
    std::unique_ptr<QObject> read(component.create());
    ASSERT_TRUE(read) << component.errorString().toStdString();
    for (const char* written : {"wallHeight", "wallHeightNotSnapped"})
    {
        SCOPED_TRACE(written);
        const int snappedBefore = qmlCount(*read, "snapped");
        const int notSnappedBefore = qmlCount(*read, "notSnapped");
        QSignalSpy height(&wrapper, SIGNAL(wallHeightChanged()));
        QSignalSpy notSnapped(&wrapper, SIGNAL(wallHeightNotSnappedChanged()));
        wrapper.setProperty(written, 2.5);
        EXPECT_EQ(height.count(), 1);
        EXPECT_EQ(notSnapped.count(), 1);
        EXPECT_EQ(qmlCount(*read, "snapped"), snappedBefore + 1);
        EXPECT_EQ(qmlCount(*read, "notSnapped"), notSnappedBefore + 1);
        EXPECT_EQ(wrapper.wallHeightNotSnapped(), wrapper.wallHeight());
    }
}

// The menu destroyed first (the engine's shutdown before the window's):
// the face then reads its fixed values, ignores writes and methods with an
// error line, and its destruction touches nothing of the dead menu.
TEST(ContextualMenuWrapper, MenuDestroyedBeforeTheFaceIsHarmless)
{
    ensureQtApplicationForMenu();
    testing_support::LogCapture log;
    auto menu = std::make_unique<Menu>();
    auto wrapper = std::make_unique<Wrapper>();
    QQmlEngine engine;
    engine.rootContext()->setContextProperty("menu", wrapper.get());
    QQmlComponent component(&engine);
    component.setData(readingComponent(*wrapper).toUtf8(), QUrl());
    std::unique_ptr<QObject> read(component.create());
    ASSERT_TRUE(read) << component.errorString().toStdString();
    menu->update();

    menu.reset();
    ASSERT_EQ(Menu::instance(), nullptr);
    SignalSpies spies(*wrapper);
    const QMetaObject* meta = wrapper->metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
    {
        const QMetaProperty property = meta->property(i);
        SCOPED_TRACE(property.name());
        // QML's bindings read again, as they do during teardown.
        QMetaObject::invokeMethod(wrapper.get(), property.notifySignal().name().constData());
        EXPECT_TRUE(read->property(property.name()).isValid());
        if (property.isWritable())
        {
            EXPECT_TRUE(property.write(wrapper.get(), property.read(wrapper.get())));
        }
    }
    EXPECT_EQ(read->property("isVisible"), QVariant(true));
    EXPECT_EQ(read->property("hasSelection").toInt(), 0);
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
    {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Method || method.parameterCount() != 0)
            continue;
        SCOPED_TRACE(method.name().toStdString());
        if (method.returnType() == QMetaType::Bool)
        {
            bool answer = true;
            EXPECT_TRUE(method.invoke(wrapper.get(), Q_RETURN_ARG(bool, answer)));
            EXPECT_FALSE(answer);
        }
        else if (method.returnType() == QMetaType::QString)
        {
            QString answer = "x";
            EXPECT_TRUE(method.invoke(wrapper.get(), Q_RETURN_ARG(QString, answer)));
            EXPECT_EQ(answer, QString());
        }
        else
        {
            EXPECT_TRUE(method.invoke(wrapper.get()));
        }
    }
    EXPECT_GT(log.count(eLogLevelError, "no contextual menu"), 0);

    // Without any menu the face goes quietly; a later menu never knew
    // another face, which leaves that menu's listeners alone.
    read.reset();
    wrapper.reset();
    auto orphan = std::make_unique<Wrapper>();
    Menu later;
    Wrapper follower;
    orphan.reset();
    EXPECT_TRUE(later.hasListener(&follower));
}

// QML makes its own instances of the registered type; each one follows the
// menu and leaves it on destruction.
TEST(ContextualMenuWrapper, QmlTypeInstancesFollowTheMenu)
{
    ensureQtApplicationForMenu();
    Menu menu;
    Wrapper::registerQmlType();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import ContextualMenuInterface 1.0\nContextualMenuInterface {}\n", QUrl());
    std::unique_ptr<QObject> created(component.create());
    ASSERT_TRUE(created) << component.errorString().toStdString();
    auto* wrapper = qobject_cast<Wrapper*>(created.get());
    ASSERT_NE(wrapper, nullptr);
    EXPECT_TRUE(menu.hasListener(wrapper));
    QSignalSpy selection(wrapper, SIGNAL(hasSelectionChanged()));
    static_cast<Listener*>(wrapper)->hasSelectionChanged(&menu);
    EXPECT_EQ(selection.count(), 1);
    created.reset();
    EXPECT_FALSE(menu.hasListener(wrapper));
}
} // namespace contextualmenuwrappertest
