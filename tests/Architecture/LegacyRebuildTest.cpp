// The legacy record of every object is rebuilt from where it stands once a
// storey is loaded, since the file does not keep it.
#include "ObjectLoadFixture.h"

#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/Room.h"
#include "Utilities/UndoCommandGroup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using arch::Id;
using arch::Object;

namespace
{
class LegacyRebuild : public arch_test::ObjectLoadFixture
{
protected:
    LegacyRebuild()
    {
        catalogue.types["wardrobe"] = arch::ConstraintTypeWallCollision;
        factory.objectBoxes["wardrobe"] = box(-0.5f, -0.3f, 0.0f, 0.5f, 0.3f, 2.0f);
    }

    // Saves the square room with a window in the south wall (node 10 to
    // 11), a wardrobe with its back against that wall's inner side, both
    // recorded on node 10, and a table on the room's floor.
    proto::arch::Architecture savedStorey()
    {
        arch::Architecture scratch(9);
        scratch.setCatalogue(&catalogue);
        scratch.setStoreyNodeFactory(&factory);
        scratch.load(withObjects(arch_test::objectEntry(80, "window", 2.0f, 0.0f, 1.0f) +
                                 arch_test::objectEntry(81, "wardrobe", 1.0f, 0.4f, 0.0f) +
                                 arch_test::objectEntry(82, "table", 2.5f, 2.0f, 0.0f)),
                     9);
        arch::Storey& storey = *scratch.currentStorey();
        const struct
        {
            uint32_t object;
            uint32_t element;
            const char* surface;
        } records[] = {{80, 10, "eNodeAnchorSideLeft_center"}, {81, 10, "eNodeAnchorSideLeft_side"}, {82, 60, "floor"}};
        for (const auto& entry : records)
        {
            Object* object = storey.object(Id(entry.object));
            arch::ObjectConstraint2 record(storey.element(Id(entry.element)), entry.surface, math::Transform3());
            record.setWorldTransform(object->localBox(), object->transform());
            object->setConstraints2WithoutCommand({record});
        }
        proto::arch::Architecture message;
        scratch.save(message);
        return message;
    }
};

TEST_F(LegacyRebuild, LoadedObjectsJoinTheirWallsAndRoomsWithoutHistory)
{
    const proto::arch::Architecture message = savedStorey();
    utilities::UndoCommandGroup open;
    architecture.setCurrentCommandGroup(&open);
    architecture.load(message, 9);
    EXPECT_TRUE(open.commands().empty());

    arch::Storey& storey = *architecture.currentStorey();
    arch::NodeList* contour = storey.nodeList(Id(20));
    arch::Node* south = storey.node(Id(10));
    Object* window = object(80);
    Object* wardrobe = object(81);
    Object* table = object(82);
    ASSERT_TRUE(contour && south && window && wardrobe && table);
    arch::Room* room = contour->room();
    ASSERT_NE(room, nullptr);

    // The window always looks for its wall; the wardrobe does because its
    // first record is on a node; the table takes the room.
    EXPECT_EQ(window->constraint().prevNode, south);
    EXPECT_EQ(wardrobe->constraint().prevNode, south);
    EXPECT_EQ(wardrobe->constraint().nodeAnchorSide, arch::eNodeAnchorSideLeft);
    EXPECT_EQ(table->constraint().nodeList, contour);
    EXPECT_EQ(table->constraint().prevNode, nullptr);
    EXPECT_NEAR(table->constraint().positionFromCenter.x, 0.5f, 1e-4f);
    EXPECT_NEAR(table->constraint().positionFromCenter.y, 0.5f, 1e-4f);

    const std::vector<Object*>& listed = contour->objects();
    EXPECT_NE(std::find(listed.begin(), listed.end(), window), listed.end());
    EXPECT_NE(std::find(listed.begin(), listed.end(), wardrobe), listed.end());
    std::vector<Object*> constrained;
    room->getConstrainedObjects(constrained);
    EXPECT_NE(std::find(constrained.begin(), constrained.end(), window), constrained.end());
    std::vector<Object*> onRoom;
    room->getRoomAttachedObjects(onRoom);
    EXPECT_EQ(onRoom, std::vector<Object*>{table});

    // The record stays out of the file.
    proto::arch::Storey saved;
    storey.save(saved);
    ASSERT_EQ(saved.objects_size(), 3);
    for (const proto::arch::Object& entry : saved.objects())
        EXPECT_FALSE(entry.has_constraint());
    architecture.setCurrentCommandGroup(nullptr);
}
} // namespace
