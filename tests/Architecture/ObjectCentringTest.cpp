/*
 * Objects are created with boxes shifted off their origin, and the tests watch for the message
 * that the model is not centred. Whether it appears depends on the plan offset and on the
 * constraint type; where it appears depends on whether a platform exists: as a popup with one, in
 * the log without. The message is no refusal, as the object is created either way.
 */
#include "LogCapture.h"
#include "ModelFixture.h"
#include "PopupRecordingPlatform.h"

#include "Architecture/Object.h"
#include "Architecture/ObjectSnapshot.h"

#include <gtest/gtest.h>

#include <string>

using V3 = math::Vector3<float>;

namespace
{
class ObjectCentring : public arch_test::ModelFixture
{
protected:
    // Creation without command needs no open group, and all that varies is the type and the box.
    arch::Object* create(arch::EConstraintType type, const math::AABB3& box)
    {
        arch::ObjectSnapshot snapshot;
        snapshot.typeName = "sofa";
        snapshot.constraintType = type;
        snapshot.localBox = box;
        return storey.createObjectWithoutCommand(snapshot);
    }
    // A 1 x 1 x 1 box whose plan centre is (x, y).
    static math::AABB3 centredAt(float x, float y)
    {
        // For example (0.02, 0) spans x from -0.48 to 0.52, whose middle is 0.02, or 2 cm off.
        return math::AABB3(V3(x - 0.5f, y - 0.5f, 0.0f), V3(x + 0.5f, y + 0.5f, 1.0f));
    }
};

TEST_F(ObjectCentring, ErrorBoxForAnUncentredModel)
{
    struct Case
    {
        const char* name;
        arch::EConstraintType type;
        math::AABB3 box;
        int popups;
    };
    // The first case shows that the axes are judged separately: 0.005 and 0.009 are each below
    // 0.01, though together they lie about 0.0103 from the origin. Wall objects and dormers are
    // exempt even at 0.3, while an empty box is reported.
    const Case cases[] = {
        {"within 1 cm", arch::ConstraintTypeWallCollision, centredAt(0.005f, -0.009f), 0},
        {"on the tolerance", arch::ConstraintTypeWallCollision, centredAt(0.0f, 0.0f), 0},
        {"2 cm off", arch::ConstraintTypeWallCollision, centredAt(0.02f, 0.0f), 1},
        {"2 cm off in y", arch::ConstraintTypeRoomCeiling, centredAt(0.0f, -0.02f), 1},
        {"wall object", arch::ConstraintTypeWall, centredAt(0.3f, 0.3f), 0},
        {"dormer", arch::eConstraintTypeDormer, centredAt(0.3f, 0.3f), 0},
        {"empty box", arch::ConstraintTypeWallCollision, math::AABB3(), 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Platform and log are made anew for each case, so the counts below start from zero.
        testsupport::PopupRecordingPlatform platform;
        testing_support::LogCapture log;
        arch::Object* object = create(c.type, c.box);
        ASSERT_NE(nullptr, object);
        // Must stop the test on a mismatch, since front() on an empty list would be undefined.
        ASSERT_EQ(static_cast<size_t>(c.popups), platform.popups.size());
        if (c.popups)
        {
            EXPECT_EQ("Error|Object \"sofa\" is not centered in the mod file (1 cm difference tolerance)",
                      platform.popups.front());
        }
        // The id is logged once in every case, also after the error popup.
        EXPECT_EQ(1, log.count(eLogLevelInfo, "Id for object sofa -> " + std::to_string(object->getId().value())));
    }
}

TEST_F(ObjectCentring, WithoutPlatformTheTextIsLogged)
{
    testing_support::LogCapture log;
    ASSERT_NE(nullptr, create(arch::ConstraintTypeWallCollision, centredAt(0.05f, 0.0f)));
    EXPECT_EQ(1, log.count(eLogLevelError, "Object \"sofa\" is not centered in the mod file"));
}
} // namespace
