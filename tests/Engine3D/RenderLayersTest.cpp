/*
 * Tests how renderables move between the layer lists of a scene as their flags, visibility and
 * scene change, and how the underlying RenderList manages its storage. Flags set on a renderable
 * reach the fixture's scene, which forwards them to its layers, and describe() turns the resulting
 * lists into text that can be compared. The list tests need no scene and use RenderList directly,
 * including its replaceable allocation function.
 */
#include "RenderFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using engine3D::Renderable;
using engine3D::RenderList;
using rendertest::describe;

namespace
{
struct RenderLayers : rendertest::EngineFixture
{
    bool registered(const Renderable& renderable)
    {
        const std::vector<Renderable*>& all = engine.getRenderables();
        return std::find(all.begin(), all.end(), &renderable) != all.end();
    }

    // Renderables are locals of the test bodies, so they are destroyed before this scene and the
    // engine they refer to.
    rendertest::LayeredScene scene;
};

// Fails every allocation.
void* noMemory(size_t)
{
    return nullptr;
}
} // namespace

// One story told step by step: after each step every list of the layers
// reads as expected, along with the flags of the renderable the step is about.
TEST_F(RenderLayers, RegistrationFollowsFlagsVisibilityAndScene)
{
    Renderable a("a"), b("b"), c("c");
    EXPECT_EQ(a.getRenderFlags(), 0x8000);
    EXPECT_TRUE(registered(a));
    EXPECT_EQ(a.getScene(), nullptr);

    struct Step
    {
        const char* what;
        std::function<void()> run;
        // The renderable whose flags are compared after the step. The step may act on the scene
        // instead and leave these flags alone.
        const Renderable* subject;
        uint16_t flags;
        const char* layers;
    };
    // Order matters, since each step starts from the lists the previous one left. Bit n of the
    // flags selects layer n, so 48 (0x30) means layers 4 and 5, and 0x8000 is the visible bit,
    // which setRenderFlags neither sets nor clears. Adding directly to the scene leaves the
    // renderable's own flags alone, allows duplicates ("4:c,c") and ignores 0x0400, as bit 10 lies
    // past the ten layers. Removal moves the last entry into the gap, turning "5:a,b,c" into
    // "5:c,b".
    const std::vector<Step> steps{
        {"a into the scene", [&] { a.setScene(&scene); }, &a, 0x8000, ""},
        {"a flags 16", [&] { a.setRenderFlags(16); }, &a, 0x8010, "4:a"},
        {"a flags 16 to 32", [&] { a.setRenderFlags(32); }, &a, 0x8020, "5:a"},
        {"a flags 48", [&] { a.setRenderFlags(48); }, &a, 0x8030, "4:a 5:a"},
        {"a flags 48 to 32", [&] { a.setRenderFlags(32); }, &a, 0x8020, "5:a"},
        {"b hidden in the scene", [&] { b.setScene(&scene); b.setVisible(false); }, &b, 0x0000, "5:a"},
        {"b flags 32 while hidden", [&] { b.setRenderFlags(32); }, &b, 0x0020, "5:a"},
        {"b shown", [&] { b.setVisible(true); }, &b, 0x8020, "5:a,b"},
        {"c added with 0x8010", [&] { scene.addRenderable(&c, 0x8010); }, &c, 0x8000, "4:c 5:a,b"},
        {"c added with 0x0400", [&] { scene.addRenderable(&c, 0x0400); }, &c, 0x8000, "4:c 5:a,b"},
        {"c added twice", [&] { scene.addRenderable(&c, 0x0010); }, &c, 0x8000, "4:c,c 5:a,b"},
        {"c removed once", [&] { scene.removeRenderable(&c, 0x0010); }, &c, 0x8000, "4:c 5:a,b"},
        {"c joins layer 5", [&] { scene.addRenderable(&c, 0x0020); }, &c, 0x8000, "4:c 5:a,b,c"},
        {"a leaves layer 5 from the front", [&] { scene.removeRenderable(&a, 0x0020); }, &a, 0x8020, "4:c 5:c,b"},
        {"absent a removed again", [&] { scene.removeRenderable(&a, 0x0020); }, &a, 0x8020, "4:c 5:c,b"},
        {"b hidden", [&] { b.setVisible(false); }, &b, 0x0020, "4:c 5:c"},
        {"b hidden again", [&] { b.setVisible(false); }, &b, 0x0020, "4:c 5:c"},
        {"hidden b asks for the visible bit", [&] { b.setRenderFlags(0x8010); }, &b, 0x0010, "4:c 5:c"},
        {"b shown in layer 4", [&] { b.setVisible(true); }, &b, 0x8010, "4:c,b 5:c"},
        {"b leaves the scene", [&] { b.setScene(nullptr); }, &b, 0x8010, "4:c 5:c"},
        {"b flags without a scene", [&] { b.setRenderFlags(0x0200); }, &b, 0x8200, "4:c 5:c"},
        {"b back in the scene", [&] { b.setScene(&scene); }, &b, 0x8200, "4:c 5:c 9:b"},
    };
    for (const Step& step : steps)
    {
        step.run();
        EXPECT_EQ(describe(scene.layers), step.layers) << step.what;
        EXPECT_EQ(step.subject->getRenderFlags(), step.flags) << step.what;
    }

    EXPECT_EQ(scene.getRenderLayerCount(), 10);
    EXPECT_EQ(scene.getRenderLayerMask(9), 0x200);
    EXPECT_EQ(scene.getRenderLayerMask(0), 0x1);
    // c was added to the scene directly and never given a scene of its own, so it is taken out of
    // layers 4 and 5 by hand before it is destroyed.
    scene.removeRenderable(&c, 0x0030);
    a.setScene(nullptr);
}

TEST_F(RenderLayers, DestroyedRenderableLeavesEveryLayer)
{
    auto a = std::make_unique<Renderable>("a");
    Renderable b("b");
    a->setScene(&scene);
    b.setScene(&scene);
    // 0x0231 has bits 0, 4, 5 and 9 set, so a sits alone in two layers and shares two with b.
    a->setRenderFlags(0x0231);
    b.setRenderFlags(0x0030);
    ASSERT_EQ(describe(scene.layers), "0:a 4:a,b 5:a,b 9:a");
    a.reset();
    EXPECT_EQ(describe(scene.layers), "4:b 5:b");
}

TEST_F(RenderLayers, ListsGrowExactlyAndKeepSpareItemsWhenAsked)
{
    int objects[4] = {};
    for (const bool keep : {false, true})
    {
        SCOPED_TRACE(keep ? "keeping spare items" : "plain");
        RenderList<int> list;
        list.keepSpareItems = keep;
        EXPECT_EQ(list.items, nullptr);
        for (int& object : objects)
        {
            ASSERT_TRUE(list.push(&object));
            // A push to a full list grows it by exactly one slot.
            EXPECT_EQ(list.capacity, list.count);
        }
        // Shrinking lowers the count alone. The capacity stays at 4 and the slots behind the count
        // keep their old pointers.
        ASSERT_TRUE(list.resize(1));
        EXPECT_EQ(list.capacity, 4u);
        // Growing within the capacity: the slots still hold their pointers.
        ASSERT_TRUE(list.resize(3));
        EXPECT_EQ(list[2], &objects[2]);

        // A reallocation keeps the spare slots only when asked to.
        ASSERT_TRUE(list.resize(1));
        // Exceeds the capacity of 4 and so forces a new block. Without keepSpareItems only the one
        // counted entry is carried over and slots 1 to 3 come out null.
        ASSERT_TRUE(list.reserve(6));
        EXPECT_EQ(list.capacity, 6u);
        ASSERT_TRUE(list.resize(6));
        for (uint32_t i = 1; i < 4; ++i)
            EXPECT_EQ(list[i], keep ? &objects[i] : nullptr) << i;
        EXPECT_EQ(list[4], nullptr);
        EXPECT_EQ(list[5], nullptr);

        list.release();
        EXPECT_EQ(list.items, nullptr);
        EXPECT_EQ(list.capacity, 0u);
        EXPECT_EQ(list.count, 0u);
    }
}

TEST_F(RenderLayers, FailedAllocationLeavesTheListAsItWas)
{
    int objects[3] = {};
    RenderList<int> list;
    list.keepSpareItems = true;
    list.push(&objects[0]);
    list.push(&objects[1]);
    // Leaves a count of 1 in a capacity of 2, so there is one spare slot for the push below.
    list.resize(1);
    int** const items = list.items;

    // The allocation function is shared by all RenderList<int> objects. The results are therefore
    // stored first and checked after malloc is back in place.
    RenderList<int>::allocate = &noMemory;
    const bool pushed = list.push(&objects[2]);
    const bool resized = list.resize(5);
    const bool reserved = list.reserve(9);
    RenderList<int>::allocate = &std::malloc;

    EXPECT_TRUE(pushed); // the spare slot needed no allocation
    EXPECT_FALSE(resized);
    EXPECT_FALSE(reserved);
    EXPECT_EQ(list.items, items);
    EXPECT_EQ(list.capacity, 2u);
    EXPECT_EQ(list.count, 2u);
    EXPECT_EQ(list[0], &objects[0]);
    // The push overwrote the pointer to objects[1] that the spare slot still held.
    EXPECT_EQ(list[1], &objects[2]);
}
