// The four-walls drawing of the engine tests, typed through the view's real
// input and render items: Qt events go to the input item, each displayed
// frame is the render item's paint, and the model must come out the same.
#include "EngineItemsScene.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace fourwallsthroughitemstest
{
using itemstest::ItemsScene;
using itemstest::Pixel;

TEST(InputItem, FourWallsThroughTheItemsMakeOneRoom)
{
    ItemsScene scene;
    const Pixel corners[] = {{300, 200}, {700, 200}, {700, 600}, {300, 600}};
    for (size_t i = 0; i < 4; ++i)
        scene.drawWall(corners[i], corners[(i + 1) % 4]);

    EXPECT_FALSE(scene.application().hasCommandGroup());
    ASSERT_EQ(scene.storey().rooms().size(), 1u);
    EXPECT_EQ(scene.storey().controlPoints().size(), 4u);
    for (const Pixel& corner : corners)
    {
        const math::Vector3<float> expected = scene.groundPoint(corner.x, corner.y);
        bool found = false;
        for (const auto& entry : scene.storey().controlPoints())
            found = found || (std::fabs(entry.second->position().x - expected.x) < 1e-4f &&
                              std::fabs(entry.second->position().y - expected.y) < 1e-4f);
        EXPECT_TRUE(found) << corner.x << ", " << corner.y;
    }
    int analytics = 0;
    for (const std::string& line : scene.environment().logged(eLogLevelInfo))
        analytics += line.find("\"Free_wall_Add_new\"") != std::string::npos ? 1 : 0;
    EXPECT_EQ(analytics, 4);
}
} // namespace fourwallsthroughitemstest
