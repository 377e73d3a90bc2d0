/*
 * Tests the render engine's list of live renderables, the id colours that lead back to them, and
 * the effect of render flags on materials. Renderables enter and leave the engine's list through
 * their constructors and destructors, so the tests drive it just by creating and resetting them
 * while the fixture's engine exists. The helpers turn an id colour into the three bytes of an
 * 8-bit target and ask the engine which renderable those bytes stand for.
 */
#include "Engine3D/Material.h"
#include "RenderFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <unordered_set>
#include <vector>

namespace e3 = engine3D;

namespace
{
// The bytes an 8-bit target stores for the colour.
uint32_t idReadBack(const e3::Renderable& renderable, uint8_t bytes[3])
{
    uint32_t id = 0;
    for (int channel = 0; channel < 3; ++channel)
    {
        // Each channel must be a whole multiple of 1/255, or rounding in the target could turn one
        // id into another.
        const float scaled = renderable.getIdColour()[channel] * 255.0f;
        bytes[channel] = uint8_t(std::lround(scaled));
        EXPECT_NEAR(scaled, bytes[channel], 1e-3f);
        // Red is the highest byte: the bytes 1, 134, 160 give 65536 + 34304 + 160 = 100000.
        id = id << 8 | bytes[channel];
    }
    return id;
}

// Every live renderable has its own colour, and the colour read back names it.
void expectDistinctColoursThatDecode(const e3::RenderEngine& engine,
                                     const std::vector<std::unique_ptr<e3::Renderable>>& renderables)
{
    std::unordered_set<uint32_t> seen;
    size_t failures = 0;
    for (const auto& renderable : renderables)
    {
        if (!renderable)
            continue;
        uint8_t bytes[3];
        const uint32_t id = idReadBack(*renderable, bytes);
        // Id 0 is never valid, since black stands for no renderable.
        const bool fresh = id != 0 && seen.insert(id).second;
        const bool decodes = engine.findRenderableByIdColour(bytes[0], bytes[1], bytes[2]) == renderable.get();
        // Reports the first four failures in detail and only counts the rest, so a broken scheme
        // does not print 100000 messages.
        if ((!fresh || !decodes) && ++failures < 5)
            ADD_FAILURE() << "id " << id << (fresh ? "" : " repeated") << (decodes ? "" : " does not decode");
    }
    EXPECT_EQ(failures, 0u);
}
} // namespace

class RenderEngine : public rendertest::EngineFixture
{
};

TEST_F(RenderEngine, InstanceFlagsAndMaterials)
{
    EXPECT_EQ(e3::RenderEngine::instance(), &engine);
    EXPECT_EQ(engine.getRenderFlags(), 0);
    EXPECT_FALSE(engine.isInitialised());

    auto shared = std::make_shared<e3::Material>();
    auto own = std::make_shared<e3::Material>();
    // The renderable called bare has no material, and changing the flags has to cope with that.
    e3::Renderable a("a"), b("b"), c("c"), bare("bare");
    a.setMaterial(shared);
    b.setMaterial(shared);
    c.setMaterial(own);
    // Makes the first pass of the loop set the value that is already there, which must mark the
    // materials dirty all the same.
    engine.setRenderFlags(10);
    for (const int32_t flags : {10, 15})
    {
        shared->setShaderDirty(false);
        own->setShaderDirty(false);
        engine.setRenderFlags(flags);
        EXPECT_EQ(engine.getRenderFlags(), flags);
        EXPECT_TRUE(shared->isShaderDirty()) << flags;
        EXPECT_TRUE(own->isShaderDirty()) << flags;
    }
}

TEST_F(RenderEngine, RegistryKeepsTheOrderOfTheOthers)
{
    std::vector<std::unique_ptr<e3::Renderable>> renderables;
    for (const char* name : {"a", "b", "c", "d"})
        renderables.push_back(std::make_unique<e3::Renderable>(name));
    const auto order = [this] {
        std::string text;
        for (const e3::Renderable* renderable : engine.getRenderables())
            text += renderable->getName();
        return text;
    };
    EXPECT_EQ(order(), "abcd");
    {
        e3::Renderable passing("x");
        EXPECT_EQ(order(), "abcdx");
    }
    EXPECT_EQ(order(), "abcd");
    renderables[1].reset();
    EXPECT_EQ(order(), "acd");
    renderables.push_back(std::make_unique<e3::Renderable>("e"));
    renderables[0].reset();
    EXPECT_EQ(order(), "cde");
    EXPECT_EQ(engine.getRenderableCount(), 3u);

    // Many destructions in creation order leave the survivors in order.
    std::vector<std::unique_ptr<e3::Renderable>> crowd;
    for (int i = 0; i < 1000; ++i)
        crowd.push_back(std::make_unique<e3::Renderable>("n"));
    for (auto& renderable : crowd)
        renderable.reset();
    EXPECT_EQ(order(), "cde");
}

TEST_F(RenderEngine, IdColoursStayDistinctAndDecodeBack)
{
    // More than 65536 renderables, so the ids need all three colour channels.
    std::vector<std::unique_ptr<e3::Renderable>> renderables(100000);
    for (auto& renderable : renderables)
        renderable = std::make_unique<e3::Renderable>();
    expectDistinctColoursThatDecode(engine, renderables);

    // Half of them go; the new ones take their ids.
    for (size_t i = 0; i < renderables.size(); i += 2)
        renderables[i].reset();
    EXPECT_EQ(engine.findRenderableByIdColour(0, 0, 1), nullptr);
    for (size_t i = 0; i < renderables.size(); i += 2)
        renderables[i] = std::make_unique<e3::Renderable>();
    expectDistinctColoursThatDecode(engine, renderables);
    // Without reuse, the 50000 replacements would push the ids up to 150000.
    for (const auto& renderable : renderables)
        EXPECT_LE(renderable->getId(), 100000u);
    EXPECT_EQ(engine.findRenderableByIdColour(0, 0, 0), nullptr);
}
