/*
 * Checks a sort over ranges of renderable pointers together with four orders that can be handed to
 * it. The random test draws lists from one shared population, shapes each by a pattern, sorts two
 * copies and compares them with the input and with each other. Another test counts comparisons on
 * an adversarial input, and a third covers ranges of zero and one element. The last calls the
 * orders directly on pairs, so a failure there points at an order and not at the sort. The random
 * test uses a single generator for the population and the lists, so adding or removing a draw
 * changes every later list.
 */
#include "Engine3D/Material.h"
#include "Engine3D/RenderOrders.h"
#include "Engine3D/ShaderProgram.h"
#include "Engine3D/SortRenderables.h"
#include "Engine3D/Texture.h"
#include "RenderFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace e3 = engine3D;

namespace
{
using Order = bool (*)(const e3::Renderable*, const e3::Renderable*);

struct NamedOrder
{
    const char* name;
    Order less;
};

// The random test picks an entry by run % 4, so a fifth order needs that divisor changed as well
// or it is never run.
const NamedOrder kOrders[] = {{"lessByHeight", &e3::lessByHeight},
                              {"lessForOverlay", &e3::lessForOverlay},
                              {"lessForElements", &e3::lessForElements},
                              {"lessForShadowCasters", &e3::lessForShadowCasters}};

// Renderables with few distinct keys (many ties), some NaN keys, a few
// materials (opaque, transparent, textured with and without alpha) and some
// without any material.
struct Population
{
    // Takes the generator by reference: the draws made here move it on, and the caller's lists
    // continue from there.
    explicit Population(std::mt19937& random)
    {
        auto alpha = std::make_shared<e3::Texture>("alpha", 4, 4, true, e3::Texture::kFormatRGBA, 1, 0);
        auto plain = std::make_shared<e3::Texture>("plain", 4, 4, false, e3::Texture::kFormatRGB, 1, 0);
        for (int i = 0; i < 6; ++i)
        {
            // Opacity alternates while the texture changes every two steps. Materials 0 and 1 have
            // no texture, 2 and 3 the plain one, 4 and 5 the one with alpha, and the odd one of
            // each pair is half transparent.
            auto material = std::make_shared<e3::Material>();
            if (i % 2)
                material->setOpacity(0.5f);
            if (i >= 2)
                material->setTexture(0, i >= 4 ? alpha : plain);
            // Gives 0, 1, 2, 0, 1, 2 over the six materials. The values only have to differ as
            // sort keys.
            material->setShadowCosTheta(float(i % 3));
            materials.push_back(material);
        }
        std::uniform_int_distribution<int> pick(0, 9);
        for (int i = 0; i < 400; ++i)
        {
            auto renderable = std::make_unique<e3::Renderable>();
            // One roll decides both oddities, about one renderable in ten each: 0 gives a NaN
            // distance, 1 leaves the material out. No renderable gets both.
            const int roll = pick(random);
            // A plain < on floats finds NaN equivalent to every number, which is no valid sorting
            // order, so the orders under test need a rule of their own for these keys.
            renderable->sortDistance = roll == 0 ? std::numeric_limits<float>::quiet_NaN() : float(pick(random));
            renderable->renderOrder = uint32_t(pick(random) % 3);
            if (roll != 1)
                renderable->setMaterial(materials[size_t(pick(random)) % materials.size()]);
            renderables.push_back(std::move(renderable));
        }
    }

    std::vector<std::shared_ptr<e3::Material>> materials;
    // Held by pointer so that each renderable keeps its address. The lists store raw pointers to
    // them, so the population has to outlive every list made from it.
    std::vector<std::unique_ptr<e3::Renderable>> renderables;
};

// The random test casts 0 to 4 to this type, so the enumerators must stay consecutive from 0 and
// their number must match the % 5 there.
enum class Pattern
{
    Random,
    Sorted,
    Reversed,
    Sawtooth,
    OrganPipe,
};

// Draws with replacement, so a list can hold the same pointer several times, and one longer than
// the 400 renderables must. The shaping uses the standard library's stable sort under the order
// being tested, which keeps the input independent of the sort under test.
std::vector<e3::Renderable*> makeList(const Population& population, size_t size, Pattern pattern, Order less,
                                      std::mt19937& random)
{
    // The upper bound is inclusive. An empty population would make it wrap round to a huge value.
    std::uniform_int_distribution<size_t> pick(0, population.renderables.size() - 1);
    std::vector<e3::Renderable*> list(size);
    for (e3::Renderable*& entry : list)
        entry = population.renderables[pick(random)].get();
    switch (pattern)
    {
    case Pattern::Random: break;
    case Pattern::Sorted: std::stable_sort(list.begin(), list.end(), less); break;
    // Ties are turned round too, so equal elements do not keep the sequence the stable sort gave
    // them.
    case Pattern::Reversed:
        std::stable_sort(list.begin(), list.end(), less);
        std::reverse(list.begin(), list.end());
        break;
    case Pattern::Sawtooth:
        // Sorted runs of 97, the last one cut off at the end of the list: size 200 gives 0 to 97,
        // 97 to 194 and 194 to 200.
        for (size_t start = 0; start < size; start += 97)
            std::stable_sort(list.begin() + ptrdiff_t(start), list.begin() + ptrdiff_t(std::min(size, start + 97)),
                             less);
        break;
    case Pattern::OrganPipe:
        // Rises through the first half and falls through the second. An odd size puts the extra
        // element in the falling half: size 5 splits into 2 and 3.
        std::stable_sort(list.begin(), list.begin() + ptrdiff_t(size / 2), less);
        std::stable_sort(list.begin() + ptrdiff_t(size / 2), list.end(), less);
        std::reverse(list.begin() + ptrdiff_t(size / 2), list.end());
        break;
    }
    return list;
}
} // namespace

class SortRenderables : public rendertest::EngineFixture
{
};

class RenderOrders : public rendertest::EngineFixture
{
};

// Seeded lists of every size up to 5,000 and every pattern, under the four
// orders in turn: each result is a permutation of its input, sorted under the
// order, and the same every time for the same input.
TEST_F(SortRenderables, SeededListsComeOutSortedPermutedAndRepeatable)
{
    std::mt19937 random(20261212);
    const Population population(random);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int failures = 0;
    // Stops after five failing runs, so a broken sort does not flood the report.
    for (int run = 0; run < 10000 && failures < 5; ++run)
    {
        const NamedOrder& order = kOrders[run % 4];
        // The pattern moves on once per four runs, so 20 runs in a row cover every pairing of
        // order and pattern. Run 37 takes order 37 % 4 = 1 and pattern 9 % 5 = 4, the organ pipe.
        const Pattern pattern = Pattern((run / 4) % 5);
        // The first 64 runs take the sizes 0 to 63 in turn. After that the sixth power favours
        // short lists: a draw of 0.5 gives 5000 / 64, cut to 78, and draws below about 0.24 give
        // an empty list.
        const size_t size = run < 64 ? size_t(run) : size_t(5000.0 * std::pow(unit(random), 6.0));
        const std::vector<e3::Renderable*> input = makeList(population, size, pattern, order.less, random);

        std::vector<e3::Renderable*> sorted = input;
        e3::sortRenderables(sorted.data(), sorted.data() + sorted.size(), order.less);
        std::vector<e3::Renderable*> again = input;
        e3::sortRenderables(again.data(), again.data() + again.size(), order.less);

        // Sorting both by address compares them as multisets: a result that lost one pointer and
        // doubled another would still have the right size but fails here.
        std::vector<e3::Renderable*> before = input, after = sorted;
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        const bool permutation = before == after;
        const bool ordered = std::is_sorted(sorted.begin(), sorted.end(), order.less);
        // Compares pointers and not keys, so tied elements must also land in the same places both
        // times. Stability is not asked for.
        const bool repeatable = sorted == again;
        if (!permutation || !ordered || !repeatable)
        {
            ++failures;
            ADD_FAILURE() << "run " << run << ", " << order.name << ", pattern " << int(pattern) << ", size " << size
                          << (permutation ? "" : ": not a permutation") << (ordered ? "" : ": not sorted")
                          << (repeatable ? "" : ": not repeatable");
        }
    }
}

// The classic median-of-three killer sequence stays well within n log n.
TEST_F(SortRenderables, MedianOfThreeKillerStaysWithinNLogN)
{
    const size_t n = 100000;
    const size_t k = n / 2;
    std::vector<float> keys(n);
    // With n = 8 and k = 4 this gives 1 5 3 7 2 4 6 8. The keys are a permutation of 1 to n as
    // long as k is even, and floats hold whole numbers of this size exactly.
    for (size_t i = 1; i <= k; ++i)
    {
        keys[i - 1] = float(i % 2 ? i : k + i - 1);
        keys[k + i - 1] = float(2 * i);
    }
    std::vector<std::unique_ptr<e3::Renderable>> renderables(n);
    std::vector<e3::Renderable*> list(n);
    for (size_t i = 0; i < n; ++i)
    {
        renderables[i] = std::make_unique<e3::Renderable>();
        renderables[i]->sortDistance = keys[i];
        list[i] = renderables[i].get();
    }
    uint64_t comparisons = 0;
    // The counter is captured by reference, so copies of the comparator made inside the sort still
    // add to the same total.
    e3::sortRenderables(list.data(), list.data() + n, [&comparisons](const e3::Renderable* a, const e3::Renderable* b) {
        ++comparisons;
        return e3::lessByHeight(a, b);
    });
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), &e3::lessByHeight));
    // The bound is about 6.6 million comparisons (log2 of 100,000 is about 16.6), while n squared
    // would be 10 billion.
    EXPECT_LT(double(comparisons), 4.0 * double(n) * std::log2(double(n)));
}

TEST_F(SortRenderables, EmptyAndSingleRangesStayAsTheyAre)
{
    e3::Renderable one("one");
    e3::Renderable* list[1] = {&one};
    e3::sortRenderables(list, list, &e3::lessForElements);
    e3::sortRenderables(list, list + 1, &e3::lessForElements);
    // One check serves both calls, since neither may change the array.
    EXPECT_EQ(list[0], &one);
}

// Pairs of renderables set up by a case and the answer of the order both ways.
TEST_F(RenderOrders, KeysDecideInTurn)
{
    const auto opaque = std::make_shared<e3::Material>();
    const auto transparent = std::make_shared<e3::Material>();
    transparent->setOpacity(0.5f);
    // Declared first: the material hands its program back when it goes.
    e3::ShaderProgram program;
    const auto withProgram = std::make_shared<e3::Material>();
    withProgram->setShaderProgramPointer(&program);
    const auto alphaTexture = std::make_shared<e3::Texture>("a", 4, 4, true, e3::Texture::kFormatRGBA, 1, 0);
    const auto plainTexture = std::make_shared<e3::Texture>("p", 4, 4, false, e3::Texture::kFormatRGB, 1, 0);
    const auto alphaTextured = std::make_shared<e3::Material>();
    alphaTextured->setTexture(0, alphaTexture);
    const auto plainTextured = std::make_shared<e3::Material>();
    plainTextured->setTexture(0, plainTexture);
    // The alpha texture sits in slot 1 and slot 0 stays empty, to show that the shadow caster
    // order looks at slot 0 only.
    const auto secondSlotAlpha = std::make_shared<e3::Material>();
    secondSlotAlpha->setTexture(1, alphaTexture);
    const auto steep = std::make_shared<e3::Material>();
    steep->setShadowCosTheta(-0.9f);
    e3::Light lamp;
    const float nan = std::numeric_limits<float>::quiet_NaN();

    struct Case
    {
        const char* what;
        Order less;
        std::shared_ptr<e3::Material> materialA, materialB;
        float keyA, keyB;
        uint32_t orderA, orderB;
        // Both directions are stated because one answer cannot tell a tie from a reversed order: a
        // tie is false both ways, and true both ways would be no order.
        bool aBeforeB, bBeforeA;
    };
    // Each row keeps the keys that rank higher equal, or sets a lower one against the expected
    // answer. In the first row distance alone would put b first (9 against 1), so only opacity can
    // explain a before b.
    const Case cases[] = {
        {"opaque before transparent, however near", &e3::lessForElements, opaque, transparent, 1, 9, 0, 0, true,
         false},
        {"transparent: farther first", &e3::lessForElements, transparent, transparent, 9, 1, 0, 0, true, false},
        {"opaque without keys: no program first", &e3::lessForElements, opaque, withProgram, 0, 0, 0, 0, true,
         false},
        {"then textures key", &e3::lessForElements, opaque, plainTextured, 0, 0, 0, 0, true, false},
        {"then the shadow angle", &e3::lessForElements, steep, opaque, 0, 0, 0, 0, true, false},
        {"a missing material counts as opaque", &e3::lessForElements, nullptr, transparent, 0, 0, 0, 0, true,
         false},
        {"NaN counts as farthest", &e3::lessForElements, transparent, transparent, nan, 1e30f, 0, 0, true, false},
        {"NaN ties NaN", &e3::lessForElements, transparent, transparent, nan, nan, 0, 0, false, false},
        {"overlay: order 3 before 5 although nearer", &e3::lessForOverlay, opaque, opaque, 1, 9, 3, 5, true,
         false},
        {"overlay: equal order, farther first", &e3::lessForOverlay, opaque, opaque, 9, 1, 4, 4, true, false},
        {"height: smaller first", &e3::lessByHeight, opaque, opaque, 1, 4, 9, 0, true, false},
        {"height: a tie above and below passes to the order", &e3::lessByHeight, opaque, opaque, 4, 4, 1, 2, true,
         false},
        {"height: NaN last", &e3::lessByHeight, opaque, opaque, 1e30f, nan, 0, 0, true, false},
        {"casters: alpha-textured after the others", &e3::lessForShadowCasters, plainTextured, alphaTextured, 0, 0,
         0, 0, true, false},
        {"casters: no slot-0 texture is not alpha-textured", &e3::lessForShadowCasters, secondSlotAlpha,
         alphaTextured, 0, 0, 0, 0, true, false},
        {"casters: a missing material neither", &e3::lessForShadowCasters, nullptr, alphaTextured, 0, 0, 0, 0, true,
         false},
        {"casters: equal materials tie", &e3::lessForShadowCasters, plainTextured, plainTextured, 0, 0, 0, 0, false,
         false},
    };
    for (const Case& c : cases)
    {
        e3::Renderable a("a"), b("b");
        a.setMaterial(c.materialA);
        b.setMaterial(c.materialB);
        a.sortDistance = c.keyA;
        b.sortDistance = c.keyB;
        a.renderOrder = c.orderA;
        b.renderOrder = c.orderB;
        EXPECT_EQ(c.less(&a, &b), c.aBeforeB) << c.what;
        EXPECT_EQ(c.less(&b, &a), c.bBeforeA) << c.what;
    }

    // Point-light keys come between program and textures.
    e3::Renderable lit("lit"), dark("dark");
    lit.setMaterial(std::make_shared<e3::Material>());
    dark.setMaterial(std::make_shared<e3::Material>());
    lit.addPointLight(&lamp);
    // Set after addPointLight, so the material ends with a count of 0 whatever that call did to
    // it. The unlit renderable still has to come first.
    lit.getMaterial()->setPointLightCount(0);
    EXPECT_TRUE(e3::lessForElements(&dark, &lit));
    EXPECT_FALSE(e3::lessForElements(&lit, &dark));
}
