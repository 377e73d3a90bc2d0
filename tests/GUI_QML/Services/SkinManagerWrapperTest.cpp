// The skin's QML face: the safe-zone margins reach QML only through update(),
// one signal per margin that changed, while the application hears at once
// that they may have changed; and the skin's file resolution as QML calls it.
#include "GUI_QML/Services/SkinManagerWrapper.h"

#include "Application/ApplicationFixture.h"
#include "QmlContextEngine.h"
#include "Skin/SkinFixture.h"

#include <QFile>
#include <QSignalSpy>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// The skin fixture's package with its manager, the face published to QML as
// "skinManager", and the log folder of an application in the temporary folder.
class SkinManagerWrapper : public skintest::SkinEnvironment
{
protected:
    SkinManagerWrapper()
    {
        manager = std::make_unique<core::SkinManager>();
        qml.publish("skinManager", &wrapper);
    }
    QString call(const QString& expression)
    {
        const QVariant value = qml.evaluate(expression);
        EXPECT_EQ(qml.error, "") << expression.toStdString();
        return value.toString();
    }
    std::vector<float> qmlMargins()
    {
        std::vector<float> values;
        for (const char* name :
             {"leftSafeZoneMargin", "rightSafeZoneMargin", "cornerLeftSafeZoneMargin", "cornerRightSafeZoneMargin"})
            values.push_back(qml.evaluate(QString("skinManager.") + name).toFloat());
        return values;
    }

    testsupport::ScopedEnvironment logFolder{"XDG_STATE_HOME", folder / "state"};
    qml::SkinManagerWrapper wrapper;
    qmltest::QmlContextEngine qml;
};

namespace skinwrappertest
{
// An application (not started) with a recording listener, and a spy on each
// margin's signal of the face.
struct ListenedMargins
{
    explicit ListenedMargins(qml::SkinManagerWrapper& wrapper)
        : left(&wrapper, &qml::SkinManagerWrapper::leftSafeZoneMarginChanged),
          right(&wrapper, &qml::SkinManagerWrapper::rightSafeZoneMarginChanged),
          cornerLeft(&wrapper, &qml::SkinManagerWrapper::cornerLeftSafeZoneMarginChanged),
          cornerRight(&wrapper, &qml::SkinManagerWrapper::cornerRightSafeZoneMarginChanged)
    {
        application.addListener(&listener);
    }
    ~ListenedMargins() { application.removeListener(&listener); }

    // How many safe-zone notifications the application's listener received.
    int notifications() const
    {
        return int(std::count(journal.begin(), journal.end(), std::string("a:null:safeZones")));
    }
    // Each margin's signal count, in the order left, right, corner left, corner right.
    std::vector<int> signalCounts() const
    {
        return {int(left.count()), int(right.count()), int(cornerLeft.count()), int(cornerRight.count())};
    }
    void clear()
    {
        for (QSignalSpy* spy : {&left, &right, &cornerLeft, &cornerRight})
            spy->clear();
        journal.clear();
    }

    core::Application application;
    std::vector<std::string> journal;
    apptest::RecordingListener listener{"a", journal};
    QSignalSpy left;
    QSignalSpy right;
    QSignalSpy cornerLeft;
    QSignalSpy cornerRight;
};
} // namespace skinwrappertest

TEST_F(SkinManagerWrapper, MarginsReachQmlThroughUpdateOnly)
{
    skinwrappertest::ListenedMargins f(wrapper);
    const std::vector<int> once{1, 1, 1, 1};
    const std::vector<int> none{0, 0, 0, 0};

    // Never evaluated: QML reads 0, and the first update announces all four,
    // though they are still 0.
    EXPECT_EQ(qmlMargins(), (std::vector<float>{0, 0, 0, 0}));
    wrapper.update();
    EXPECT_EQ(f.signalCounts(), once);
    EXPECT_EQ(qmlMargins(), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(f.notifications(), 0);

    // Forced from QML: the application hears of it at once, QML sees the
    // values after the next update, one signal each.
    f.clear();
    qml.evaluate("skinManager.forceSafeZones(10, 20, 30, 40)");
    EXPECT_EQ(qml.error, "");
    EXPECT_GE(f.notifications(), 1);
    EXPECT_EQ(f.signalCounts(), none);
    EXPECT_EQ(qmlMargins(), (std::vector<float>{0, 0, 0, 0}));
    wrapper.update();
    EXPECT_EQ(f.signalCounts(), once);
    EXPECT_EQ(qmlMargins(), (std::vector<float>{10, 20, 30, 40}));

    // Nothing changed: nothing is announced, and the same values forced
    // again tell the application nothing either.
    f.clear();
    wrapper.update();
    EXPECT_EQ(f.signalCounts(), none);
    qml.evaluate("skinManager.forceSafeZones(10, 20, 30, 40)");
    wrapper.update();
    EXPECT_EQ(f.notifications(), 0);
    EXPECT_EQ(f.signalCounts(), none);

    // One margin changed: only its signal.
    qml.evaluate("skinManager.forceSafeZones(10, 25, 30, 40)");
    wrapper.update();
    EXPECT_EQ(f.signalCounts(), (std::vector<int>{0, 1, 0, 0}));
    EXPECT_EQ(qmlMargins(), (std::vector<float>{10, 25, 30, 40}));
}

TEST_F(SkinManagerWrapper, ResolutionAsQmlCallsIt)
{
    // A skin file comes back below the resource root, where Qt's file
    // classes find it, and as its "file:" URL.
    const QString resolved = call("skinManager.resolvePath('order3.png', 'any')");
    EXPECT_TRUE(resolved.endsWith("/GUI/AlderThemeMilli/order3.png")) << resolved.toStdString();
    EXPECT_TRUE(QFile::exists(resolved)) << resolved.toStdString();
    EXPECT_EQ(call("skinManager.resolveURL('order3.png')"), QUrl::fromLocalFile(resolved).toString());
    EXPECT_TRUE(call("skinManager.resolveURL('order3.png')").startsWith("file:"));

    // A file that exists as it is keeps its path.
    const std::string own = folder / "own.png";
    testsupport::writeText(own, "");
    EXPECT_EQ(call(QString("skinManager.resolvePath('%1')").arg(QString::fromStdString(own))).toStdString(), own);
    EXPECT_EQ(call(QString("skinManager.resolveURL('%1')").arg(QString::fromStdString(own))),
              QUrl::fromLocalFile(QString::fromStdString(own)).toString());

    struct Case
    {
        const char* expression;
        const char* result;
    };
    const Case cases[] = {
        {"skinManager.resolveURL('image://buffer-image/x')", "image://buffer-image/x"},
        {"skinManager.resolveURL('image://buffer-image/order3.png')", "image://buffer-image/order3.png"},
        {"skinManager.resolvePath('')", ""},
        {"skinManager.resolveURL('')", ""},
        {"skinManager.resolvePath('absent.png')", "absent.png"},
        {"skinManager.resolveURL('absent.png')", "absent.png"},
        {"skinManager.toRetinaPath('icon@2x.png')", "icon@2x.png"},
        {"skinManager.toRetinaPath('icon.png')", "icon@2x.png"},
        {"skinManager.isRetinaPath('a@2x/b.png')", "true"},
        {"skinManager.isRetinaPath('icon.png')", "false"},
        {"skinManager.getMaterialRepeat('wood', 'any')", "false"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(call(c.expression).toStdString(), c.result) << c.expression;

    const QColor white = qml.evaluate("skinManager.getMaterialColor('wood', 'any')").value<QColor>();
    EXPECT_EQ(white, QColor::fromRgbF(1, 1, 1, 1));
    EXPECT_EQ(white.alphaF(), 1.0);
}

TEST_F(SkinManagerWrapper, SimulatedDeviceChangesTheRatio)
{
    QSignalSpy ratio(&wrapper, &qml::SkinManagerWrapper::devicePixelRatioChanged);
    const float desktop = qml.evaluate("skinManager.devicePixelRatio").toFloat();
    EXPECT_FLOAT_EQ(desktop, float(manager->pointsToPixels));
    wrapper.setSimulatedDevice(platform::SimultatedTypeiPhoneX);
    EXPECT_EQ(ratio.count(), 1);
    EXPECT_FLOAT_EQ(qml.evaluate("skinManager.devicePixelRatio").toFloat(), float(manager->pointsToPixels));
    EXPECT_NE(manager->pointsToPixels, double(desktop));
}
