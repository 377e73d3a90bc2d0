// A storey's deletion seen from the scene: the plan draws only when asked for
// a frame, and the deletion is confirmed from a dialog that no input to the
// plan follows, so the deletion itself must ask for one, once the scene holds
// only what is left.
#include "RoomEntityFixture.h"

#include "Architecture/Architecture.h"
#include "Architecture/StoreyDesc.h"
#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/Application/ApplicationListener.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/WallEntity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace storeydeletionscenetest
{
// What the scene holds when a frame is asked for: the room entities and the
// wall entities standing on the upper level.
struct Drawn
{
    int rooms = 0;
    int upperWalls = 0;
};

// Counts, at each frame asked for, what the storey's node would draw once
// it took the frame's step (the walls made again, their entities updated).
class FrameWatcher : public core::ApplicationListener
{
public:
    FrameWatcher(core::StoreyNode& node, float upper) : node(node), upper(upper) {}

    void onRepaintRequested(int) override
    {
        node.setEditionModeState(core::eEditionModeState2D);
        Drawn drawn;
        for (const core::ElementEntity* entity : node.entities())
            drawn.rooms += entity->asRoomEntity() != nullptr;
        for (const core::WallEntity* entity : node.wallEntities())
        {
            const arch::Wall* wall = entity->wall();
            drawn.upperWalls += wall && !wall->isSlab() && wall->getAltitude() > upper - 0.01f;
        }
        frames.push_back(drawn);
    }

    core::StoreyNode& node;
    float upper;
    std::vector<Drawn> frames;
};

// The upper level: the first above the ground, where the ground room's
// ceiling ends.
float upperAltitude(const arch::Architecture& model)
{
    const std::vector<arch::Architecture::StoreyDesc*>& levels = model.storeyDescs();
    return levels.size() > 1 ? levels[1]->mAltitude : 0.0f;
}
} // namespace storeydeletionscenetest

using namespace storeydeletionscenetest;

// A ground room, and on the level above a room over it and one standing out:
// the deletion, its undo and its redo each ask for a frame, and when it is
// asked for the scene holds the upper rooms and walls, or none of them.
TEST(StoreyDeletion, EachStepAsksForAFrameOfWhatIsLeft)
{
    roomtest::RoomScene world;
    world.drawRoom(0.0f, 4.0f);
    arch::Architecture& model = world.scene.architecture();
    const float upper = upperAltitude(model);
    ASSERT_GT(upper, 2.0f);
    world.drawRoom(0.0f, 4.0f, upper);
    world.drawRoom(10.0f, 3.0f, upper);
    core::StoreyNode& node = world.scene.node();
    FrameWatcher watcher(node, upper);
    // The scene before: three rooms, the upper walls among the walls.
    watcher.onRepaintRequested(0);
    const Drawn whole = watcher.frames.back();
    ASSERT_EQ(whole.rooms, 3);
    ASSERT_GE(whole.upperWalls, 8);
    watcher.frames.clear();

    core::Application& application = world.application();
    application.addListener(&watcher);
    const auto lastFrame = [&watcher](const std::string& step) {
        EXPECT_FALSE(watcher.frames.empty()) << step << ": no frame asked for";
        return watcher.frames.empty() ? Drawn{-1, -1} : watcher.frames.back();
    };

    application.deleteStorey(1);
    Drawn drawn = lastFrame("deleted");
    EXPECT_EQ(drawn.rooms, 1);
    EXPECT_EQ(drawn.upperWalls, 0);
    watcher.frames.clear();

    application.undo();
    drawn = lastFrame("undone");
    EXPECT_EQ(drawn.rooms, 3);
    EXPECT_EQ(drawn.upperWalls, whole.upperWalls);
    watcher.frames.clear();

    application.redo();
    drawn = lastFrame("redone");
    EXPECT_EQ(drawn.rooms, 1);
    EXPECT_EQ(drawn.upperWalls, 0);
    application.removeListener(&watcher);
}
