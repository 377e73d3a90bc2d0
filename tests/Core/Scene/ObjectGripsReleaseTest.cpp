// The release of a rotate or scale drag: kept, or undone as a whole when an
// object ends invalid.
#include "ObjectGripsFixture.h"

#include "Architecture/ObjectConstraint.h"
#include "Architecture/Wall.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace objectgripstest
{
namespace
{
const V3 kReleasePlusX(1.0f, 0.0f, 0.0f);

// One drag of either handle on the selection, with a hook run between the
// last step and the release.
struct DragKind
{
    const char* name;
    std::function<void(ObjectGripsScene&, const std::function<void()>&)> drag;
    int ObjectNotifications::*notification;
};

const std::vector<DragKind>& dragKinds()
{
    static const std::vector<DragKind> kinds = {
        {"rotation",
         [](ObjectGripsScene& scene, const std::function<void()>& beforeRelease) {
             core::RotateGrip* grip = scene.grips().rotateGrip();
             scene.beginPan();
             scene.grips().rotateGripPressed(grip);
             scene.grips().rotateGripMoved(grip, 0.7f);
             beforeRelease();
             scene.grips().rotateGripReleased(grip);
             scene.endPan();
         },
         &ObjectNotifications::rotated},
        {"scaling",
         [](ObjectGripsScene& scene, const std::function<void()>& beforeRelease) {
             core::ScaleGrip* grip = scene.pointScaleGrip(0, kReleasePlusX);
             scene.beginPan();
             scene.grips().scaleGripPressed(grip);
             scene.grips().scaleGripMoved(grip, V3(1, 0, 0), V3(1, 0, 0));
             beforeRelease();
             scene.grips().scaleGripReleased(grip);
             scene.endPan();
         },
         &ObjectNotifications::translated},
    };
    return kinds;
}

TEST(ObjectGripsRelease, InvalidObjectUndoesTheWholeDrag)
{
    for (const DragKind& kind : dragKinds())
        for (const bool invalid : {false, true})
        {
            SCOPED_TRACE(std::string(kind.name) + (invalid ? ", invalid" : ", valid"));
            ObjectGripsScene scene;
            scene.settings().setSnap(false);
            const math::Transform3 start = placedAt(V3(2, 3, 0));
            arch::Object* object = scene.addObject(arch::ConstraintTypeWallCollision, unitBox(), start);
            scene.select({object});
            kind.drag(scene, [&] {
                // The placement found the object's new place refused.
                if (invalid)
                    object->setValid(false);
            });
            EXPECT_EQ(object->transform() == start, invalid);
            EXPECT_TRUE(object->isValid());
            EXPECT_EQ(scene.notifications.*kind.notification, 1);
        }
}

// Three objects turned together; the middle one cannot stay where it ends
// (it has no place of its own). Nothing of the drag survives: no transform
// and no attachment of the third object, computed after the middle one.
TEST(ObjectGripsRelease, OneInvalidObjectOfSeveralUndoesEveryChange)
{
    ObjectGripsScene scene;
    scene.settings().setSnap(false);
    std::vector<arch::Object*> objects = {
        scene.onGround(scene.addObject(arch::ConstraintTypeWallCollision, unitBox(), placedAt(V3(1, 1, 0)))),
        scene.addObject(arch::ConstraintTypeWallCollision, unitBox(), placedAt(V3(3, 1, 0))),
        scene.onGround(scene.addObject(arch::ConstraintTypeWallCollision, unitBox(), placedAt(V3(5, 1, 0)))),
    };
    std::vector<math::Transform3> transforms;
    std::vector<arch::ObjectConstraint> records;
    for (arch::Object* object : objects)
    {
        transforms.push_back(object->transform());
        records.push_back(object->constraint());
    }
    scene.select({objects[0], objects[1], objects[2]});
    scene.rotate({0.5f});

    for (size_t i = 0; i < objects.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(objects[i]->transform(), transforms[i]);
        EXPECT_TRUE(objects[i]->constraint() == records[i]);
        EXPECT_TRUE(objects[i]->isValid());
    }
    EXPECT_EQ(scene.notifications.rotated, 3);
}

// Objects that may stay where they end keep the turn and their new
// attachments.
TEST(ObjectGripsRelease, SeveralValidObjectsKeepTheTurn)
{
    ObjectGripsScene scene;
    scene.settings().setSnap(false);
    arch::Object* first =
        scene.onGround(scene.addObject(arch::ConstraintTypeWallCollision, unitBox(), placedAt(V3(1, 1, 0))));
    arch::Object* second =
        scene.onGround(scene.addObject(arch::ConstraintTypeWallCollision, unitBox(), placedAt(V3(5, 1, 0))));
    scene.select({first, second});
    scene.rotate({0.5f});
    EXPECT_NEAR(yawOf(first->transform()), 0.5f, 1e-5f);
    EXPECT_NEAR(yawOf(second->transform()), 0.5f, 1e-5f);
    EXPECT_TRUE(first->constraint().valid);
    EXPECT_EQ(scene.notifications.rotated, 2);
    // One undo step takes the whole drag back.
    scene.application().undo();
    EXPECT_NEAR(yawOf(first->transform()), 0.0f, 1e-6f);
    expectNear(second->transform().position, V3(5, 1, 0));
}

// A selection that holds anything but objects and plans is left alone by
// the steps and the releases.
TEST(ObjectGripsRelease, MixedSelectionIsIgnored)
{
    for (const DragKind& kind : dragKinds())
    {
        SCOPED_TRACE(kind.name);
        ObjectGripsScene scene;
        scene.settings().setSnap(false);
        arch::Wall* wall = scenetest::drawWallAlongX(
            scene.application(), *scene.scene().architectureSiteManager()->architectureSite(), "ObjectGrips::wall");
        scene.harness.frame();
        ASSERT_NE(wall, nullptr);
        const math::Transform3 start = placedAt(V3(2, 3, 0));
        arch::Object* object = scene.addObject(arch::ConstraintTypeWallCollision, unitBox(), start);
        scene.select({object, wall});
        ASSERT_EQ(scene.model.elementEntitySelections().size(), 2u);
        kind.drag(scene, [&] { object->setValid(false); });
        EXPECT_EQ(object->transform(), start);
        // The release did not run: the object keeps the flag it was given.
        EXPECT_FALSE(object->isValid());
        EXPECT_EQ(scene.notifications.*kind.notification, 0);
    }
}
} // namespace
} // namespace objectgripstest
