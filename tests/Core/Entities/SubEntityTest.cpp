/*
 * Checks how a part of an entity passes its state on to the things it holds. A RecordingEntity
 * creates the part, and values set on the part are then looked for in its own getters, in its
 * material and in its renderables, whether these were added before or after the setting.
 * RecordingScene shows which renderables are listed for drawing, and so also which were hidden or
 * deleted. Tests that expect a setter to do nothing first mark the material clean and then look
 * for a new dirty mark. Lights, scenes and nodes are local objects declared ahead of the entity,
 * so they outlive the part that points to them.
 */
#include "EntityTestSupport.h"

#include "Engine3D/Light.h"
#include "Engine3D/Material.h"
#include "Engine3D/SceneNode.h"
#include "Utilities/Property.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace
{
using entitytest::boxRenderable;
using entitytest::RecordingEntity;
using entitytest::RecordingScene;
using Vec3 = math::Vector3<float>;

// Marks the material clean, so that a later setter shows whether it was touched.
void settle(engine3D::Material& material)
{
    // The hash is read for its side effect: reading it clears the hash-dirty mark. The shader mark
    // is separate and has to be reset by its own setter.
    material.getHash();
    material.setShaderDirty(false);
}

TEST(SubEntity, ANewPartIsVisibleUnpickableWithItsOwnAutoLitMaterial)
{
    RecordingEntity entity;
    core::SubEntity* part = entity.createSubEntity("room_floor");
    const engine3D::Material& material = *part->material();

    // Compares the whole mask, so any further flag set by default fails here, not just the
    // pickable one tested below.
    EXPECT_EQ(part->flags.value().value(), core::SubEntity::ePropertyVisible);
    EXPECT_TRUE(part->isVisible());
    EXPECT_FALSE(part->testFlags(core::SubEntity::ePropertyPickable));
    EXPECT_EQ(part->name(), "room_floor");
    EXPECT_EQ(part->entity(), &entity);
    EXPECT_EQ(part->owningObject(), &entity);
    EXPECT_EQ(part->renderableCount(), 0u);
    EXPECT_EQ(material.getName(), "room_floor");
    EXPECT_EQ(material.getShaderProgramAutoSelectionMask(), engine3D::Material::kAuto3DMask);
    EXPECT_EQ(part->defaultMaterial(), nullptr);
    EXPECT_TRUE(part->boundingBox().isEmpty());
    EXPECT_EQ(part->transform.value(), math::Transform3());
    // The cached values and the material's agree from the start.
    EXPECT_EQ(material.getOpacity(), 1.0f);
    EXPECT_EQ(part->ambientRatio(), 0.3f);
    EXPECT_EQ(material.getAmbientRatio(), 0.3f);
    EXPECT_EQ(part->sunLightAmbientRatio(), 0.8f);
    EXPECT_EQ(material.getSunLightAmbientRatio(), 0.8f);
    EXPECT_EQ(part->shadowCosTheta(), -0.35f);
    EXPECT_EQ(material.getShadowCosTheta(), -0.35f);
    // Only agreement between the two is required here; unlike the values above, the starting
    // number is left open.
    EXPECT_EQ(part->shadowIntensityFactor(), material.getShadowIntensityFactor());
}

TEST(SubEntity, PlacingARenderablePastTheEndLeavesEmptySlots)
{
    RecordingEntity entity;
    core::SubEntity* part = entity.createSubEntity("part");
    engine3D::Renderable* renderable = boxRenderable(Vec3(0.0f), Vec3(1.0f));

    // Index 3 in an empty part grows the list to four slots, with 0, 1 and 2 left null.
    part->setRenderable(3, renderable);

    EXPECT_EQ(part->renderableCount(), 4u);
    for (size_t index : {0u, 1u, 2u})
        EXPECT_EQ(part->renderable(index), nullptr) << index;
    EXPECT_EQ(part->renderable(3), renderable);
    // Indices 7 and 9 lie past the four slots and slot 1 is empty; both kinds of lookup answer
    // null, so callers need no range check first.
    EXPECT_EQ(part->renderable(7), nullptr);
    EXPECT_EQ(part->vertexData(1), nullptr);
    EXPECT_EQ(part->vertexData(9), nullptr);

    // Operations on all renderables skip the empty slots.
    part->setVisible(false);
    part->setPickable(true);
    part->updateBoundingBox();
    EXPECT_FALSE(renderable->isVisible());
    EXPECT_TRUE(renderable->isPickable());

    // Adding appends after the last slot instead of filling the first empty one, so the count goes
    // from 4 to 5 although slots 0 to 2 are still null.
    part->addRenderable(boxRenderable(Vec3(0.0f), Vec3(1.0f)));
    EXPECT_EQ(part->renderableCount(), 5u);
}

TEST(SubEntity, APlacedRenderableTakesThePartsStateAndLights)
{
    engine3D::Light shadowLight;
    engine3D::Light pointLight;
    RecordingScene scene;
    RecordingEntity entity;
    core::SubEntity* part = entity.createSubEntity("part");
    // All state is set while the part has no renderable, so what the new one shows below can only
    // have been handed over by addRenderable.
    part->setPickable(true);
    part->addLight(&shadowLight);
    part->addSecondaryLight(&pointLight);
    part->setVisible(false);
    part->setFlag7(true);

    engine3D::Renderable* renderable = boxRenderable(Vec3(0.0f), Vec3(1.0f), &scene);
    part->addRenderable(renderable);

    EXPECT_TRUE(renderable->isPickable());
    EXPECT_FALSE(renderable->isVisible());
    // The renderable was made for this scene, yet it is not listed, because it took over the
    // part's hidden state.
    EXPECT_FALSE(scene.lists(renderable));
    EXPECT_EQ(renderable->getShadowLights(), std::vector<engine3D::Light*>{&shadowLight});
    EXPECT_EQ(renderable->getPointLights(), std::vector<engine3D::Light*>{&pointLight});
    EXPECT_EQ(renderable->getMaterial(), part->material());
    EXPECT_TRUE(renderable->shadowCullFaceEnabled);
    EXPECT_EQ(renderable->pickOwner.get<core::SubEntity>(), part);
    EXPECT_EQ(renderable->owner.get<core::SubEntity>(), part);
    EXPECT_EQ(renderable->subEntity.value(), part);
    // The entity's box takes in the new geometry even though the part is hidden.
    EXPECT_EQ(entity.aabb.value(), math::AABB3(Vec3(0.0f), Vec3(1.0f)));

    // The other direction: the renderable is already placed, and changes to the part still have to
    // reach it.
    part->setFlag7(false);
    part->setPickable(false);
    EXPECT_FALSE(renderable->shadowCullFaceEnabled);
    EXPECT_FALSE(renderable->isPickable());
}

TEST(SubEntity, HidingAPartHidesEveryRenderable)
{
    RecordingScene scene;
    RecordingEntity entity;
    core::SubEntity* part = entitytest::partInScene(entity, "part", scene, 2);
    ASSERT_EQ(scene.count(), 2u);

    part->setVisible(false);
    EXPECT_FALSE(part->renderable(0)->isVisible());
    EXPECT_FALSE(part->renderable(1)->isVisible());
    EXPECT_EQ(scene.count(), 0u);

    part->setVisible(true);
    EXPECT_EQ(scene.count(), 2u);
}

TEST(SubEntity, MaterialValuesReachTheMaterialOnlyWhenTheyChange)
{
    struct Case
    {
        const char* name;
        // A std::function calls a member function pointer on its first argument, so plain setters
        // and getters can share the table with the lambdas of the colour row.
        std::function<void(core::SubEntity&, float)> set;
        std::function<float(const engine3D::Material&)> read;
    };
    const Case cases[] = {
        {"opacity", &core::SubEntity::setOpacity, &engine3D::Material::getOpacity},
        {"ambient ratio", &core::SubEntity::setAmbientRatio, &engine3D::Material::getAmbientRatio},
        {"shadow intensity factor", &core::SubEntity::setShadowIntensityFactor,
         &engine3D::Material::getShadowIntensityFactor},
        {"sun-light ambient ratio", &core::SubEntity::setSunLightAmbientRatio,
         &engine3D::Material::getSunLightAmbientRatio},
        {"shadow cos-theta", &core::SubEntity::setShadowCosTheta, &engine3D::Material::getShadowCosTheta},
        {"ambient colour", [](core::SubEntity& part, float v) { part.setAmbientColor(v, v, v); },
         [](const engine3D::Material& material) { return material.getAmbientColor()[2]; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new part for each row, so that a value written by one row cannot dirty or preset the
        // material of the next.
        RecordingEntity entity;
        core::SubEntity& part = *entity.createSubEntity("part");
        engine3D::Material& material = *part.material();

        // 0.5 differs from the starting opacity of 1.0 and from the starting ratios 0.3, 0.8 and
        // -0.35, so this first call is a real change and must reach the material.
        c.set(part, 0.5f);
        EXPECT_EQ(c.read(material), 0.5f);
        EXPECT_TRUE(material.isHashDirty());

        settle(material);
        c.set(part, 0.5f);
        EXPECT_FALSE(material.isHashDirty()) << "the same value again leaves the material alone";
    }
}

TEST(SubEntity, OpacityIsTheProductOfOpacityAndFactor)
{
    RecordingEntity entity;
    core::SubEntity* part = entity.createSubEntity("part");
    engine3D::Material& material = *part->material();

    // 0.5 times 0.5 gives 0.25, which neither value alone would give. These numbers are exact in
    // binary, so the floats can be compared with plain equality.
    part->setOpacity(0.5f);
    part->setOpacityFactor(0.5f);
    EXPECT_EQ(material.getOpacity(), 0.25f);
    EXPECT_TRUE(material.isTransparent());

    settle(material);
    // Each setter repeats the value it already holds, so the product stays 0.25 and neither call
    // may touch the material.
    part->setOpacity(0.5f);
    part->setOpacityFactor(0.5f);
    EXPECT_FALSE(material.isHashDirty());

    // The opacity is kept apart from the factor: with the factor back at 1.0 the product is 0.5
    // again, not the earlier 0.25.
    part->setOpacityFactor(1.0f);
    EXPECT_EQ(material.getOpacity(), 0.5f);
}

TEST(SubEntity, FlagSettersRefreshTheMaterialOnlyWhenTheFlagChanges)
{
    engine3D::Light shadowLight;
    engine3D::Light pointLight;
    RecordingEntity entity;
    core::SubEntity* part = entity.createSubEntity("part");
    engine3D::Material& material = *part->material();
    part->addLight(&shadowLight);
    part->addSecondaryLight(&pointLight);
    EXPECT_EQ(material.getAmbientColor()[0], 0.0f) << "the ambient colour waits for a refresh";

    // Switching the flag on triggers the refresh that the added lights were waiting for, so the
    // ambient colour and the point light count arrive together with the sun light.
    part->setSunLightEnabled(true);
    EXPECT_TRUE(material.isSunLightEnabled());
    EXPECT_EQ(material.getAmbientColor()[0], 1.0f);
    EXPECT_EQ(material.getPointLightCount(), 1);

    settle(material);
    part->setSunLightEnabled(true);
    EXPECT_FALSE(material.isHashDirty());
    EXPECT_FALSE(material.isShaderDirty());

    part->setFlag1(true);
    EXPECT_TRUE(material.isHashDirty()) << "a change of flag 1 refreshes";
    settle(material);
    part->setFlag1(true);
    EXPECT_FALSE(material.isHashDirty());

    part->setSunLightEnabled(false);
    EXPECT_FALSE(material.isSunLightEnabled());
    part->setFlag3(true);
    EXPECT_TRUE(part->testFlags(core::SubEntity::ePropertyFlag3 | core::SubEntity::ePropertyFlag1));
}

// A step that sets a part's light flags, as the entities' light bindings do,
// counting its runs.
class LightFlagsStep
{
public:
    explicit LightFlagsStep(core::SubEntity& part) : mPart(part) {}

    // Runs as the evaluation of the property below, where every property read becomes an input. If
    // a setter read the part's flags in a tracked way, the step would depend on what it writes,
    // and any later flag change would run it again.
    uint32_t binding()
    {
        mPart.setSunLightEnabled(true);
        mPart.setFlag1(true);
        mPart.refreshMaterial();
        // The run count doubles as the property's value, so each run yields a new one.
        return ++runs;
    }
    void emptySlot() {}

    int runs = 0;
    // This member is initialised before mPart, which the binding uses, so nothing may evaluate the
    // step until the constructor has finished.
    utilities::Property<uint32_t, LightFlagsStep, &LightFlagsStep::binding, &LightFlagsStep::emptySlot> step{this};

private:
    core::SubEntity& mPart;
};

// Setting the light flags is not reading them: a part shown, hidden or made
// pickable after its lights were set keeps them, and the step that set them
// does not run again on the next frame.
TEST(SubEntity, TheLightFlagSettersAreNoInputOfTheStepCallingThem)
{
    RecordingEntity entity;
    core::SubEntity* part = entity.createSubEntity("part");
    LightFlagsStep lights(*part);
    // The first read runs the binding and records its inputs; later reads return the stored value
    // unless one of those inputs has changed.
    lights.step.get();
    ASSERT_EQ(lights.runs, 1);

    const std::vector<std::function<void()>> edits = {
        [part] { part->setVisible(false); },
        [part] { part->setPickable(true); },
        [part] { part->setFlag3(true); },
        [part] { part->setSunLightEnabled(false); },
    };
    // The edits pile up on the same part and the step is read after each, so the index in a
    // failure message points to the first edit that became an input.
    for (size_t index = 0; index < edits.size(); ++index)
    {
        edits[index]();
        lights.step.get();
        EXPECT_EQ(lights.runs, 1) << "edit " << index;
    }
    EXPECT_FALSE(part->material()->isSunLightEnabled()) << "the last setter wins until the step runs again";
    // Marking the step dirty by hand makes the next read run it, which turns the sun light back on
    // after the last edit switched it off.
    lights.step.setDirty();
    lights.step.get();
    EXPECT_EQ(lights.runs, 2);
    EXPECT_TRUE(part->material()->isSunLightEnabled());
}

TEST(SubEntity, LightsAreListedInThePartAndEveryRenderable)
{
    engine3D::Light first;
    engine3D::Light second;
    RecordingEntity entity;
    core::SubEntity* part = entity.createSubEntity("part");
    engine3D::Renderable* renderable = boxRenderable(Vec3(0.0f), Vec3(1.0f));
    part->addRenderable(renderable);

    // The two lists are independent: addLight feeds the shadow lights and addSecondaryLight the
    // point lights, so the same light may stand in both.
    part->addLight(&first);
    part->addLight(&second);
    part->addSecondaryLight(&first);
    EXPECT_TRUE(part->hasLight(&second));
    EXPECT_EQ(renderable->getShadowLights(), (std::vector<engine3D::Light*>{&first, &second}));
    EXPECT_EQ(renderable->getPointLights(), std::vector<engine3D::Light*>{&first});

    part->removeLight(&first);
    EXPECT_EQ(part->shadowLights(), std::vector<engine3D::Light*>{&second});
    EXPECT_EQ(renderable->getShadowLights(), std::vector<engine3D::Light*>{&second});

    // Refreshing before the clearing lets the material take in the current lights, so the zero
    // counts below show that clearLights updates the material itself.
    part->refreshMaterial();
    part->clearLights();
    EXPECT_TRUE(part->shadowLights().empty());
    EXPECT_TRUE(part->pointLights().empty());
    EXPECT_TRUE(renderable->getShadowLights().empty());
    EXPECT_TRUE(renderable->getPointLights().empty());
    EXPECT_EQ(part->material()->getPointLightCount(), 0);
    EXPECT_EQ(part->material()->getShadowMapCount(), 0);
}

TEST(SubEntity, TheBoxFollowsTheGeometryBothWays)
{
    RecordingEntity entity;
    core::SubEntity* part = entity.createSubEntity("part");
    engine3D::Renderable* first = boxRenderable(Vec3(0.0f), Vec3(2.0f));
    engine3D::Renderable* second = boxRenderable(Vec3(-1.0f), Vec3(1.0f));
    part->addRenderable(first);
    part->addRenderable(second);
    // The lower corner comes from the second box and the upper one from the first, so this is the
    // union of both.
    EXPECT_EQ(part->boundingBox(), math::AABB3(Vec3(-1.0f), Vec3(2.0f)));

    // Both boxes shrink, but only index 1 is refreshed. The part must rebuild its box from all
    // renderables: merging into the old one would keep -1 to 2, and using the second alone would
    // end at 0.25 instead of 0.5.
    first->setAABB(math::AABB3(Vec3(0.0f), Vec3(0.5f)));
    second->setAABB(math::AABB3(Vec3(0.0f), Vec3(0.25f)));
    part->refreshRenderable(1);
    EXPECT_EQ(part->boundingBox(), math::AABB3(Vec3(0.0f), Vec3(0.5f)));
    EXPECT_EQ(entity.aabb.value(), math::AABB3(Vec3(0.0f), Vec3(0.5f)));

    part->clearRenderables();
    part->updateBoundingBox();
    EXPECT_TRUE(part->boundingBox().isEmpty());
}

TEST(SubEntity, RemovedRenderablesGoBackToTheCallerClearedOnesAreDeleted)
{
    engine3D::Light pointLight;
    RecordingScene scene;
    RecordingEntity entity;
    core::SubEntity* part = entity.createSubEntity("part");
    part->addSecondaryLight(&pointLight);
    engine3D::Renderable* first = boxRenderable(Vec3(0.0f), Vec3(1.0f), &scene);
    engine3D::Renderable* second = boxRenderable(Vec3(0.0f), Vec3(1.0f), &scene);
    part->addRenderable(first);
    part->addRenderable(second);

    part->removeRenderable(first);
    // Removal hands ownership back, so the test has to delete the renderable from here on.
    std::unique_ptr<engine3D::Renderable> removed(first);
    EXPECT_EQ(part->renderableCount(), 1u);
    EXPECT_EQ(part->renderable(0), second);
    // All three back references are cleared, because the renderable may now outlive the part.
    EXPECT_EQ(removed->subEntity.value(), nullptr);
    EXPECT_EQ(removed->pickOwner.get<core::SubEntity>(), nullptr);
    EXPECT_EQ(removed->owner.get<core::SubEntity>(), nullptr);
    EXPECT_TRUE(removed->getPointLights().empty());
    EXPECT_TRUE(scene.lists(first)) << "the caller decides what becomes of it";

    part->removeRenderable(first);
    EXPECT_EQ(part->renderableCount(), 1u) << "a renderable not listed is left alone";

    // A renderable placed over another deletes it: the part owned it.
    engine3D::Renderable* third = boxRenderable(Vec3(0.0f), Vec3(1.0f), &scene);
    // After this call second is a dangling pointer; that the scene no longer lists it is the sign
    // of its deletion.
    part->setRenderable(0, third);
    EXPECT_FALSE(scene.lists(second));
    // The slot already holds this pointer, so deleting the old occupant without comparing first
    // would destroy the very renderable being placed.
    part->setRenderable(0, third);
    EXPECT_TRUE(scene.lists(third)) << "placing the same renderable again keeps it";

    part->clearRenderables();
    EXPECT_EQ(part->renderableCount(), 0u);
    EXPECT_FALSE(scene.lists(third));
}

TEST(SubEntity, TheDefaultMaterialIsAPrivateCopy)
{
    RecordingEntity entity;
    core::SubEntity* part = entity.createSubEntity("part");
    auto catalogue = std::make_shared<engine3D::Material>();
    catalogue->setName("oak");

    part->setDefaultMaterial(catalogue);
    ASSERT_NE(part->defaultMaterial(), nullptr);
    EXPECT_NE(part->defaultMaterial(), catalogue);
    EXPECT_EQ(part->defaultMaterial()->getName(), "oak");
    // Kept as a bare address to tell reuse from replacement: the second call has to copy into this
    // same object, so pointers to it stay valid.
    const engine3D::Material* copy = part->defaultMaterial().get();

    catalogue->setName("walnut");
    part->setDefaultMaterial(catalogue);
    EXPECT_EQ(part->defaultMaterial().get(), copy) << "the private material is reused";
    EXPECT_EQ(part->defaultMaterial()->getName(), "walnut");

    // Null drops only the default material; the part's own material stays and keeps its name.
    part->setDefaultMaterial(nullptr);
    EXPECT_EQ(part->defaultMaterial(), nullptr);
    EXPECT_EQ(part->material()->getName(), "part");
}

TEST(SubEntity, ARenderablesWorldTransformFollowsThePartAndTheEntityNode)
{
    engine3D::SceneNode node;
    node.setPosition(Vec3(10.0f, 0.0f, 0.0f));
    RecordingEntity entity;
    entity.setSceneNode(&node);
    core::SubEntity* part = entity.createSubEntity("part");
    engine3D::Renderable* renderable = boxRenderable(Vec3(0.0f), Vec3(1.0f));
    part->addRenderable(renderable);
    // The part's transform is still the identity, so the node's offset of 10 is all that shows.
    EXPECT_EQ(renderable->worldTransform.get().position, Vec3(10.0f, 0.0f, 0.0f));

    math::Transform3 local;
    local.position = Vec3(0.0f, 2.0f, 0.0f);
    local.scale = Vec3(2.0f, 2.0f, 2.0f);
    // The part's scale applies to its geometry, not to its own offset: y stays 2 instead of
    // becoming 4, and the node adds its 10 in x.
    part->transform.set(local);
    EXPECT_EQ(renderable->worldTransform.get().position, Vec3(10.0f, 2.0f, 0.0f));
    EXPECT_EQ(renderable->worldTransform.get().scale, Vec3(2.0f, 2.0f, 2.0f));

    // The new position replaces the old one, so x falls back to 0 and the sum is (0, 2, 3). The
    // world transform is read again without touching the part, so the node's change must reach it
    // by itself.
    node.setPosition(Vec3(0.0f, 0.0f, 3.0f));
    EXPECT_EQ(renderable->worldTransform.get().position, Vec3(0.0f, 2.0f, 3.0f));

    // A part its entity has let go of no longer follows the node.
    part->setEntity(nullptr);
    // The result is the full identity, so the part's own offset and scale no longer count either.
    EXPECT_EQ(renderable->worldTransform.get(), math::Transform3());
}
} // namespace
