/*
 * Checks how an architecture derives its levels from the altitudes of its node lists and the tops
 * of its rooms. Each test builds lists with square(), and levels() reads the derived descriptions
 * back as one string, so a single comparison covers order, altitude, name and status. Most changes
 * go through the calls without command and show up at the next storeyDescs() read; only the
 * deletion of a level runs between begin() and end(), because it is undone afterwards.
 */
#include "NodeListFixture.h"

#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/StoreyDesc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using arch::NodeList;
using StoreyDesc = arch::Architecture::StoreyDesc;

namespace
{
class StoreyLevels : public arch_test::NodeListFixture
{
protected:
    // A closed square of four nodes without command at the altitude, every
    // side `height` high, with a room when asked.
    NodeList* square(float altitude, float height = 2.5f, bool room = false, bool ceiling = true)
    {
        arch::NodeListSnapshot snapshot;
        snapshot.id = architecture.newId();
        NodeList* list = storey.createNodeListWithoutCommand(snapshot);
        for (const math::Vector2<float>& corner : std::vector<math::Vector2<float>>{{0, 0}, {4, 0}, {4, 4}, {0, 4}})
        {
            arch::Node* node = makeNode(corner.x, corner.y);
            // Height is held per anchor side, so prev and next times left and right make four
            // settings for each node, sixteen for the square.
            for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
                for (arch::ENodeAnchorSide side : {arch::eNodeAnchorSideLeft, arch::eNodeAnchorSideRight})
                    node->anchorSide(anchor, side)->setHeightWithoutCommand(height);
            list->appendNodeWithoutCommand(node);
        }
        list->closeWithoutCommand();
        list->setAltitudeWithoutCommand(altitude);
        if (room)
        {
            // The room refers to its contour by id, so the list has to exist in the storey before
            // the room is created.
            arch::RoomSnapshot roomSnapshot;
            roomSnapshot.id = architecture.newId();
            roomSnapshot.contourId = list->getId();
            storey.createRoomWithoutCommand(roomSnapshot)->setIsCeilingVisibleWithoutCommand(ceiling);
        }
        return list;
    }
    // "altitude name status" per level.
    std::string levels() const
    {
        std::string text;
        for (const StoreyDesc* desc : architecture.storeyDescs())
        {
            char altitude[32];
            // %g prints six significant digits, which hides float noise (2.7f gives "2.7") but
            // still tells 2.7008 from 2.7, so a level that took the altitude of a later list would
            // show.
            std::snprintf(altitude, sizeof(altitude), "%g", desc->mAltitude);
            text += (text.empty() ? "" : " | ") + std::string(altitude) + " '" + desc->mName + "' " +
                    std::to_string(desc->mStatus);
        }
        return text;
    }
};

TEST_F(StoreyLevels, LevelsComeFromListAltitudesAndRoomTops)
{
    EXPECT_EQ("0 'STOREY_GROUND_FLOOR' 2", levels());

    // The second level comes from the room, not from a list: its top is at 2.75, which is 0.25
    // above the 2.5 high sides. The same list therefore lies at level 0 and below level 1.
    NodeList* ground = square(0.0f, 2.5f, true, true);
    EXPECT_EQ("0 'STOREY_GROUND_FLOOR' 2 | 2.75 '' 0", levels());
    const std::vector<StoreyDesc*>& descs = architecture.storeyDescs();
    EXPECT_EQ(std::vector<NodeList*>{ground}, descs[0]->mAllNodeLists.get());
    EXPECT_EQ(std::vector<NodeList*>{ground}, descs[0]->mNodeListsAt.get());
    EXPECT_TRUE(descs[0]->mNodeListsBelow.get().empty());
    EXPECT_EQ(std::vector<NodeList*>{ground}, descs[1]->mAllNodeLists.get());
    EXPECT_EQ(std::vector<NodeList*>{ground}, descs[1]->mNodeListsBelow.get());
    EXPECT_TRUE(descs[1]->mNodeListsAt.get().empty());

    // Without a visible ceiling the room adds no top level, so 2.75 goes although list and room
    // remain.
    ground->room()->setIsCeilingVisibleWithoutCommand(false);
    EXPECT_EQ("0 'STOREY_GROUND_FLOOR' 2", levels());

    NodeList* first = square(2.7f);
    // 0.0008 above the first list is close enough to share its level, which stays at 2.7; the
    // 2.702 list further down is 0.002 away and gets its own.
    square(2.7008f);
    EXPECT_EQ("0 'STOREY_GROUND_FLOOR' 2 | 2.7 '' 0", levels());
    EXPECT_EQ(2u, architecture.storeyDescs()[1]->mNodeListsAt.get().size());
    EXPECT_EQ(first, architecture.storeyDescs()[1]->mNodeListsAt.get().front());
    square(2.702f);
    // Created last but listed first: levels are sorted by altitude, not by creation.
    square(-1.0f);
    EXPECT_EQ("-1 '' 0 | 0 'STOREY_GROUND_FLOOR' 2 | 2.7 '' 0 | 2.702 '' 0", levels());
}

TEST_F(StoreyLevels, NumberedLevelsKeepTheirNamesUntilNoListReachesThem)
{
    square(0.0f);
    NodeList* upper = square(2.7f);
    // The arguments are the level's index and its new status. Status 1 gives the level a numbered
    // name, while the untouched level had status 0 and an empty name.
    architecture.setStoreyDescStatus(1, 1);
    EXPECT_EQ("0 'STOREY_GROUND_FLOOR' 2 | 2.7 'STOREY_FLOOR 1' 1", levels());
    // The number in the name depends on the unit setting: the same level is 1 in meters and 2
    // otherwise, and switching back restores 1.
    architecture.setInMeters(false);
    EXPECT_EQ("0 'STOREY_GROUND_FLOOR' 2 | 2.7 'STOREY_FLOOR 2' 1", levels());
    architecture.setInMeters(true);

    // The description survives while its lists change.
    StoreyDesc* level = architecture.storeyDescs()[1];
    square(2.7005f);
    EXPECT_EQ(level, architecture.storeyDescs()[1]);
    EXPECT_EQ("0 'STOREY_GROUND_FLOOR' 2 | 2.7 'STOREY_FLOOR 1' 1", levels());
    EXPECT_EQ(2u, level->mAllNodeLists.get().size());
    // Moved away, the lists leave the level, which disappears with its name.
    upper->setAltitudeWithoutCommand(5.0f);
    // The 2.7005 list was created last, so it is at the back. Both lists have to move, since
    // either one alone would still reach the level.
    storey.nodeLists().back()->setAltitudeWithoutCommand(5.0f);
    EXPECT_EQ("0 'STOREY_GROUND_FLOOR' 2 | 5 '' 0", levels());

    // Only indices 0 and 1 exist here, so 7 must change nothing.
    architecture.setStoreyDescStatus(7, 1);
    EXPECT_EQ("0 'STOREY_GROUND_FLOOR' 2 | 5 '' 0", levels());
}

TEST_F(StoreyLevels, DeletingTheFirstLevelDestroysItsListsAndKeepsItsName)
{
    square(0.0f);
    // Within tolerance of 0, so both lists belong to level 0 and go with it; only the one at 2.7
    // is left.
    square(0.0005f);
    NodeList* upper = square(2.7f);
    begin();
    architecture.deleteStorey(0);
    end();
    EXPECT_EQ(std::vector<NodeList*>{upper}, storey.nodeLists());
    EXPECT_EQ("0 'STOREY_GROUND_FLOOR' 2 | 2.7 '' 0", levels());
    undo();
    EXPECT_EQ(3u, storey.nodeLists().size());
    // Two lists on the ground level and one on the upper. Without rooms no list counts for two
    // levels, so the sum is 3.
    EXPECT_EQ(3u, architecture.storeyDescs()[0]->mAllNodeLists.get().size() +
                      architecture.storeyDescs()[1]->mAllNodeLists.get().size());
}

TEST_F(StoreyLevels, LookUpsAndAQuietRederivation)
{
    // The ground level at 0 exists without a list, so the look-ups choose between 0 and 2.7005.
    square(2.7005f);
    EXPECT_FLOAT_EQ(2.7005f, architecture.nearestStoreyAltitude(2.7f));
    EXPECT_FLOAT_EQ(0.0f, architecture.nearestStoreyAltitude(-1.0f));
    EXPECT_FLOAT_EQ(2.7005f, architecture.storeyAltitudeAbove(0.0f));
    // Nothing lies above 3, and the answer is then 0 rather than the highest level.
    EXPECT_FLOAT_EQ(0.0f, architecture.storeyAltitudeAbove(3.0f));
    EXPECT_EQ(architecture.storeyDescs()[1], architecture.storeyDescAtAltitude(2.7f));

    // A change that leaves every level as it was: same pointers, and a
    // reader of the levels is not evaluated again.
    int evaluations = 0;
    // Reading storeyDescs() inside the binding is what makes the property depend on the levels;
    // the counter shows how often it really ran.
    struct Reader
    {
        int binding()
        {
            architecture->storeyDescs();
            return ++*count;
        }
        void emptySlot() {}
        arch::Architecture* architecture;
        int* count;
    } reader{&architecture, &evaluations};
    utilities::Property<int, Reader, &Reader::binding, &Reader::emptySlot> watcher(&reader);
    watcher.get();
    // A copy, so that it holds the old pointers whatever happens to the architecture's own list.
    const std::vector<StoreyDesc*> before = architecture.storeyDescs();
    storey.nodeLists().front()->setAltitudeWithoutCommand(2.7006f);
    EXPECT_EQ(before, architecture.storeyDescs());
    watcher.get();
    EXPECT_EQ(1, evaluations);
}
} // namespace
