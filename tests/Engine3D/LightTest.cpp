/*
 * Checks the links between lights, the renderables that take them, their materials and the shadow
 * map pool. Adding or removing a light on a renderable changes the renderable's lists and keys and
 * its material's counts, and for a shadow light also one of the light's two caster lists, so the
 * tests compare all these sides after a call. The pool is a single shared instance that lists the
 * living lights, those that cast shadows and the shadow map records, and a light and its record
 * point at each other. Further tests cover the light's own shadow camera: its defaults by type,
 * its view matrix and its fit around the lit box.
 */
#include "Engine3D/DynamicStorage.h"
#include "Engine3D/LightingKey.h"
#include "Engine3D/Material.h"
#include "Engine3D/SceneNode.h"
#include "Expectations.h"
#include "Math/Transform3.h"
#include "RenderFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace light_test
{
namespace e3 = engine3D;
using V3 = math::Vector3<float>;
using rendertest::names;

namespace
{
// A renderable's light keys are sums of light addresses, so the tests can build the expected key
// by adding these numbers.
uintptr_t address(const e3::Light& light)
{
    return reinterpret_cast<uintptr_t>(&light);
}

// A material left at its defaults counts as opaque, which is what lets a renderable with dynamic
// storage batch. Each call makes a new one, so light counts are not shared between renderables by
// accident.
std::shared_ptr<e3::Material> opaqueMaterial()
{
    return std::make_shared<e3::Material>();
}

// Gives the expected list a type that EXPECT_EQ can compare. The comparison includes order and
// duplicates.
std::vector<e3::Light*> lightsOf(std::initializer_list<e3::Light*> lights)
{
    return std::vector<e3::Light*>(lights);
}
} // namespace

// The fixture has the same name as the engine class, so the tests must write e3::Light for the
// light itself. The same holds for the pool's fixture below.
class Light : public rendertest::EngineFixture
{
};

class ShadowMapPool : public rendertest::EngineFixture
{
};

TEST_F(Light, RenderablesListTheirLightsAndJoinOneCasterList)
{
    e3::Light sun, lamp;
    auto material = opaqueMaterial();
    e3::Renderable plain("plain");
    plain.setMaterial(material);

    // The same shadow light twice changes nothing the second time.
    for (int round = 0; round < 2; ++round)
    {
        plain.addShadowLight(&sun);
        EXPECT_EQ(plain.getShadowLights(), lightsOf({&sun}));
        EXPECT_EQ(plain.getShadowLightsKey(), address(sun));
        EXPECT_EQ(names(sun.mNonBatchableCasters), "plain");
        EXPECT_TRUE(sun.mBatchableCasters.empty());
        EXPECT_EQ(material->getShadowMapCount(), 1);
    }
    // A point light twice is listed and counted twice.
    plain.addPointLight(&lamp);
    // Nothing filters a repeated point light, unlike a repeated shadow light. The key therefore
    // holds the address twice, and one removal takes out one of the two entries.
    plain.addPointLight(&lamp);
    EXPECT_EQ(plain.getPointLights(), lightsOf({&lamp, &lamp}));
    EXPECT_EQ(plain.getPointLightsKey(), 2 * address(lamp));
    EXPECT_EQ(plain.getLightsKey(), 2 * address(lamp) + address(sun));
    EXPECT_EQ(material->getPointLightCount(), 2);
    plain.removePointLight(&lamp);
    EXPECT_EQ(plain.getPointLightsKey(), address(lamp));
    EXPECT_EQ(material->getPointLightCount(), 1);
    // Removing an absent light still brings the counts to the list sizes.
    material->setPointLightCount(5);
    // The counts are set wrong on purpose. The sun is no point light of this renderable and the
    // lamp no shadow light, so both removals find nothing, yet each count goes from 5 back to the
    // one entry in its list.
    material->setShadowMapCount(5);
    plain.removePointLight(&sun);
    plain.removeShadowLight(&lamp);
    EXPECT_EQ(material->getPointLightCount(), 1);
    EXPECT_EQ(material->getShadowMapCount(), 1);

    // A dynamic storage with an opaque material batches; the list follows the
    // material when the owner reports the change.
    e3::Renderable wall("wall");
    wall.createDynamicStorage();
    e3::Renderable bare("bare");
    // Dynamic storage alone is not enough to batch: this renderable has no material, so it joins
    // the other list.
    bare.createDynamicStorage();
    auto wallMaterial = opaqueMaterial();
    wall.setMaterial(wallMaterial);
    wall.addShadowLight(&sun);
    bare.addShadowLight(&sun);
    EXPECT_EQ(names(sun.mBatchableCasters), "wall");
    EXPECT_EQ(names(sun.mNonBatchableCasters), "plain,bare");
    // The old answer must be read before the opacity changes, because afterwards the renderable
    // can no longer tell which list it is standing in.
    const bool before = wall.usesDynamicStorage();
    wallMaterial->setOpacity(0.5f);
    wall.moveBetweenCasterLists(before);
    EXPECT_TRUE(sun.mBatchableCasters.empty());
    EXPECT_EQ(names(sun.mNonBatchableCasters), "plain,bare,wall");
    // When the storage state passed in equals the present one there is nothing to move, and the
    // renderable must not be listed a second time.
    wall.moveBetweenCasterLists(wall.usesDynamicStorage());
    EXPECT_EQ(names(sun.mNonBatchableCasters), "plain,bare,wall");

    // Removal moves the last caster into the hole.
    plain.removeShadowLight(&sun);
    // The list was plain, bare, wall. Taking out place 0 brings wall there from place 2, and bare
    // stays at place 1.
    EXPECT_EQ(names(sun.mNonBatchableCasters), "wall,bare");
    EXPECT_EQ(plain.getShadowLightsKey(), 0u);
    EXPECT_EQ(material->getShadowMapCount(), 0);

    // A copy of the render state registers nothing.
    e3::Renderable batch("batch");
    // The batch has its own material, and the copy writes the wall's values into it instead of
    // sharing the pointer. That is why the check below compares the materials by value.
    auto batchMaterial = opaqueMaterial();
    batch.setMaterial(batchMaterial);
    wallMaterial->setShininess(0.25f);
    wall.addPointLight(&lamp);
    wall.renderOrder = 7;
    wall.cullFaceEnabled = false;
    batch.copyRenderState(wall);
    EXPECT_EQ(batch.getShadowLights(), lightsOf({&sun}));
    EXPECT_EQ(batch.getLightsKey(), wall.getLightsKey());
    EXPECT_EQ(batch.renderOrder, 7u);
    EXPECT_FALSE(batch.cullFaceEnabled);
    EXPECT_EQ(*batchMaterial, *wallMaterial);
    // The batch now names the sun, but the sun does not know the batch. Such a one-sided link is
    // allowed for copies only, and a light cannot clear it when it goes.
    EXPECT_EQ(names(sun.mNonBatchableCasters), "wall,bare");

    // Clearing leaves every light and keeps the material's counts.
    wallMaterial->setShadowMapCount(1);
    wall.clearLights();
    EXPECT_TRUE(wall.getShadowLights().empty());
    EXPECT_TRUE(wall.getPointLights().empty());
    EXPECT_EQ(wall.getLightsKey(), 0u);
    // Unlike a removal, clearing does not bring the counts to the list sizes: both lists are empty
    // here and both counts remain 1.
    EXPECT_EQ(wallMaterial->getShadowMapCount(), 1);
    EXPECT_EQ(wallMaterial->getPointLightCount(), 1);
    EXPECT_EQ(names(sun.mNonBatchableCasters), "bare");
}

// Whichever goes first, renderable or light, nothing keeps a pointer to it
// (the sanitizer build reports any use after free).
TEST_F(Light, DestroyingEitherSideLeavesNoPointer)
{
    rendertest::LayeredScene scene;
    e3::Light sun, lamp;
    sun.setCastShadows(true);
    e3::Renderable other("other");
    other.addShadowLight(&sun);
    auto visible = std::make_unique<e3::Renderable>("visible");
    visible->setScene(&scene);
    visible->setRenderFlags(0x0030);
    visible->createDynamicStorage();
    visible->setMaterial(opaqueMaterial());
    visible->addShadowLight(&sun);
    visible->addShadowLight(&lamp);
    ASSERT_EQ(names(sun.mBatchableCasters), "visible");
    ASSERT_EQ(names(lamp.mBatchableCasters), "visible");
    // The destructor has to leave the scene's layers and the caster lists of both lights, and must
    // not disturb the other renderable that shares the sun.
    visible.reset();
    EXPECT_EQ(rendertest::describe(scene.layers), "");
    EXPECT_TRUE(sun.mBatchableCasters.empty());
    EXPECT_TRUE(lamp.mBatchableCasters.empty());
    EXPECT_EQ(names(sun.mNonBatchableCasters), "other");

    // A light that casts no shadow still leaves the renderables that took it.
    auto quiet = std::make_unique<e3::Light>();
    e3::Renderable first("first"), second("second"), copy("copy");
    auto material = opaqueMaterial();
    first.setMaterial(material);
    first.addShadowLight(quiet.get());
    first.addShadowLight(&sun);
    second.addShadowLight(quiet.get());
    // The copy takes over the pointer to the quiet light without entering its caster list, so the
    // light's destructor can reach first and second but not the copy.
    copy.copyRenderState(first);
    quiet.reset();
    EXPECT_EQ(first.getShadowLights(), lightsOf({&sun}));
    EXPECT_EQ(first.getShadowLightsKey(), address(sun));
    // The count follows even though the removal started from the light's side: two shadow lights
    // were listed and the sun remains.
    EXPECT_EQ(material->getShadowMapCount(), 1);
    EXPECT_TRUE(second.getShadowLights().empty());
    EXPECT_EQ(names(sun.mNonBatchableCasters), "other,first");
    // The copy still names the gone light: leaving it must not touch it.
    copy.clearLights();
    EXPECT_TRUE(copy.getShadowLights().empty());

    // A shadow-casting light holding a record leaves it free.
    auto caster = std::make_unique<e3::Light>();
    caster->setCastShadows(true);
    e3::ShadowMapPool::instance().addShadowMap(e3::ShadowMap{caster.get(), 1, 2, 0, 64, 64});
    // Both directions are linked by hand: the record names the light, and the light holds the
    // record's address inside the pool. Destroying the light must clear the record's side, while
    // the record itself stays in the pool for reuse.
    caster->setShadowMap(&e3::ShadowMapPool::instance().getShadowMaps()[0]);
    caster.reset();
    EXPECT_EQ(e3::ShadowMapPool::instance().getShadowMaps()[0].light, nullptr);
    EXPECT_EQ(e3::ShadowMapPool::instance().getShadowLights(), lightsOf({&sun}));
    sun.setCastShadows(false);
}

// A renderable remembers where it stands in each light's caster list, so
// that leaving a long list costs no search. Joins, leaves, moves between the
// two lists, a list sorted for drawing and destructions in a long seeded run
// must leave every list holding exactly the renderables that name the light,
// once each, in the list their storage asks for.
TEST_F(Light, CasterListsFollowManyJoinsAndLeaves)
{
    e3::Light sun, lamp;
    e3::Light* lights[] = {&sun, &lamp};
    constexpr int kCount = 40;
    std::vector<std::unique_ptr<e3::Renderable>> casters(kCount);
    std::vector<std::shared_ptr<e3::Material>> materials(kCount);
    // Also used to replace a caster in mid-run: the assignment destroys the old renderable, which
    // must leave its lists. Even numbers get dynamic storage and batch while opaque, and odd ones
    // never batch.
    const auto make = [&](int i) {
        casters[size_t(i)] = std::make_unique<e3::Renderable>("r" + std::to_string(i));
        materials[size_t(i)] = opaqueMaterial();
        casters[size_t(i)]->setMaterial(materials[size_t(i)]);
        if (i % 2 == 0)
            casters[size_t(i)]->createDynamicStorage();
    };
    for (int i = 0; i < kCount; ++i)
        make(i);

    // Works out from the renderables' side what each of the four lists should hold and compares it
    // with the lights' side. A missing, surplus or doubled entry makes the vectors differ.
    const auto check = [&](int step) {
        for (e3::Light* light : lights)
            for (const bool batchable : {true, false})
            {
                const e3::RenderList<e3::Renderable>& list =
                    batchable ? light->mBatchableCasters : light->mNonBatchableCasters;
                std::vector<const e3::Renderable*> listed(list.begin(), list.end());
                std::vector<const e3::Renderable*> expected;
                for (const auto& caster : casters)
                {
                    const std::vector<e3::Light*>& own = caster->getShadowLights();
                    if (std::find(own.begin(), own.end(), light) != own.end() &&
                        caster->usesDynamicStorage() == batchable)
                        expected.push_back(caster.get());
                }
                // Removals and the drawing sort change the order, so both copies are put in
                // address order before comparing. The light's own list is not touched.
                std::sort(listed.begin(), listed.end());
                std::sort(expected.begin(), expected.end());
                ASSERT_EQ(listed, expected) << "step " << step << (light == &sun ? " sun" : " lamp")
                                            << (batchable ? " batchable" : " other");
            }
    };

    uint32_t seed = 12345;
    // A small linear congruential generator, so each run repeats the same steps. It relies on
    // unsigned wrap-around, and the shift drops the low bits because they vary too regularly: the
    // lowest one simply alternates.
    const auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    for (int step = 0; step < 3000; ++step)
    {
        const int i = int(next(kCount));
        e3::Renderable& caster = *casters[size_t(i)];
        e3::Light* light = lights[next(2)];
        // Adding has two of the seven cases, so lists get the chance to grow against the removals,
        // clears and rebuilds.
        switch (next(7))
        {
        case 0:
        case 1: caster.addShadowLight(light); break;
        case 2: caster.removeShadowLight(light); break;
        case 3: caster.clearLights(); break;
        case 4:
        {
            const bool before = caster.usesDynamicStorage();
            // Switches between opaque and half transparent. For an even caster this changes the
            // list it belongs in; for an odd one the state before and after is the same and the
            // move must do nothing.
            materials[size_t(i)]->setOpacity(materials[size_t(i)]->getOpacity() < 1.0f ? 1.0f : 0.5f);
            caster.moveBetweenCasterLists(before);
            break;
        }
        // The sort shifts casters without telling them, so the places they remember can be out of
        // date. Later removals must still take out the right entry.
        case 5:
            // The drawing pass sorts a light's other casters in place.
            std::sort(light->mNonBatchableCasters.begin(), light->mNonBatchableCasters.end(),
                      [](const e3::Renderable* a, const e3::Renderable* b) { return a->getName() > b->getName(); });
            break;
        default: make(i); break;
        }
        check(step);
        // A failed ASSERT inside the lambda only leaves the lambda, so the loop has to stop itself
        // here.
        if (HasFatalFailure())
            return;
    }
}

TEST_F(Light, ShadowIntensityAndType)
{
    e3::Light light;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Values are clamped to the range 0 to 1, and a value that is not a number is stored as 0 so
    // that it cannot spread through later arithmetic.
    const std::pair<float, float> intensities[] = {{-1.0f, 0.0f}, {0.5f, 0.5f}, {2.0f, 1.0f}, {nan, 0.0f}};
    for (const auto& [given, stored] : intensities)
    {
        light.setShadowIntensity(given);
        EXPECT_EQ(light.getShadowIntensity(), stored) << given;
    }

    // A reference, so the checks below see what each setType call does to the frustum. A new light
    // starts as orthographic, with a field of view of 144 degrees in radians already stored.
    const e3::Frustum& frustum = light.mShadowFrustum;
    EXPECT_EQ(frustum.type.value(), e3::Frustum::Orthographic);
    EXPECT_FLOAT_EQ(frustum.fieldOfView.value(), 2.5132742f);
    EXPECT_EQ(frustum.farPlane.value(), 30.0f);

    light.setType(e3::eLightTypePoint);
    EXPECT_EQ(frustum.type.value(), e3::Frustum::Perspective);
    EXPECT_FLOAT_EQ(frustum.fieldOfView.value(), 2.268928f);
    EXPECT_EQ(frustum.nearPlane.value(), 1.0f);
    EXPECT_EQ(frustum.farPlane.value(), 50.0f);
    EXPECT_EQ(frustum.aspectRatio.value(), 1.0f);
    // The same type again, or an unknown one, keeps the frustum as it is.
    light.mShadowFrustum.setNearPlane(7.0f);
    light.setType(e3::eLightTypePoint);
    EXPECT_EQ(frustum.nearPlane.value(), 7.0f);
    // An unknown type is stored as given, but the frustum is left alone. The near plane of 7 set
    // by hand acts as the marker: it survives here and goes back to 1 once a known, different type
    // is set.
    light.setType(7);
    EXPECT_EQ(light.getType(), 7);
    EXPECT_EQ(frustum.nearPlane.value(), 7.0f);
    light.setType(e3::eLightTypeSpot);
    EXPECT_EQ(frustum.nearPlane.value(), 1.0f);
    light.setType(e3::eLightTypeDirectional);
    EXPECT_EQ(frustum.type.value(), e3::Frustum::Orthographic);
    EXPECT_EQ(frustum.farPlane.value(), 30.0f);
}

TEST_F(Light, ViewMatrixFollowsThePlacementAndTheOffset)
{
    e3::SceneNode node;
    e3::Light light;
    node.attachObject(&light);
    light.mOffset = V3(0, 0, 2);
    // A turn of 0.8 about the x axis, since a quaternion holds half the angle.
    const math::Quaternion rotation(std::cos(0.4f), std::sin(0.4f), 0.0f, 0.0f);
    node.transform.set(math::Transform3(V3(1, 2, 3), rotation, V3(5, 5, 5)));

    // The view matrix undoes the placement of the eye (scale ignored).
    const math::Matrix4 eye = math::Transform3(V3(1, 2, 5), rotation, V3(1, 1, 1)).toMatrix();
    // The eye stands at 1,2,3 plus the offset 0,0,2, which gives 1,2,5. The offset is neither
    // turned by the rotation nor multiplied by the scale of 5.
    expectMatrixNear(light.getViewMatrix() * eye, math::Matrix4::IDENTITY, 1e-5f);
    expectMatrixNear(light.mShadowFrustum.viewMatrix, light.getViewMatrix(), 0.0f);

    const uint32_t before = light.transformDirty.get();
    // One move of the node must raise the light's counter by exactly one. The rotation stays, but
    // the eye is now at 0,0,2, and that point maps to the origin whatever the rotation.
    node.setPosition(V3(0, 0, 0));
    EXPECT_EQ(light.transformDirty.get(), before + 1);
    expectNear(light.getViewMatrix().transformPoint(V3(0, 0, 2)), V3(0, 0, 0));
}

TEST_F(Light, ShadowCameraCoversTheLitBox)
{
    e3::Light light;
    const e3::Frustum& frustum = light.mShadowFrustum;
    // The box is 10 wide, 4 high and 3 deep. Width and height each gain 0.4, giving 10.4 by 4.4,
    // and the depth range of 3 runs from 0.2 to 3.2.
    light.mLitBox = math::AABB3(V3(0, 0, 0), V3(10, 4, 3));
    light.updateShadowFrustum();
    EXPECT_FLOAT_EQ(frustum.aspectRatio.value(), 10.4f / 4.4f);
    EXPECT_FLOAT_EQ(frustum.orthoHeight.value() * frustum.aspectRatio.value(), 10.4f);
    EXPECT_NEAR(frustum.nearPlane.value(), 0.2f, 1e-6f);
    EXPECT_NEAR(frustum.farPlane.value(), 3.2f, 1e-6f);
    math::Matrix4 shifted = math::Matrix4::IDENTITY;
    // Elements 12 and 13 are the x and y translation of a column-major matrix. They bring the
    // box's middle, 5,2, onto the view axis, and z is not shifted.
    shifted[12] = -5.0f;
    shifted[13] = -2.0f;
    expectMatrixNear(frustum.viewMatrix, shifted, 1e-6f);

    // A default-built box gives a camera of zero size: the 0.4 and 0.2 margins are not added
    // either.
    light.mLitBox = math::AABB3();
    light.updateShadowFrustum();
    EXPECT_EQ(frustum.orthoHeight.value(), 0.0f);
    EXPECT_EQ(frustum.nearPlane.value(), 0.0f);
    EXPECT_EQ(frustum.farPlane.value(), 0.0f);
}

TEST_F(ShadowMapPool, MaximumAndCountBoundTheArrays)
{
    e3::ShadowMapPool& pool = e3::ShadowMapPool::instance();
    // The maximum is capped at 8 and smaller values are kept. The last pair leaves it at 8, which
    // the count of 12 further down runs into.
    const std::pair<int32_t, int32_t> maxima[] = {{12, 8}, {5, 5}, {9, 8}, {8, 8}};
    for (const auto& [given, stored] : maxima)
    {
        pool.setMaxShadowMaps(given);
        EXPECT_EQ(pool.getMaxShadowMaps(), stored) << given;
    }

    pool.addShadowMap(e3::ShadowMap{nullptr, 1, 2, 0, 1024, 1024});
    // These six arrays run in parallel, one entry per shadow map in use, so they must change size
    // together. The list of records is separate and keeps its single entry throughout.
    const auto sizes = [&pool] {
        return std::vector<size_t>{pool.mShadowTextures.size(),    pool.mShadowMatrices.size(),
                                   pool.mShadowLightTypes.size(),  pool.mShadowLightVectors.size(),
                                   pool.mShadowIntensities.size(), pool.mShadowBaseBiases.size()};
    };
    const std::pair<uint32_t, int32_t> counts[] = {{5, 5}, {3, 3}, {12, 8}, {0, 0}};
    for (const auto& [given, stored] : counts)
    {
        pool.setShadowMapCount(given);
        EXPECT_EQ(pool.getShadowMapCount(), stored) << given;
        EXPECT_EQ(sizes(), std::vector<size_t>(6, size_t(stored))) << given;
        EXPECT_EQ(pool.getShadowMaps().size(), 1u) << given;
    }
    pool.setShadowMapCount(2);
    pool.mShadowIntensities[1] = 0.5f;
    pool.setShadowMapCount(1);
    pool.setShadowMapCount(2);
    // Shrinking to 1 discards the 0.5, and growing again fills the slot with zero, so an old
    // intensity does not come back.
    EXPECT_EQ(pool.mShadowIntensities[1], 0.0f);
}

TEST_F(ShadowMapPool, ListsLightsShadowLightsAndRecords)
{
    e3::ShadowMapPool& pool = e3::ShadowMapPool::instance();
    e3::Light a, b;
    // Lights enter the pool when they are constructed, in that order. The shadow list instead
    // follows the order in which casting was switched on, and switching it on twice adds no second
    // entry.
    EXPECT_EQ(pool.getLights(), lightsOf({&a, &b}));
    b.setCastShadows(true);
    b.setCastShadows(true);
    a.setCastShadows(true);
    EXPECT_EQ(pool.getShadowLights(), lightsOf({&b, &a}));

    pool.addShadowMap(e3::ShadowMap{nullptr, 1, 1, 0, 1024, 1024});
    pool.addShadowMap(e3::ShadowMap{nullptr, 2, 2, 0, 4096, 4096});
    ASSERT_EQ(pool.getShadowMaps().size(), 2u);
    // The larger record was added last but stands first. Memory is counted at 4 bytes per texel,
    // here 71303168 bytes for both maps.
    EXPECT_EQ(pool.getShadowMaps()[0].width, 4096);
    EXPECT_EQ(pool.memoryUsage(), size_t(4096 * 4096 + 1024 * 1024) * 4);

    // The address is taken only after both records are in, since adding a record can shift the
    // others.
    e3::ShadowMap& record = pool.getShadowMaps()[1];
    record.light = &b;
    b.setShadowMap(&record);
    // Turning casting off breaks the link from both ends, so the record is free for another light
    // and this one no longer points at it.
    b.setCastShadows(false);
    EXPECT_EQ(record.light, nullptr);
    EXPECT_EQ(b.getShadowMap(), nullptr);
    EXPECT_EQ(pool.getShadowLights(), lightsOf({&a}));
    a.setCastShadows(false);
}

TEST_F(ShadowMapPool, MaterialsTakeTheLightsThatHoldAMap)
{
    e3::ShadowMapPool& pool = e3::ShadowMapPool::instance();
    pool.setShadowMapCount(2);
    // Declared before the lights so that it outlives their pointers to it. All four can share it
    // because the choice below depends only on whether a light holds a map at all.
    e3::ShadowMap map;
    e3::Light lights[4];
    auto material = std::make_shared<e3::Material>();
    e3::Renderable renderable("r");
    renderable.setMaterial(material);
    for (e3::Light& light : lights)
    {
        renderable.addShadowLight(&light);
        light.setShadowMap(&map);
    }
    // Light 0 is skipped for want of a map, lights 1 and 2 fill the two slots the pool allows, and
    // light 3 is left over.
    lights[0].setShadowMap(nullptr);

    engine.setRenderFlags(int32_t(e3::kRenderOptionShadows));
    // Cleared first, so that the check after the assignment shows that the assignment itself
    // marked the shader for rebuilding.
    material->setShaderDirty(false);
    material->assignShadowLights(renderable);
    EXPECT_EQ(material->getShadowMapCount(), 2);
    EXPECT_EQ(material->getShadowLight(0), &lights[1]);
    EXPECT_EQ(material->getShadowLight(1), &lights[2]);
    EXPECT_TRUE(material->isShaderDirty());

    // The same assignment again keeps the cached hash.
    material->getHash();
    material->assignShadowLights(renderable);
    EXPECT_FALSE(material->isHashDirty());

    // With the shadow option off the material takes no shadow maps, although three of the lights
    // still hold one.
    engine.setRenderFlags(0);
    material->assignShadowLights(renderable);
    EXPECT_EQ(material->getShadowMapCount(), 0);
}
} // namespace light_test
