#pragma once

#include "SceneManagerFixture.h"

#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/Plan.h"
#include "Architecture/PlanSnapshot.h"
#include "Architecture/Storey.h"
#include "Core/Application/ApplicationListener.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Scene/ObjectGrips.h"
#include "Core/Scene/RotateGrip.h"
#include "Core/Scene/ScaleGrip.h"
#include "Core/Scene/SelectionModel.h"
#include "Core/Settings/Settings.h"
#include "Core/Settings/SettingsListener.h"
#include "Engine3D/SceneNode.h"
#include "Math/Quaternion.h"
#include "Math/Transform3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace objectgripstest
{
using V3 = math::Vector3<float>;
constexpr float kPi = 3.14159265358979f;

// Counts the application's rotation and move notifications.
class ObjectNotifications : public core::ApplicationListener
{
public:
    void onObjectsRotated() override { ++rotated; }
    void onObjectsTranslated() override { ++translated; }
    int rotated = 0;
    int translated = 0;
};

// Hears every change of the user's snap setting.
class SnapSettingWatch : public core::SettingsListener
{
public:
    void onSnapChanged(core::Settings*, bool snap) override { changes.push_back(snap); }
    std::vector<bool> changes;
};

// The yaw of a transform's rotation about +z.
inline float yawOf(const math::Transform3& t)
{
    const math::Quaternion& q = t.rotation;
    return std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
}

// The angle from a to b brought into (-pi, pi].
inline float angleBetweenYaws(float a, float b)
{
    return std::remainder(b - a, 2.0f * kPi);
}

inline math::Transform3 placedAt(const V3& position, float yaw = 0.0f, const V3& scale = V3(1.0f, 1.0f, 1.0f))
{
    return math::Transform3(position, math::Quaternion(std::cos(yaw * 0.5f), 0.0f, 0.0f, std::sin(yaw * 0.5f)),
                            scale);
}

// The program's scene manager on a started application with an empty site,
// a selection model of the test's own in place of the selection tool's, and
// the object grips the handlers of which the tests call as the handles do,
// inside the command group the selection tool opens for a pan.
class ObjectGripsScene
{
public:
    ObjectGripsScene()
    {
        harness.createSite();
        previousModel = application().selectionModel();
        application().setSelectionModel(&model);
        application().addListener(&notifications);
        settings().addListener(&snapWatch);
    }
    ~ObjectGripsScene()
    {
        settings().removeListener(&snapWatch);
        application().removeListener(&notifications);
        application().setSelectionModel(previousModel);
    }
    ObjectGripsScene(const ObjectGripsScene&) = delete;
    ObjectGripsScene& operator=(const ObjectGripsScene&) = delete;

    core::Application& application() { return harness.application(); }
    core::Settings& settings() { return *application().settings(); }
    core::SceneManager& scene() { return harness.sceneManager(); }
    core::SceneManager::ObjectGrips& grips() { return *scene().objectGrips(); }
    core::StoreyNode& storeyNode() { return *scene().architectureSiteManager()->architectureSite()->currentStoreyNode(); }
    arch::Storey& storey() { return *storeyNode().storey(); }

    // An object of the type with the catalogue box, placed by the transform.
    arch::Object* addObject(arch::EConstraintType type, const math::AABB3& box, const math::Transform3& t)
    {
        arch::ObjectSnapshot snapshot;
        snapshot.typeName = "gripTestBox";
        snapshot.constraintType = type;
        snapshot.localBox = box;
        snapshot.transform = t;
        arch::Object* object = storey().createObjectWithoutCommand(snapshot);
        object->setTransformValue(t);
        return object;
    }
    // Gives the object the ground record a placement on the ground leaves
    // (its world transform, relative to the ground's frame).
    static arch::Object* onGround(arch::Object* object)
    {
        object->setConstraints2WithoutCommand({arch::ObjectConstraint2(nullptr, "Ground", object->transform())});
        return object;
    }
    arch::Plan* addPlan(const math::AABB3& box, const math::Transform3& t)
    {
        arch::PlanSnapshot snapshot;
        snapshot.localBox = box;
        snapshot.transform = t;
        return storey().createPlanWithoutCommand(snapshot);
    }
    void select(const std::vector<arch::Element*>& elements)
    {
        model.clearSelection();
        for (arch::Element* element : elements)
            model.selectElement(static_cast<core::ElementEntity*>(element->getEntity()), false);
    }

    // The selection tool's pan around a handle's drag.
    void beginPan() { application().beginCommandGroup("SelectionTool::panBeganOnSubEntity", false); }
    void endPan()
    {
        if (application().hasCommandGroup())
            application().endCommandGroup();
    }

    // One whole rotation drag through the angles.
    void rotate(const std::vector<float>& angles)
    {
        core::RotateGrip* grip = grips().rotateGrip();
        beginPan();
        grips().rotateGripPressed(grip);
        for (const float angle : angles)
            grips().rotateGripMoved(grip, angle);
        grips().rotateGripReleased(grip);
        endPan();
    }

    // Turns the scale handle at the member position so that its axis points
    // along the unit direction, and returns it.
    core::ScaleGrip* pointScaleGrip(size_t position, const V3& direction)
    {
        core::ScaleGrip* grip = grips().scaleGrip(position);
        const V3 up(0.0f, 0.0f, 1.0f);
        const float cosine = up.dot(direction);
        V3 axis = up.cross(direction);
        const float sine = axis.length();
        math::Quaternion rotation = math::Quaternion::IDENTITY;
        if (sine > 1e-6f)
            rotation = math::Quaternion::fromAxisAngle(axis * (1.0f / sine), std::atan2(sine, cosine));
        else if (cosine < 0.0f)
            rotation = math::Quaternion::fromAxisAngle(V3(1.0f, 0.0f, 0.0f), kPi);
        grip->sceneNode()->transform.set(math::Transform3(V3(0.0f, 0.0f, 0.0f), rotation, V3(1.0f, 1.0f, 1.0f)));
        return grip;
    }

    // One whole scaling drag through the deltas (the same delta as the
    // projected and the raw one unless raw deltas are given).
    void scale(core::ScaleGrip* grip, const std::vector<V3>& projected, std::vector<V3> raw = {})
    {
        if (raw.empty())
            raw = projected;
        beginPan();
        grips().scaleGripPressed(grip);
        for (size_t i = 0; i < projected.size(); ++i)
            grips().scaleGripMoved(grip, projected[i], raw[i]);
        grips().scaleGripReleased(grip);
        endPan();
    }

    scenetest::SceneManagerHarness harness;
    core::SelectionModel model;
    core::ISelectionModel* previousModel = nullptr;
    ObjectNotifications notifications;
    SnapSettingWatch snapWatch;
};

// A 1 x 0.5 x 1 catalogue box standing on its base, centred on its origin in
// the plan.
inline math::AABB3 unitBox()
{
    return math::AABB3(V3(-0.5f, -0.25f, 0.0f), V3(0.5f, 0.25f, 1.0f));
}

inline void expectNear(const V3& actual, const V3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
} // namespace objectgripstest
