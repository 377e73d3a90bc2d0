// The QML types the program registers when it initialises: the whole table
// in its order, every module and element loaded by the program's own QML
// engine, and the enumerations QML compares the native values with.
#include "GUI_QML/Application/ApplicationWrapper.h"
#include "GUI_QML/Catalogue/BrowserStateEnumWrapper.h"
#include "GUI_QML/Plan/EditionModeStateWrapper.h"
#include "GUI_QML/Plan/PerspectiveCameraStateWrapper.h"
#include "GUI_QML/Plan/ToolStateEnumWrapper.h"
#include "GUI_QML/Services/AdMobIdWrapper.h"
#include "GUI_QML/Services/DeviceTypeWrapper.h"
#include "GUI_QML/Services/InputTypeWrapper.h"
#include "GUI_QML/Services/LocalizerSuffixWrapper.h"
#include "GUI_QML/Services/PermissionRequestWrapper.h"
#include "GUI_QML/Services/SimulatedDeviceTypeWrapper.h"
#include "GUI_QML/Shell/CbxDeclarativeView.h"
#include "WrapperFixture.h"

#include <QMetaEnum>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace qml_registrations_test
{
// The program initialised and its engine built, as the user interface
// finds it.
struct Program
{
    Program() { ready = started.started && testsupport::initCollectingWarnings(started.wrapper, warnings); }

    testsupport::StartedWrapper started;
    std::string warnings;
    bool ready = false;
};

// Every message Qt reports at warning level or above while it lives, one a line.
class QtWarnings
{
public:
    QtWarnings()
    {
        {
            const std::lock_guard<std::mutex> lock(sMutex);
            sText.clear();
        }
        mPrevious = qInstallMessageHandler(&QtWarnings::record);
    }
    ~QtWarnings() { qInstallMessageHandler(mPrevious); }
    QtWarnings(const QtWarnings&) = delete;
    QtWarnings& operator=(const QtWarnings&) = delete;
    std::string text() const
    {
        const std::lock_guard<std::mutex> lock(sMutex);
        return sText;
    }

private:
    // Qt reports from its own threads too.
    static void record(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type == QtDebugMsg || type == QtInfoMsg)
            return;
        const std::lock_guard<std::mutex> lock(sMutex);
        sText += message.toStdString() + "\n";
    }

    static inline std::mutex sMutex;
    static inline std::string sText;
    QtMessageHandler mPrevious = nullptr;
};

// "key=value" for each enumerator, in declaration order.
std::string enumerators(const QMetaEnum& enumeration)
{
    std::string text;
    for (int index = 0; index < enumeration.keyCount(); ++index)
        text += std::string(index ? " " : "") + enumeration.key(index) + "=" +
                std::to_string(enumeration.value(index));
    return text;
}
} // namespace qml_registrations_test

class QmlRegistrations : public testsupport::SharedProgramSuite<qml_registrations_test::Program>
{
};

// The table the initialisation walks holds the user interface's 23 types in
// their order, and each row's registration made that element of that module
// at 1.0: QML gives types increasing ids as they are registered.
TEST_F(QmlRegistrations, InitRegistersTheWholeTableInItsOrder)
{
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"ContextualMenuInterface", "ContextualMenuInterface"},
        {"RenderItem", "Scene3D"},
        {"InputItem", "Scene3DPicking"},
        {"ObjectPreviewItem", "ObjectPreviewItem"},
        {"DeveloperModule", "DeveloperModule"},
        {"ObjectsDB", "ObjectsDB"},
        {"DragData", "DragData"},
        {"WindowDecoration", "WindowDecoration"},
        {"ToolState", "ToolState"},
        {"BrowserState", "BrowserState"},
        {"EditionModeState", "EditionModeState"},
        {"DeviceType", "DeviceType"},
        {"SimulatedDeviceType", "SimulatedDeviceType"},
        {"InputType", "InputType"},
        {"PerspectiveCameraState", "PerspectiveCameraState"},
        {"AdMobId", "AdMobId"},
        {"PermissionRequest", "PermissionRequest"},
        {"ImageSelector", "ImageSelector"},
        {"CotationEditor", "CotationEditor"},
        {"GalleryWebView", "GalleryWebView"},
        {"PlatformWrapper", "PlatformWrapper"},
        {"LocSuffix", "LocSuffix"},
        {"CbxFileDialog", "CbxFileDialog"},
    };
    std::vector<std::pair<std::string, std::string>> rows;
    for (const qml::ApplicationWrapper::QmlTypeRow& row : qml::ApplicationWrapper::qmlTypeRows())
        rows.emplace_back(row.uri, row.element);
    EXPECT_EQ(rows, expected);

    int previous = -1;
    for (const auto& [uri, element] : rows)
    {
        const int id = qmlTypeId(uri.c_str(), 1, 0, element.c_str());
        EXPECT_GT(id, previous) << uri << " " << element;
        previous = id;
    }
}

// Each enumeration QML reads keeps its enumerators in declaration order
// with the values the native side hands over (two tools share 4, and the
// edition modes start with a stray 666).
TEST_F(QmlRegistrations, EnumerationsKeepTheirOrderAndValues)
{
    const std::vector<std::pair<QMetaEnum, std::string>> cases = {
        {QMetaEnum::fromType<ToolStateEnumWrapper::ToolState>(),
         "ToolStateSelectionTool=1 ToolStateTerrainTraceTool=2 ToolStateRoomTraceTool=3 ToolStateWallTraceTool=4 "
         "ToolStateWireTraceTool=5 ToolStateCommentTraceTool=6 ToolStatePaintBrushTool3D=4 ToolStatePipetteTool3D=7"},
        {QMetaEnum::fromType<BrowserStateEnumWrapper::BrowserState>(),
         "BrowserStateNone=0 BrowserStateJoineries=1 BrowserStateOpenings=2 BrowserStateFurnitures=3 "
         "BrowserStateMaterials=4"},
        {QMetaEnum::fromType<EditionModeStateWrapper::EditionModeState>(),
         "lala=666 EditionModeStateEditionMode2D=0 EditionModeStateTransition2DTo3D=3 EditionModeStateEditionMode3D=1 "
         "EditionModeStateTransition3DTo2D=4 EditionModeStatePrint3D=2 EditionModeStateTransition2DToPrint3D=5 "
         "EditionModeStateTransition3DToPrint3D=6"},
        {QMetaEnum::fromType<DeviceTypeWrapper::DeviceType>(),
         "DeviceTypeUndefined=0 DeviceTypePhone=1 DeviceTypeTablet=2 DeviceTypeDesktop=3"},
        {QMetaEnum::fromType<SimulatedDeviceTypeWrapper::SimulatedDeviceType>(),
         "SimultatedDeviceTypeNotSimulated=0 SimultatedTypeiPhoneSE=1 SimultatedTypeiPhone8=2 "
         "SimultatedTypeiPhone8Plus=3 SimultatedTypeiPhoneX=4 SimultatedTypeiPadLandscape=5 "
         "SimultatedTypeiPadPortrait=6"},
        {QMetaEnum::fromType<InputTypeWrapper::InputType>(), "InputTypeUndefined=0 InputTypeTouch=1 InputTypeDesktop=2"},
        {QMetaEnum::fromType<PerspectiveCameraStateWrapper::PerspectiveCameraState>(),
         "FreeCamera=0 OrbitalCamera=1 FPSCamera=2 Print3DPreview=3 TransitionToOrbital=5 TransitionToFPS=6 "
         "TransitionToFree=7 TransitionToPrint3DPreview=10 TransitionPrint3DPreviewToPrint3DPreview=11 "
         "TransitionPrint3DPreviewTo2D=12"},
        {QMetaEnum::fromType<AdMobIdWrapper::AdMobId>(),
         "AdMobIdBannerProject=1 AdMobIdBannerShop=2 AdMobIdInterstitialLaunchingApp=3 "
         "AdMobIdInterstitialChangingProject=4 AdMobIdInterstitialSwitch2D3D=5"},
        {QMetaEnum::fromType<PermissionRequestWrapper::Permissions>(),
         "Initialize=0 PickImageFromFile=1 PickImageFromCamera=2"},
        {QMetaEnum::fromType<LocalizerSuffixWrapper::ELocSuffix>(),
         "ELocSuffixNone=0 ELocSuffixMeter=1 ELocSuffixImperial=2"},
    };
    for (const auto& [enumeration, expected] : cases)
        EXPECT_EQ(qml_registrations_test::enumerators(enumeration), expected) << enumeration.name();
}

// A file that imports every module at 1.0 and makes every element loads on
// the program's engine without a single warning, and QML reads the
// enumerations and the simulated devices' names as the native side has them.
// Last in the suite: its render and input items join the program's listeners.
TEST_F(QmlRegistrations, EveryModuleLoadsAndEveryElementIsMadeWithoutAWarning)
{
    qml_registrations_test::QtWarnings qtWarnings;
    QString imports = QStringLiteral("import QtQuick 2.15\n");
    QString elements;
    for (const qml::ApplicationWrapper::QmlTypeRow& row : qml::ApplicationWrapper::qmlTypeRows())
    {
        imports += QStringLiteral("import %1 1.0\n").arg(QString::fromLatin1(row.uri));
        elements += QStringLiteral("    %1 { objectName: \"%1\" }\n").arg(QString::fromLatin1(row.element));
    }
    const QString source = imports + QStringLiteral("Item {\n"
                                                    "    property SimulatedDeviceType simulated: SimulatedDeviceType {}\n"
                                                    "    property bool sharedFour: ToolState.ToolStateWallTraceTool"
                                                    " === ToolState.ToolStatePaintBrushTool3D\n"
                                                    "    property int passage: EditionModeState"
                                                    ".EditionModeStateTransition2DTo3D\n"
                                                    "    property string iPhoneX: simulated.getNameFromEnum(4)\n"
                                                    "    property string noName: simulated.getNameFromEnum(99)\n"
                                                    "    property int unknown: simulated.getEnumFromName(\"x\")\n"
                                                    "    property int iPadPortrait: simulated.getEnumFromName"
                                                    "(\"SimultatedTypeiPadPortrait\")\n") +
                           elements + QStringLiteral("}\n");

    QQmlEngine& engine = *sProgram->started.wrapper.view()->engine();
    QQmlComponent component(&engine);
    component.setData(source.toUtf8(), QUrl());
    std::unique_ptr<QObject> made(component.create());
    ASSERT_NE(made, nullptr) << component.errorString().toStdString() << source.toStdString();
    for (const qml::ApplicationWrapper::QmlTypeRow& row : qml::ApplicationWrapper::qmlTypeRows())
        EXPECT_NE(made->findChild<QObject*>(QString::fromLatin1(row.element)), nullptr) << row.element;
    EXPECT_TRUE(made->property("sharedFour").toBool());
    EXPECT_EQ(made->property("passage").toInt(), 3);
    EXPECT_EQ(made->property("iPhoneX").toString(), QStringLiteral("SimultatedTypeiPhoneX"));
    EXPECT_EQ(made->property("noName").toString(), QString());
    EXPECT_EQ(made->property("unknown").toInt(), -1);
    EXPECT_EQ(made->property("iPadPortrait").toInt(), 6);
    made.reset();
    EXPECT_EQ(qtWarnings.text(), "");
    EXPECT_EQ(sProgram->warnings, "");
}
