// The camera manager's QML face: its signals follow the manager's
// notifications, its methods reach the manager, and it leaves the manager's
// listeners as it found them.
#include "Core/Camera/CameraManager.h"
#include "Core/Camera/CameraManagerListener.h"
#include "GUI_QML/Plan/CameraManagerWrapper.h"
#include "LogCapture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Counts the perspective notifications it gets, under a name.
class NamedListener : public core::CameraManagerListener
{
public:
    NamedListener(std::vector<std::string>& journal, std::string name) : journal(journal), name(std::move(name)) {}
    void onPerspectiveCameraStateChanged(core::CameraManager*, int state) override
    {
        journal.push_back(name + ":" + std::to_string(state));
    }
    std::vector<std::string>& journal;
    std::string name;
};

// A manager without an application around it (which it reports once).
struct WrapperFixture
{
    testing_support::LogCapture log;
    core::CameraManager manager;
    qml::CameraManagerWrapper wrapper;
};
} // namespace

TEST(CameraManagerWrapper, SignalsFollowRealChangesOnly)
{
    WrapperFixture f;
    EXPECT_EQ(qml::CameraManagerWrapper::instance(), &f.wrapper);
    QSignalSpy states(&f.wrapper, &qml::CameraManagerWrapper::perspectiveCameraStateChanged);
    QSignalSpy transiting(&f.wrapper, &qml::CameraManagerWrapper::isTransitingChanged);

    EXPECT_EQ(f.wrapper.perspectiveCameraState(), core::OrbitalCamera);
    f.wrapper.setPerspectiveCameraState(core::OrbitalCamera);
    EXPECT_EQ(states.count(), 0);
    EXPECT_EQ(transiting.count(), 0);

    f.wrapper.setPerspectiveCameraState(core::FreeCamera);
    ASSERT_EQ(states.count(), 1);
    EXPECT_EQ(states.takeFirst().at(0).toInt(), core::FreeCamera);
    ASSERT_EQ(transiting.count(), 1);
    EXPECT_FALSE(transiting.takeFirst().at(0).toBool());

    // A passage from the free mode to the orbit takes no time, but the
    // standard duration stays one second.
    f.wrapper.setPerspectiveCameraState(core::TransitionToOrbital);
    ASSERT_EQ(states.count(), 1);
    EXPECT_EQ(states.takeFirst().at(0).toInt(), core::TransitionToOrbital);
    ASSERT_EQ(transiting.count(), 1);
    EXPECT_TRUE(transiting.takeFirst().at(0).toBool());
    EXPECT_TRUE(f.wrapper.isTransiting());
    EXPECT_EQ(f.manager.getTransitionDuration(), 0.0f);
    EXPECT_EQ(f.wrapper.cameraTransitionDurationInMs(), 1000);
    EXPECT_EQ(f.wrapper.property("perspectiveCameraState").toInt(), core::TransitionToOrbital);
    EXPECT_TRUE(f.wrapper.property("isTransiting").toBool());
}

TEST(CameraManagerWrapper, SticksReachTheManager)
{
    WrapperFixture f;
    f.wrapper.leftStickMoved(QVector2D(0.25f, -0.5f));
    EXPECT_EQ(f.manager.getLeftStick(), math::Vector3<float>(0.25f, -0.5f, 0.0f));
    EXPECT_TRUE(f.manager.isMoving());
    f.wrapper.leftStickReleased();
    EXPECT_EQ(f.manager.getLeftStick(), math::Vector3<float>(0.0f, 0.0f, 0.0f));
    // The orbit turns the look stick's y upside down.
    f.wrapper.rightStickMoved(QVector2D(0.5f, 0.75f));
    EXPECT_EQ(f.manager.getRightStick(), math::Vector2<float>(0.5f, -0.75f));
    f.wrapper.rightStickPressed();
    EXPECT_EQ(f.manager.getRightStick(), math::Vector2<float>(0.0f, 0.0f));
    f.wrapper.leftStickMoved(QVector2D(1.0f, 0.0f));
    f.wrapper.leftStickPressed();
    EXPECT_FALSE(f.manager.isMoving());
    f.wrapper.rightStickMoved(QVector2D(0.5f, 0.75f));
    f.wrapper.rightStickReleased();
    EXPECT_EQ(f.manager.getRightStick(), math::Vector2<float>(0.0f, 0.0f));
}

TEST(CameraManagerWrapper, DestructionLeavesTheOtherListeners)
{
    testing_support::LogCapture log;
    core::CameraManager manager;
    std::vector<std::string> journal;
    NamedListener before(journal, "before");
    NamedListener after(journal, "after");
    manager.addListener(&before);
    {
        qml::CameraManagerWrapper wrapper;
        manager.addListener(&after);
        QSignalSpy states(&wrapper, &qml::CameraManagerWrapper::perspectiveCameraStateChanged);
        manager.setPerspectiveCameraState(core::FreeCamera);
        EXPECT_EQ(states.count(), 1);
    }
    EXPECT_EQ(qml::CameraManagerWrapper::instance(), nullptr);
    // The wrapper is gone from the list (a call to it would touch freed
    // memory); the others keep their order.
    journal.clear();
    manager.setPerspectiveCameraState(core::ThumbnailCamera);
    EXPECT_EQ(journal, (std::vector<std::string>{"before:4", "after:4"}));
    manager.removeListener(&before);
    manager.removeListener(&after);
}
