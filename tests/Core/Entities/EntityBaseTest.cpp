/*
 * Tests what the entity base class does for its named parts and for the scene around it. Calls on
 * an entity travel down to its parts and from there to their materials and renderables;
 * RecordingScene lists the renderables still registered, so its count shows whether destroying a
 * part cleaned up. In the other direction, drops and joining or leaving the scene are reported to
 * the application's scene manager, here a fake that keeps lists. Watcher binds to an entity
 * property and counts notifications and evaluations; it reads once at construction, so the
 * starting state is set up before it is created.
 */
#include "EntityTestSupport.h"

#include "Engine3D/Light.h"
#include "Engine3D/Material.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/Texture.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using entitytest::ApplicationWithSceneManager;
using entitytest::boxRenderable;
using entitytest::partInScene;
using entitytest::RecordingEntity;
using entitytest::RecordingScene;
using entitytest::Watcher;
using Vec3 = math::Vector3<float>;

// An empty texture name leaves texture slot 0 unset, which gives the drop test a material that has
// only its own name to be recorded under.
std::shared_ptr<engine3D::Material> materialWithTexture(const std::string& materialName,
                                                        const std::string& textureName)
{
    auto material = std::make_shared<engine3D::Material>();
    material->setName(materialName);
    if (!textureName.empty())
        material->setTexture(0, std::make_shared<engine3D::Texture>(textureName, 256, 128, false,
                                                                    engine3D::Texture::kFormatRGB, 1, 0));
    return material;
}

// The unit box set at the start is there to be replaced: updateAABB() rebuilds the box from the
// parts, and with no parts the result is empty. The broadcasts in between have to cope with an
// empty part list.
TEST(EntityBase, AnEntityWithoutPartsIsInvisibleAndHasAnEmptyBox)
{
    RecordingEntity entity;
    engine3D::Light light;
    entity.setAABB(math::AABB3(Vec3(0.0f), Vec3(1.0f)));

    entity.setSubEntitiesVisible(true);
    entity.addLight(&light);
    entity.setAmbientRatio(0.5f);
    entity.clearLights();
    entity.updateAABB();

    EXPECT_FALSE(entity.isVisible());
    EXPECT_FALSE(entity.hasVisibleSubEntity());
    EXPECT_TRUE(entity.visibleSubEntities().empty());
    EXPECT_TRUE(entity.aabb.value().isEmpty());
}

TEST(EntityBase, ADroppedMaterialIsRecordedUnderItsTextureFileName)
{
    struct Case
    {
        const char* texture;
        const char* recorded;
    };
    // Folders and extension are cut off, so "/Textures/tiles/slate.jpeg" gives "slate", while
    // "brick" has neither and stays whole. The empty name makes a material without a texture,
    // recorded under the material's name "Oak floor".
    const Case cases[] = {
        {"Textures/brick_02.webp", "brick_02"},
        // ".jpg" is tried before ".png" and cuts at its first occurrence.
        {"a/b.jpg.png", "b"},
        {"brick", "brick"},
        {"/Textures/tiles/slate.jpeg", "slate"},
        {"", "Oak floor"},
    };
    ApplicationWithSceneManager app;
    RecordingEntity entity;
    const float position[2] = {10.0f, 20.0f};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.texture);
        // Emptied for each case, so that comparing with a one-entry list also proves that the drop
        // recorded exactly one name.
        app.sceneManager.recentTextures.clear();
        entity.dropped(nullptr, position, materialWithTexture("Oak floor", c.texture),
                       core::eDraggedDataTypeMaterial);
        EXPECT_EQ(app.sceneManager.recentTextures, std::vector<std::string>{c.recorded});
    }
}

TEST(EntityBase, ADropWithoutASceneManagerRecordsNothing)
{
    RecordingEntity entity;
    const std::shared_ptr<engine3D::Material> material = materialWithTexture("Oak", "Textures/oak.webp");
    // No application at all, then an application without a scene manager.
    entity.dropped(nullptr, nullptr, material, core::eDraggedDataTypeMaterial);
    entity.addedToScene();

    // Created only now, because the calls above have to run while no application exists. Its fake
    // scene manager is then detached but stays alive, so its lists can show that nothing reached
    // it.
    ApplicationWithSceneManager app;
    app.application.setSceneManager(nullptr);
    entity.dropped(nullptr, nullptr, material, core::eDraggedDataTypeMaterial);
    entity.addedToScene();
    entity.removedFromScene();

    EXPECT_TRUE(app.sceneManager.recentTextures.empty());
    EXPECT_TRUE(app.sceneManager.added.empty());
    EXPECT_TRUE(app.sceneManager.removed.empty());
}

TEST(EntityBase, JoiningAndLeavingTheSceneTellTheSceneManagerOnceEach)
{
    ApplicationWithSceneManager app;
    RecordingEntity entity;

    entity.addedToScene();
    EXPECT_EQ(app.sceneManager.added, std::vector<core::Entity*>{&entity});
    EXPECT_TRUE(app.sceneManager.removed.empty());

    // The added list is compared again afterwards, since leaving must neither remove the earlier
    // entry nor add another.
    entity.removedFromScene();
    EXPECT_EQ(app.sceneManager.added, std::vector<core::Entity*>{&entity});
    EXPECT_EQ(app.sceneManager.removed, std::vector<core::Entity*>{&entity});
}

TEST(EntityBase, SelectionCallsTheHookEveryTimeAndNotifiesOnlyOfAChange)
{
    RecordingEntity entity;
    Watcher watcher([&entity] { return entity.state().value(); });

    entity.setSelectedFlag(true);
    EXPECT_TRUE(entity.calls.empty()) << "an entity that is not selectable ignores selection";
    EXPECT_FALSE(entity.isSelected());
    EXPECT_EQ(watcher.notifications, 0);

    entity.setSelectable(true);
    entity.setSelectedFlag(true);
    // Repeating the same flag leaves the state as it is: the hook runs a second time, but the
    // watcher stays at one notification.
    entity.setSelectedFlag(true);
    EXPECT_EQ(entity.calls, (std::vector<std::string>{"selected", "selected"}));
    EXPECT_EQ(watcher.notifications, 1);
    EXPECT_TRUE(entity.isSelected());
    EXPECT_EQ(watcher.value.get(), core::Entity::eStateSelected);

    // Set while the entity is still selected, so that the deselection below has another state to
    // fall back to: the watcher must then read dragged-in, not selected.
    entity.setDraggedIn(true);
    entity.setSelectedFlag(false);
    EXPECT_EQ(entity.calls.back(), "deselected");
    EXPECT_EQ(watcher.value.get(), core::Entity::eStateDraggedIn);
    EXPECT_FALSE(entity.isSelected());
}

TEST(EntityBase, IsVisibleFollowsEveryPartItLookedAt)
{
    RecordingEntity entity;
    core::SubEntity* a = entity.createSubEntity("a");
    core::SubEntity* b = entity.createSubEntity("b");
    a->setVisible(false);

    // The first evaluation happens here and gives 1 through "b". Hiding "b" only notifies; the
    // next get() makes the second evaluation, which has to look at both parts before it can answer
    // 0.
    Watcher watcher([&entity] { return entity.isVisible() ? 1 : 0; });
    EXPECT_EQ(watcher.value.get(), 1);
    EXPECT_EQ(entity.visibleSubEntities(), std::vector<core::SubEntity*>{b});

    b->setVisible(false);
    EXPECT_EQ(watcher.notifications, 1);
    EXPECT_EQ(watcher.value.get(), 0);
    EXPECT_EQ(watcher.evaluations, 2);
    EXPECT_FALSE(entity.hasVisibleSubEntity());

    // "a" was read on the way to "b", so showing it reaches the binding too.
    a->setVisible(true);
    EXPECT_EQ(watcher.notifications, 2);
    EXPECT_EQ(watcher.value.get(), 1);
}

TEST(EntityBase, ANameCreatedTwiceDestroysTheEarlierPart)
{
    RecordingScene scene;
    RecordingEntity entity;
    partInScene(entity, "kept", scene);
    // The count is 1 for "kept" and rises to 3 with the two renderables of "face". The replacement
    // part has none of its own, so the count must drop back to 1, which also shows that "kept" was
    // left alone.
    const size_t before = scene.count();
    partInScene(entity, "face", scene, 2);
    ASSERT_EQ(scene.count(), before + 2);

    core::SubEntity* second = entity.createSubEntity("face");

    // The earlier part is gone with its renderables (LeakSanitizer reports it
    // otherwise); one entry remains, the new part.
    EXPECT_EQ(scene.count(), before);
    EXPECT_EQ(entity.subEntities().size(), 2u);
    EXPECT_TRUE(entity.hasSubEntity(second));
    EXPECT_EQ(second->entity(), &entity);
    EXPECT_EQ(entity.subEntities().at("face").get(), second);
}

TEST(EntityBase, DestroyingAPartNotRegisteredHereWarnsOnceAndDeletesNothing)
{
    RecordingScene scene;
    RecordingEntity entity;
    RecordingEntity other;
    // Both parts are named "face" on purpose: a lookup by name alone would find this entity's own
    // part and destroy it in place of the one passed in.
    core::SubEntity* mine = partInScene(entity, "face", scene);
    core::SubEntity* theirs = partInScene(other, "face", scene);

    testing_support::LogCapture log;
    entity.destroySubEntity(theirs);

    EXPECT_EQ(log.count(eLogLevelWarning, "\"face\""), 1);
    EXPECT_EQ(log.problems(), 1);
    EXPECT_EQ(scene.count(), 2u);
    EXPECT_TRUE(entity.hasSubEntity(mine));
    EXPECT_TRUE(other.hasSubEntity(theirs));
    EXPECT_TRUE(mine->isVisible());
    EXPECT_TRUE(theirs->isVisible());
    EXPECT_EQ(theirs->entity(), &other);
}

TEST(EntityBase, DestroyingPartsTakesTheirRenderablesOutOfTheScene)
{
    RecordingScene scene;
    auto entity = std::make_unique<RecordingEntity>();
    core::SubEntity* a = partInScene(*entity, "a", scene);
    partInScene(*entity, "b", scene);
    partInScene(*entity, "c", scene);
    // The lambda holds a reference to the unique_ptr, so the watcher must not be evaluated once
    // the entity has been reset; after that only its notification count is read.
    Watcher watcher([&entity] { return entity->state().value(); });

    entity->destroySubEntity(a);
    EXPECT_EQ(scene.count(), 2u);
    EXPECT_FALSE(entity->hasSubEntity(a));

    entity->destroyAllSubEntities();
    EXPECT_EQ(scene.count(), 0u);
    EXPECT_TRUE(entity->subEntities().empty());

    // Gives the entity a part again, so that the reset below tests the destructor's own cleanup
    // and not an entity that is already empty.
    partInScene(*entity, "d", scene);
    entity.reset();
    EXPECT_EQ(scene.count(), 0u);
    EXPECT_EQ(watcher.notifications, 1) << "the state's readers learn that it went away";
}

TEST(EntityBase, TheBoxIsTheUnionOfThePartsAndShrinksWithThem)
{
    RecordingEntity entity;
    core::SubEntity* wall = entity.createSubEntity("wall");
    engine3D::Renderable* face = boxRenderable(Vec3(0.0f, 0.0f, 0.0f), Vec3(4.0f, 0.2f, 2.5f));
    wall->addRenderable(face);
    entity.createSubEntity("floor")->addRenderable(boxRenderable(Vec3(-1.0f, -1.0f, -0.1f), Vec3(1.0f, 1.0f, 0.0f)));
    // In x the floor gives the minimum -1 and the wall the maximum 4; in y the floor gives both
    // ends, -1 and 1; in z the floor gives -0.1 and the wall 2.5.
    EXPECT_EQ(entity.aabb.value(), math::AABB3(Vec3(-1.0f, -1.0f, -0.1f), Vec3(4.0f, 1.0f, 2.5f)));

    // The wall gets shorter and lower: both boxes follow.
    face->setAABB(math::AABB3(Vec3(0.0f, 0.0f, 0.0f), Vec3(2.0f, 0.2f, 1.0f)));
    // The new box was set on the renderable directly, so the part is told to take it over by the
    // renderable's index. The union's y maximum stays 1 afterwards because it comes from the
    // floor, while x shrinks to 2 and z to 1.
    wall->refreshRenderable(0);
    EXPECT_EQ(wall->boundingBox(), math::AABB3(Vec3(0.0f, 0.0f, 0.0f), Vec3(2.0f, 0.2f, 1.0f)));
    EXPECT_EQ(entity.aabb.value(), math::AABB3(Vec3(-1.0f, -1.0f, -0.1f), Vec3(2.0f, 1.0f, 1.0f)));
}

TEST(EntityBase, TextureSizeIsThatOfThePartsDiffuseTexture)
{
    RecordingEntity entity;
    core::SubEntity* part = entity.createSubEntity("part");
    float width = 0.0f;
    float height = 0.0f;

    // On failure both outputs are overwritten with -1, so a caller's earlier values, here 0, do
    // not survive.
    EXPECT_FALSE(entity.subEntityTextureSize(part, width, height));
    EXPECT_EQ(width, -1.0f);
    EXPECT_EQ(height, -1.0f);

    // No material was assigned: a new part already has one, and what it lacked for the call above
    // was a texture in slot 0.
    part->material()->setTexture(0, std::make_shared<engine3D::Texture>("wood.webp", 512, 256, false,
                                                                         engine3D::Texture::kFormatRGB, 1, 0));
    EXPECT_TRUE(entity.subEntityTextureSize(part, width, height));
    EXPECT_EQ(width, 512.0f);
    EXPECT_EQ(height, 256.0f);
}

TEST(EntityBase, TheFrameUpdateMovesTheRenderablesWithTheNode)
{
    engine3D::SceneNode node;
    RecordingEntity entity;
    entity.setSceneNode(&node);
    engine3D::Renderable* renderable = boxRenderable(Vec3(0.0f), Vec3(1.0f));
    entity.createSubEntity("part")->addRenderable(renderable);
    // A first frame with the node at the origin sets the baseline. Column 3 of the matrix holds
    // the translation, with x, y and z in rows 0 to 2.
    entity.updateApplicationEditionModeState(core::eEditionModeState3D, 0.016f, 0);
    EXPECT_EQ(renderable->getMatrix().at(0, 3), 0.0f);

    node.setPosition(Vec3(3.0f, 4.0f, 5.0f));
    EXPECT_EQ(renderable->getMatrix().at(0, 3), 0.0f) << "nothing changes before the frame";
    entity.updateApplicationEditionModeState(core::eEditionModeState3D, 0.016f, 0);
    EXPECT_EQ(renderable->getMatrix().at(0, 3), 3.0f);
    EXPECT_EQ(renderable->getMatrix().at(1, 3), 4.0f);
    EXPECT_EQ(renderable->getMatrix().at(2, 3), 5.0f);
}

TEST(EntityBase, BroadcastsReachEveryPart)
{
    // The lights are declared before the entity so that they outlive it, since its renderables
    // keep plain pointers to them.
    engine3D::Light shadowLight;
    engine3D::Light pointLight;
    RecordingEntity entity;
    core::SubEntity* parts[] = {entity.createSubEntity("b"), entity.createSubEntity("a")};
    for (core::SubEntity* part : parts)
        part->addRenderable(boxRenderable(Vec3(0.0f), Vec3(1.0f)));

    entity.addLight(&shadowLight);
    entity.addSecondaryLight(&pointLight);
    entity.setAmbientRatio(0.5f);
    entity.setShadowIntensityFactor(0.6666667f);
    entity.setSunLightAmbientRatio(0.7f);
    entity.setSubEntitiesOpacity(0.5f);
    // The factor multiplies the opacity set just before instead of replacing it: 0.5 * 0.5 gives
    // the 0.25 expected below. That value is exact in binary, so a plain equality check works.
    entity.setSubEntitiesOpacityFactor(0.5f);
    entity.setSubEntitiesShadowCosTheta(-0.1f);
    entity.setSubEntitiesFlag1(true);
    entity.setSubEntitiesFlag7(true);
    entity.setSubEntitiesSunLightEnabled(true);
    entity.setSubEntitiesVisible(false);
    for (const core::SubEntity* part : parts)
    {
        SCOPED_TRACE(part->name());
        const engine3D::Material& material = *part->material();
        EXPECT_TRUE(part->hasLight(&shadowLight));
        EXPECT_EQ(part->renderable(0)->getPointLights(), std::vector<engine3D::Light*>{&pointLight});
        EXPECT_EQ(material.getAmbientRatio(), 0.5f);
        EXPECT_EQ(material.getShadowIntensityFactor(), 0.6666667f);
        EXPECT_EQ(material.getSunLightAmbientRatio(), 0.7f);
        EXPECT_EQ(material.getOpacity(), 0.25f);
        EXPECT_EQ(material.getShadowCosTheta(), -0.1f);
        EXPECT_TRUE(material.isSunLightEnabled());
        EXPECT_TRUE(part->testFlags(core::SubEntity::ePropertyFlag1));
        EXPECT_TRUE(part->renderable(0)->shadowCullFaceEnabled);
        EXPECT_FALSE(part->renderable(0)->isVisible());
    }

    // The two kinds of light are kept in separate lists, so each needs its own removal call, and
    // both lists are checked to be empty afterwards.
    entity.removeLight(&shadowLight);
    entity.removeSecondaryLight(&pointLight);
    for (const core::SubEntity* part : parts)
    {
        EXPECT_FALSE(part->hasLight(&shadowLight));
        EXPECT_TRUE(part->renderable(0)->getShadowLights().empty());
        EXPECT_TRUE(part->renderable(0)->getPointLights().empty());
    }
}
} // namespace
