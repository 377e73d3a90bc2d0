// The developer tools' QML face: defaults before the engine exists, the
// change signals as QML sees them, the preview rotation switch and the QML
// type itself.
#include "Core/Camera/CameraManager.h"
#include "Core/Developer/DeveloperModule.h"
#include "Core/Lighting/DayTimeManager.h"
#include "EntityTestSupport.h"
#include "GUI_QML/Services/DeveloperModuleWrapper.h"
#include "LogCapture.h"
#include "RecordingGL.h"

#include <QCoreApplication>
#include <QDir>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace developerwrappertest
{
// The QML engine needs a Qt application; one is made for the program.
void ensureQtApplication()
{
    // Qt keeps references to argc and argv for as long as the application lives, so they are
    // static. The application is never deleted, and a later call finds it and makes no second one.
    static int argc = 1;
    static char name[] = "DeveloperModuleWrapperTest";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// The list must name exactly the properties the wrapper declares itself: the first test compares
// the counts, and the QML test reads each name from an expression.
const std::vector<const char*> kProperties = {
    "capturingModeInMainView", "lightScattering", "normalMaps",      "shadow",         "phongLighting",
    "SSAO",                    "cameraUnlocked",  "debugTouchZone",  "debugFocus",     "debugItem",
    "reorderInBrowsers",       "videoRecording",  "drawCallsDivisor", "nbDrawCalls",   "deactivateObjectsConstraints"};

// One spy per notify signal of the wrapper's own properties.
std::vector<std::unique_ptr<QSignalSpy>> spyOnEveryProperty(qml::DeveloperModuleWrapper& wrapper)
{
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    const QMetaObject* meta = wrapper.metaObject();
    // Starting at propertyOffset leaves out what QObject declares, such as objectName.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
    {
        // The "2" is the mark Qt's SIGNAL macro puts before a signature; the text constructor of
        // QSignalSpy expects it.
        const QByteArray signal = "2" + meta->property(i).notifySignal().methodSignature();
        // A QSignalSpy can be neither copied nor moved, hence the pointers.
        spies.push_back(std::make_unique<QSignalSpy>(&wrapper, signal.constData()));
    }
    return spies;
}

int emissions(const std::vector<std::unique_ptr<QSignalSpy>>& spies)
{
    int total = 0;
    for (const std::unique_ptr<QSignalSpy>& spy : spies)
        total += spy->count();
    return total;
}
} // namespace developerwrappertest

// Before the engine set-up (no module, no managers) every property reads a
// default, no write or method changes anything, and nothing is emitted.
TEST(DeveloperModuleWrapper, DefaultsWithoutTheModule)
{
    // The defaults below hold only while no module lives. The other tests keep theirs on the
    // stack, so none outlasts its test.
    ASSERT_FALSE(core::DeveloperModule::exists());
    qml::DeveloperModuleWrapper wrapper;
    EXPECT_EQ(qml::DeveloperModuleWrapper::instance(), &wrapper);
    const QMetaObject* meta = wrapper.metaObject();
    // A property added to the wrapper fails here until kProperties names it too, so none escapes
    // the loop below.
    ASSERT_EQ(meta->propertyCount() - meta->propertyOffset(), int(developerwrappertest::kProperties.size()));
    const auto spies = developerwrappertest::spyOnEveryProperty(wrapper);

    for (const char* name : developerwrappertest::kProperties)
    {
        SCOPED_TRACE(name);
        const QVariant value = wrapper.property(name);
        // An unknown name reads as an invalid QVariant, which also converts to 0 and false.
        // Without this check a misspelt name would pass the next two.
        ASSERT_TRUE(value.isValid());
        EXPECT_EQ(value.toDouble(), 0.0);
        EXPECT_FALSE(value.toBool());
        // Each value written differs from the default, so a write that was kept would show in the
        // next read. The std::string makes the comparison one of text, not of addresses.
        wrapper.setProperty(name, name == std::string("drawCallsDivisor") ? QVariant(2.5) : QVariant(true));
        EXPECT_EQ(wrapper.property(name).toDouble(), 0.0);
    }
    EXPECT_FALSE(wrapper.isDeveloperModeActive());
    wrapper.dropAllObjects();
    wrapper.startProfiling();
    wrapper.stopProfiling();
    wrapper.dumpBenchmarkRecords();
    wrapper.dumpBenchmarkRecordsSortByTime();
    wrapper.setBenchmarkAutoDumpTimeInterval(100);
    wrapper.dumpArchitecture();
    wrapper.dumpGeogebra();
    wrapper.dumpGeogebraAtStoreyIndex();
    wrapper.dumpGeogebraAnimation();
    wrapper.exportAll();
    wrapper.finishExport();
    wrapper.thickenWalls();
    wrapper.togglePreviewRotation();
    // The spies were set before the first write, so this zero covers the property writes as well
    // as the method calls.
    EXPECT_EQ(developerwrappertest::emissions(spies), 0);
}

// The change signals as QML sees them.
TEST(DeveloperModuleWrapper, SignalsFollowTheWrites)
{
    testing_support::LogCapture log;
    // Declared before the wrapper, the module is also destroyed after it.
    core::DeveloperModule module;
    qml::DeveloperModuleWrapper wrapper;

    QSignalSpy unlocked(&wrapper, &qml::DeveloperModuleWrapper::cameraUnlockedChanged);
    wrapper.setProperty("cameraUnlocked", true);
    wrapper.setProperty("cameraUnlocked", true);
    // The second write repeats the value and still emits: this setter does not compare with the
    // current state.
    ASSERT_EQ(unlocked.count(), 2);
    EXPECT_TRUE(unlocked.at(1).at(0).toBool());
    EXPECT_TRUE(module.isCameraUnlocked());

    // The divisor is never kept: each write of another value emits it.
    QSignalSpy divisor(&wrapper, &qml::DeveloperModuleWrapper::drawCallsDivisorChanged);
    wrapper.setProperty("drawCallsDivisor", 2.5);
    wrapper.setProperty("drawCallsDivisor", 2.5);
    EXPECT_EQ(wrapper.property("drawCallsDivisor").toDouble(), 0.0);
    // The property still reads 0.0, so this write brings no change and no signal: two writes of
    // 2.5 gave two emissions, and the count stays at 2.
    wrapper.setProperty("drawCallsDivisor", 0.0);
    ASSERT_EQ(divisor.count(), 2);
    EXPECT_EQ(divisor.at(0).at(0).toDouble(), 2.5);
    EXPECT_EQ(divisor.at(1).at(0).toDouble(), 2.5);

    QSignalSpy reorder(&wrapper, &qml::DeveloperModuleWrapper::reorderInBrowsersChanged);
    wrapper.setProperty("reorderInBrowsers", true);
    wrapper.setProperty("reorderInBrowsers", true);
    EXPECT_EQ(reorder.count(), 2);
    EXPECT_TRUE(wrapper.property("reorderInBrowsers").toBool());

    QSignalSpy constraints(&wrapper, &qml::DeveloperModuleWrapper::deactivateObjectsConstraintsChanged);
    wrapper.setProperty("deactivateObjectsConstraints", true);
    // This property is the odd one out: the write is kept, as the next line reads, but its signal
    // stays silent.
    EXPECT_EQ(constraints.count(), 0);
    EXPECT_TRUE(wrapper.property("deactivateObjectsConstraints").toBool());

    // Recording follows the two methods only.
    QSignalSpy recording(&wrapper, &qml::DeveloperModuleWrapper::videoRecordingChanged);
    wrapper.setProperty("videoRecording", true);
    EXPECT_FALSE(wrapper.property("videoRecording").toBool());
    EXPECT_EQ(recording.count(), 0);
    wrapper.startRecordVideo();
    EXPECT_TRUE(wrapper.property("videoRecording").toBool());
    wrapper.stopRecordVideo();
    EXPECT_FALSE(wrapper.property("videoRecording").toBool());
    // One emission for the start and one for the stop; the write before them added none.
    EXPECT_EQ(recording.count(), 2);

    wrapper.onObjExportFinished();
    EXPECT_EQ(log.count(eLogLevelInfo, "OBJ Export Finished"), 1);
}

// Switching a post effect emits twice: the effect's resulting state as the
// day-time manager reports it, then the value asked for.
TEST(DeveloperModuleWrapper, PostEffectSwitchEmitsTwice)
{
    rendertest::RecordingGL gl;
    entitytest::ApplicationWithSceneManager app;
    core::DayTimeManager sun;
    // The application holds a bare pointer to sun, which is declared after app and so destroyed
    // before it. The pointer is therefore taken back at the end of the test.
    app.application.setDayTimeManager(&sun);
    core::DeveloperModule module;
    qml::DeveloperModuleWrapper wrapper;

    QSignalSpy scattering(&wrapper, &qml::DeveloperModuleWrapper::lightScatteringChanged);
    wrapper.setProperty("lightScattering", true);
    ASSERT_EQ(scattering.count(), 2);
    // The first emission is compared with the manager and not with true, because the manager
    // decides whether the effect really goes on. The property reads that same state, while the
    // second emission repeats the request.
    EXPECT_EQ(scattering.at(0).at(0).toBool(), sun.isLightScatteringEnabled());
    EXPECT_TRUE(scattering.at(1).at(0).toBool());
    EXPECT_EQ(wrapper.property("lightScattering").toBool(), sun.isLightScatteringEnabled());

    QSignalSpy ssao(&wrapper, &qml::DeveloperModuleWrapper::SSAOChanged);
    wrapper.setProperty("SSAO", false);
    ASSERT_EQ(ssao.count(), 2);
    // Switching off, the resulting state and the value asked for agree, so both emissions carry
    // false.
    EXPECT_FALSE(ssao.at(0).at(0).toBool());
    EXPECT_FALSE(ssao.at(1).at(0).toBool());
    app.application.setDayTimeManager(nullptr);
}

// The module notifies nobody once the wrapper is gone.
TEST(DeveloperModuleWrapper, NoWrapperNoNotification)
{
    core::DeveloperModule module;
    {
        // The inner block ends the wrapper's life while the module goes on.
        qml::DeveloperModuleWrapper wrapper;
    }
    // The wrapper's end clears the instance pointer, so the setters below run with no wrapper to
    // tell; the module must still keep the value.
    EXPECT_EQ(qml::DeveloperModuleWrapper::instance(), nullptr);
    module.setCameraUnlocked(true);
    module.setNormalMaps(true);
    EXPECT_TRUE(module.isCameraUnlocked());
}

// The print preview's idle rotation is stopped and restored.
TEST(DeveloperModuleWrapper, PreviewRotationToggles)
{
    testing_support::LogCapture log;
    // No module is made here: the switch needs only the camera manager.
    core::CameraManager cameras;
    qml::DeveloperModuleWrapper wrapper;
    ASSERT_EQ(cameras.previewRotationDelay(), 3000u);
    wrapper.togglePreviewRotation();
    // The rotation is not cancelled; its delay becomes so long that it does not run out in
    // practice. The second call puts 3000 back.
    EXPECT_EQ(cameras.previewRotationDelay(), 100000000000000000ull);
    wrapper.togglePreviewRotation();
    EXPECT_EQ(cameras.previewRotationDelay(), 3000u);
}

// The QML type "DeveloperModule" 1.0 loads and reads its fifteen properties.
TEST(DeveloperModuleWrapper, QmlTypeLoadsAndReadsItsProperties)
{
    developerwrappertest::ensureQtApplication();
    // The type must be registered before the component resolves its import.
    qml::DeveloperModuleWrapper::registerQmlType();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    QByteArray names;
    // The names are joined with commas into the body of a QML array, where each bare name reads
    // the property of the root object.
    for (const char* name : developerwrappertest::kProperties)
        names += QByteArray(names.isEmpty() ? "" : ", ") + name;
    component.setData("import DeveloperModule 1.0\nDeveloperModule { property var values: [" + names + "] }",
                      QUrl::fromLocalFile(QDir::temp().filePath("DeveloperTools.qml")));
    // The import may be resolved after the data is set.
    while (component.isLoading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    // The caller owns what create returns. Declared after the engine, the object is destroyed
    // before it.
    std::unique_ptr<QObject> object(component.create());
    ASSERT_NE(object, nullptr) << component.errorString().toStdString();
    EXPECT_NE(qobject_cast<qml::DeveloperModuleWrapper*>(object.get()), nullptr);
    const QVariantList values = object->property("values").toList();
    // A name the type lacks would stop the array expression with an error, and the list would come
    // back empty.
    ASSERT_EQ(values.size(), int(developerwrappertest::kProperties.size()));
    // With no module alive, each property gives its default; the numeric ones read 0, which
    // converts to false as well.
    for (const QVariant& value : values)
        EXPECT_FALSE(value.toBool());
}
