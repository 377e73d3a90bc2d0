#include "ModelSession.h"
#include "OpeningChecks.h"

#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Storey.h"
#include "Architecture/StoreyDesc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using arch_test::ModelSession;

namespace
{
using V2 = math::Vector2<float>;

math::Transform3 at(float x, float y, float z, float yaw = 0.0f)
{
    return math::Transform3(math::Vector3<float>(x, y, z),
                            math::Quaternion::fromAxisAngle(math::Vector3<float>(0, 0, 1), yaw),
                            math::Vector3<float>(1, 1, 1));
}

// A house of two levels, each edit in a group of its own as the tools make
// them: on the ground a room of 10.275 x 5.275 m with a window; upstairs,
// 2.95 m up, two rooms side by side over it and a third overhanging it, a
// free wall, and on them windows (one on a ring's closing wall), a door,
// a shelf, chairs on the floors and one standing on no floor.
class StoreyDeletion : public testing::Test
{
protected:
    static constexpr float kUpper = 2.95f;

    StoreyDeletion() { session.create(); }
    arch::Storey& storey() { return session.storey(); }

    arch::Room* ring(const std::vector<V2>& corners, float altitude)
    {
        arch::Room* room = nullptr;
        session.inGroup([&]() {
            arch::NodeList* list = storey().createNodeList();
            for (V2 corner : corners)
                list->appendNode(arch_test::drawNode(storey(), corner));
            list->close();
            list->setAltitude(altitude);
            arch::RoomSnapshot snapshot;
            snapshot.contourId = list->getId();
            room = storey().createRoom(snapshot);
        });
        return room;
    }
    // Dropped as the plan's object tool drops it, over the surface.
    arch::Object* place(const std::string& type, const math::Transform3& where,
                        const arch::ConstraintSurface& over = arch::ConstraintSurface())
    {
        for (const auto& entry : storey().controlPoints())
            entry.second->walls();
        arch::Object* placed = nullptr;
        session.inGroup([&]() {
            placed = arch_test::dropObject(storey(), type, where, 0.6f, over);
        });
        return placed;
    }
    void build()
    {
        ring({{-5.575f, -2.275f}, {4.7f, -2.275f}, {4.7f, 3}, {-5.575f, 3}}, 0.0f);
        const arch::Room* left = ring({{-5.575f, 3}, {-5.575f, -2.275f}, {-0.3f, -2.275f}, {-0.3f, 3}}, kUpper);
        ring({{-0.3f, 3}, {-0.3f, -2.275f}, {4.7f, -2.275f}, {4.7f, 3}}, kUpper);
        const arch::Room* overhang = ring({{4.7f, 3}, {4.7f, 0}, {7.7f, 0}, {7.7f, 3}}, kUpper);
        session.inGroup([&]() { arch_test::drawWall(storey(), {-3, -4}, {2, -4})->setAltitude(kUpper); });
        ground.push_back(place("window", at(1, -2.275f, 0.9f)));
        // The first on the closing wall of its ring, (-0.3, 3) to (-5.575, 3).
        upper.push_back(place("window", at(-3.5f, 3, kUpper + 0.9f)));
        upper.push_back(place("window", at(6.2f, 3, kUpper + 0.9f)));
        upper.push_back(place("door", at(2, -2.275f, kUpper)));
        upper.push_back(place("door", at(0, -4, kUpper)));
        session.inGroup([&]() {
            upper.push_back(arch_test::placeObject(storey(), "shelf", at(-5.3f, 0, kUpper + 1.2f, 1.5708f), 0.6f));
        });
        upper.push_back(place("chair", at(-3, 0, kUpper), left->getFloorConstraintSurface()));
        upper.push_back(place("chair", at(6, 1.5f, kUpper), overhang->getFloorConstraintSurface()));
        upper.push_back(place("chair", at(-3, -8, kUpper)));
    }
    // The level's index among the levels.
    int level(float altitude) const
    {
        const std::vector<arch::Architecture::StoreyDesc*> levels = session.architecture.storeyDescs();
        for (size_t i = 0; i < levels.size(); ++i)
            if (std::fabs(levels[i]->mAltitude - altitude) < 0.001f)
                return static_cast<int>(i);
        return -1;
    }
    std::string saved() { return arch_test::canonicalBytes(session.save()); }

    ModelSession session;
    std::vector<arch::Object*> ground;
    std::vector<arch::Object*> upper;
};

// Deleted, undone and redone twice: each step leaves the project as it was
// before the deletion or as the deletion left it, byte for byte once sorted;
// the deletion takes every list, room and object of the level and nothing
// else.
TEST_F(StoreyDeletion, UndoAndRedoGiveBackTheProjectBeforeOrAfter)
{
    build();
    for (const arch::Object* object : ground)
        ASSERT_NE(nullptr, object);
    for (const arch::Object* object : upper)
        ASSERT_NE(nullptr, object);
    ASSERT_EQ(1u + upper.size(), storey().objects().size());
    const int index = level(kUpper);
    ASSERT_GT(index, 0);
    const std::string before = saved();

    session.inGroup([&]() { session.architecture.deleteStorey(index); });
    const std::string after = saved();
    EXPECT_EQ(1u, storey().rooms().size());
    EXPECT_EQ(1u, storey().nodeLists().size());
    EXPECT_EQ(1u, storey().objects().size());
    EXPECT_NE(nullptr, storey().object(ground.front()->getId()));
    for (int round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        session.undo();
        EXPECT_TRUE(arch_test::sameBytes(before, saved())) << "undone";
        session.redo();
        EXPECT_TRUE(arch_test::sameBytes(after, saved())) << "redone";
    }
    EXPECT_EQ("", arch_test::reloadFault(session.save()));
}
} // namespace
