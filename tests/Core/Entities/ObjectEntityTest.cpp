/*
 * Builds small box models in memory, places objects that use them, and checks the entity each
 * object gets: its parts, their flags and geometry, and its states. The tests share one path:
 * meshes are registered under a model id, the scene places an object of that id with a constraint
 * type, and the entity is looked up from the object. The model decides which parts exist, while
 * the constraint type decides whether volumes are offset, whether there is a bay view and whether
 * meshes are copied. The bay view's quad is rebuilt on demand, so tests ask for its dirty value
 * before they read geometry. The last tests add a real wall and a camera, because the wall side
 * seen depends on both.
 */
#include "ObjectEntityFixture.h"

#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/Wall.h"
#include "Core/Camera/CameraManager.h"
#include "Engine3D/Camera.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SubMesh.h"
#include "Engine3D/VertexData.h"
#include "LogCapture.h"
#include "PlanBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

namespace objectentitytest
{
using core::ObjectEntity;
using core::SubEntity;
using objecttest::box;
using objecttest::modelMesh;
using objecttest::ObjectScene;
using objecttest::partNamed;

// A window-like model whose meshes cover every kind of part: a body, a
// top-view symbol in two sub-meshes, a bay top-view symbol, an opening
// volume whose first vertex lies at y = 0.2, and a glass mesh whose
// sub-mesh is named like a volume.
void addPartsModel(ObjectScene& scene, const std::string& id)
{
    // Adding again under the same id gives the model one more mesh. A part's name is the mesh
    // name, an underscore and the sub-mesh name, so "body" with "frame" becomes "body_frame", the
    // form the tests look up.
    scene.models.add(id, modelMesh("body", {{"frame", box(-0.5f, -0.1f, 0.0f, 0.5f, 0.1f, 1.2f)}}));
    scene.models.add(id, modelMesh("topview_a", {{"s1", box(-0.5f, -0.1f, 0.0f, 0.5f, 0.1f, 0.0f)},
                                                  {"s2", box(-0.5f, 0.1f, 0.0f, 0.5f, 0.6f, 0.0f)}}));
    scene.models.add(id, modelMesh("baytopview_x", {{"arc", box(-0.4f, 0.0f, 0.0f, 0.4f, 0.8f, 0.0f)}}));
    // The first vertex's y of 0.2 is what the wall case below turns into an offset of -0.2.
    scene.models.add(id, modelMesh("b_o", {{"cut", box(-0.5f, 0.2f, 0.0f, 0.5f, 0.4f, 1.2f)}}));
    // The "b_" stands in the sub-mesh's name and not in the mesh's, so the part must still be
    // drawn and must not count as a volume. It proves that the kind is read from the mesh name.
    scene.models.add(id, modelMesh("glass", {{"b_pane", box(-0.4f, -0.01f, 0.1f, 0.4f, 0.01f, 1.1f)}}));
}

// One placed window is checked twice: first through the entity's lists, which fix membership and
// order, then part by part through the render settings that follow from each part's kind.
TEST(ObjectEntity, PartsAreNamedAndSortedByTheirMeshName)
{
    ObjectScene scene;
    addPartsModel(scene, "window");
    const arch::Object* object = scene.place("window", arch::ConstraintTypeWallCollision);
    ASSERT_NE(object, nullptr);
    const ObjectEntity* entity = ObjectScene::entityOf(object);
    ASSERT_NE(entity, nullptr);

    using Names = std::vector<std::string>;
    // The lists keep the order in which the meshes were added, and the opening volume "b_o_cut" is
    // absent because volumes are not drawn.
    EXPECT_EQ(objecttest::namesOf(entity->drawnSubEntities()),
              (Names{"body_frame", "topview_a_s1", "topview_a_s2", "baytopview_x_arc", "glass_b_pane"}));
    // The volume does belong to the 3D parts, between the body and the glass, so being in this
    // list does not mean being drawn.
    EXPECT_EQ(objecttest::namesOf(entity->subEntities3D()), (Names{"body_frame", "b_o_cut", "glass_b_pane"}));
    EXPECT_EQ(objecttest::namesOf(entity->topViewSubEntities()), (Names{"topview_a_s1", "topview_a_s2"}));
    EXPECT_EQ(objecttest::namesOf(entity->bayTopViewSubEntities()), Names{"baytopview_x_arc"});
    EXPECT_EQ(objecttest::namesOf(entity->booleanSubEntities()), Names{"b_o_cut"});
    EXPECT_EQ(entity->bayViewSubEntity(), nullptr);
    // This answer stays false even though the lists above are filled, so it cannot be used to ask
    // whether the model gave the entity any parts.
    EXPECT_FALSE(entity->hasSubEntities());

    struct Row
    {
        const char* part;
        // False just for the bay top-view symbol; the ordinary top-view symbol can be picked
        // although both share a layer.
        bool pickable;
        // The expected low seven bits of the render flags: 0x20 for the body, volume and glass,
        // 0x40 for both kinds of top-view symbol.
        uint16_t layer;
        bool shown;
        bool culled;
        // The expected inheritTransform value: true for the parts with height, false for the flat
        // plan symbols.
        bool composed;
        bool isBoolean;
    };
    const Row rows[] = {
        {"body_frame", true, 0x20, true, true, true, false},
        {"topview_a_s1", true, 0x40, true, true, false, false},
        {"topview_a_s2", true, 0x40, true, true, false, false},
        {"baytopview_x_arc", false, 0x40, true, true, false, false},
        {"b_o_cut", true, 0x20, false, false, true, true},
        {"glass_b_pane", true, 0x20, true, true, true, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.part);
        const SubEntity* part = partNamed(*entity, row.part);
        ASSERT_NE(part, nullptr);
        // Asserted rather than expected, because the next line dereferences the first renderable.
        ASSERT_EQ(part->renderableCount(), 1u);
        const engine3D::Renderable& renderable = *part->renderable(0);
        EXPECT_EQ(renderable.getName(), row.part);
        EXPECT_EQ(part->testFlags(SubEntity::ePropertyPickable), row.pickable);
        // The mask drops the bits from 0x80 up, so flags set there do not disturb the comparison.
        EXPECT_EQ(renderable.getRenderFlags() & 0x7F, row.layer);
        EXPECT_EQ(renderable.isVisible(), row.shown);
        EXPECT_EQ(renderable.cullFaceEnabled, row.culled);
        EXPECT_EQ(renderable.inheritTransform.value(), row.composed);
        EXPECT_EQ(entity->hasBooleanSubEntity(part), row.isBoolean);
        // The parts draw the model's own vertex data.
        EXPECT_NE(renderable.getVertexData(), nullptr);
        EXPECT_FALSE(renderable.ownsVertexData());
    }
}

// The same model is placed under three constraint types, so any difference in the result comes
// from the type alone.
TEST(ObjectEntity, OnlyAWallObjectOffsetsItsVolumesAndGetsABayView)
{
    ObjectScene scene;
    addPartsModel(scene, "window");
    struct Case
    {
        arch::EConstraintType type;
        float expectedOffsetY;
        bool bayView;
    };
    const Case cases[] = {
        {arch::ConstraintTypeWall, -0.2f, true},
        {arch::ConstraintTypeWallCollision, 0.0f, false},
        {arch::ConstraintTypeRoomCeiling, 0.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(arch::constraintTypeName(c.type));
        const ObjectEntity* entity = ObjectScene::entityOf(scene.place("window", c.type));
        ASSERT_NE(entity, nullptr);
        // The offset is the volume's first vertex y with its sign turned: 0.2 gives -0.2, which
        // brings that vertex to y = 0. Only the position changes; rotation and scale stay neutral.
        const math::Transform3& offset = partNamed(*entity, "b_o_cut")->transform.value();
        EXPECT_EQ(offset.position, math::Vector3<float>(0.0f, c.expectedOffsetY, 0.0f));
        EXPECT_EQ(offset.rotation, math::Quaternion::IDENTITY);
        EXPECT_EQ(offset.scale, math::Vector3<float>(1.0f));
        // Other parts keep their place.
        EXPECT_EQ(partNamed(*entity, "body_frame")->transform.value(), math::Transform3());
        EXPECT_EQ(entity->bayViewSubEntity() != nullptr, c.bayView);
        if (entity->bayViewSubEntity())
        {
            // The bay view is not one of the model's parts, so it must not be taken for an opening
            // volume, yet the user can still pick it.
            EXPECT_FALSE(entity->hasBooleanSubEntity(entity->bayViewSubEntity()));
            EXPECT_TRUE(entity->bayViewSubEntity()->testFlags(SubEntity::ePropertyPickable));
            // No geometry until its first rebuild.
            EXPECT_EQ(entity->bayViewSubEntity()->renderableCount(), 0u);
        }
    }
}

// The corners of the bay view's quad, as stored (local frame).
math::AABB3 bayViewExtent(const ObjectEntity& entity)
{
    // The extent starts as a default box and grows by each triangle corner. With no bay view or no
    // vertex data it is returned unchanged, so callers first assert that a renderable exists.
    math::AABB3 extent;
    const SubEntity* bayView = entity.bayViewSubEntity();
    const engine3D::VertexData* data = bayView ? bayView->vertexData(0) : nullptr;
    std::vector<math::Vector3<float>> corners;
    if (data)
        data->appendTriangles(corners);
    for (const math::Vector3<float>& p : corners)
        extent.merge(p);
    return extent;
}

TEST(ObjectEntity, BayViewCoversTheOpeningInThePlan)
{
    ObjectScene scene;
    // Neither object below hangs on a wall, so the quad's depth comes from the default thickness,
    // half of it on each side of y = 0.
    const float halfDefault = scene.architecture().defaultWallThickness() * 0.5f;
    ASSERT_GT(halfDefault, 0.0f);
    // A door without symbols, and a window whose top view is narrower than
    // its body: the quad spans the box, or the top views' boxes.
    scene.models.add("door", modelMesh("body", {{"leaf", box(-0.45f, -0.05f, 0.0f, 0.45f, 0.05f, 2.1f)}}));
    scene.models.add("slim", modelMesh("body", {{"frame", box(-0.6f, -0.1f, 0.0f, 0.6f, 0.1f, 1.0f)}}));
    // The symbol runs from -0.3 to 0.2, off centre on purpose: a quad that took the body's width,
    // or was centred on the object, would fail.
    scene.models.add("slim", modelMesh("topview_plan", {{"line", box(-0.3f, -0.1f, 0.0f, 0.2f, 0.1f, 0.0f)}}));
    struct Case
    {
        const char* id;
        float z;
        float minX;
        float maxX;
        float height;
    };
    // The expected top is z plus height plus 0.01: 0 + 2.1 + 0.01 = 2.11 for the door and 1 + 1 +
    // 0.01 = 2.01 for the slim window.
    const Case cases[] = {{"door", 0.0f, -0.45f, 0.45f, 2.1f}, {"slim", 1.0f, -0.3f, 0.2f, 1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        const arch::Object* object =
            scene.place(c.id, arch::ConstraintTypeWall, math::Vector3<float>(3.0f, 2.0f, c.z));
        const ObjectEntity* entity = ObjectScene::entityOf(object);
        ASSERT_NE(entity, nullptr);
        // Guards the premise of the case: with an attached wall, the default thickness would no
        // longer be known to be the right depth to expect.
        ASSERT_EQ(object->getAttachedWall(), nullptr);
        // Asking for this value is what builds the quad. The first build answers 0, so zero does
        // not mean that nothing was built.
        EXPECT_EQ(entity->bayViewSubEntityDirty(), 0u);
        const SubEntity* bayView = entity->bayViewSubEntity();
        ASSERT_EQ(bayView->renderableCount(), 1u);
        const engine3D::Renderable& quad = *bayView->renderable(0);
        EXPECT_EQ(quad.getName(), "bayView");
        EXPECT_EQ(quad.getRenderFlags() & 0x7F, 0x08);
        EXPECT_EQ(quad.renderOrder, 6u);
        // Six vertices are two triangles with three corners each; the two shared corners are
        // stored twice.
        EXPECT_EQ(quad.getVertexData()->getVertexCount(), 6u);
        const math::AABB3 extent = bayViewExtent(*entity);
        const float top = object->transform().position.z + object->getWorldHeight() + 0.01f;
        // Checks the object's own height against the table, so that a wrong world height cannot
        // hide inside both the expected and the actual extent.
        EXPECT_NEAR(top, c.z + c.height + 0.01f, 1e-5f);
        // Minimum and maximum share one z because the quad is flat and lies just above the
        // object's top.
        const math::AABB3 expected(math::Vector3<float>(c.minX, -halfDefault, top),
                                   math::Vector3<float>(c.maxX, halfDefault, top));
        EXPECT_NEAR(extent.minimum.x, expected.minimum.x, 1e-5f);
        EXPECT_NEAR(extent.maximum.x, expected.maximum.x, 1e-5f);
        EXPECT_NEAR(extent.minimum.y, expected.minimum.y, 1e-5f);
        EXPECT_NEAR(extent.maximum.y, expected.maximum.y, 1e-5f);
        EXPECT_NEAR(extent.minimum.z, expected.minimum.z, 1e-5f);
        EXPECT_NEAR(extent.maximum.z, expected.maximum.z, 1e-5f);
    }
}

// Switches between 3D and the plan around each request for the quad, to show that its inputs are
// only taken up in the plan and that a change made in 3D is not lost.
TEST(ObjectEntity, BayViewWaitsForThePlanAndFollowsItsInputs)
{
    ObjectScene scene;
    scene.models.add("door", modelMesh("body", {{"leaf", box(-0.45f, -0.05f, 0.0f, 0.45f, 0.05f, 2.1f)}}));
    scene.models.add("door", modelMesh("topview_swing", {{"arc", box(-0.45f, 0.0f, 0.0f, 0.45f, 0.9f, 0.0f)}}));
    scene.models.add("door", modelMesh("baytopview_sill", {{"line", box(-0.45f, -0.1f, 0.0f, 0.45f, 0.1f, 0.0f)}}));
    core::Application& application = scene.app.application;

    // Made in 3D: the plan's parts start hidden, the quad is not built.
    application.setEditionModeState(core::eEditionModeState3D);
    const ObjectEntity* entity = ObjectScene::entityOf(scene.place("door", arch::ConstraintTypeWall));
    ASSERT_NE(entity, nullptr);
    for (const char* name : {"topview_swing_arc", "baytopview_sill_line", "bayView"})
        EXPECT_FALSE(partNamed(*entity, name)->isVisible()) << name;
    EXPECT_TRUE(partNamed(*entity, "body_leaf")->isVisible());
    // Called for its effect, with the result dropped: in 3D the request must leave the quad
    // without geometry.
    entity->bayViewSubEntityDirty();
    EXPECT_EQ(entity->bayViewSubEntity()->renderableCount(), 0u);

    // The plan builds it from the default wall thickness.
    application.setEditionModeState(core::eEditionModeState2D);
    // Kept as the reference for the later rebuild, whose value must be greater.
    const uint32_t first = entity->bayViewSubEntityDirty();
    ASSERT_EQ(entity->bayViewSubEntity()->renderableCount(), 1u);
    // The address is kept to show that a rebuild refills this renderable instead of replacing it,
    // so pointers to it stay good across rebuilds.
    const engine3D::Renderable* quad = entity->bayViewSubEntity()->renderable(0);
    const float half = scene.architecture().defaultWallThickness() * 0.5f;
    EXPECT_NEAR(bayViewExtent(*entity).maximum.y, half, 1e-5f);

    // In 3D a thicker default wall changes nothing; back in the plan the same
    // renderable takes the new width.
    application.setEditionModeState(core::eEditionModeState3D);
    // Four halves are twice the default thickness, so the new quad must reach 2 * half on each
    // side. In 3D the old extent of one half must remain.
    scene.architecture().setDefaultWallThickness(4.0f * half);
    entity->bayViewSubEntityDirty();
    EXPECT_NEAR(bayViewExtent(*entity).maximum.y, half, 1e-5f);
    application.setEditionModeState(core::eEditionModeState2D);
    EXPECT_GT(entity->bayViewSubEntityDirty(), first);
    EXPECT_EQ(entity->bayViewSubEntity()->renderable(0), quad);
    EXPECT_NEAR(bayViewExtent(*entity).maximum.y, 2.0f * half, 1e-5f);
    EXPECT_NEAR(bayViewExtent(*entity).minimum.y, -2.0f * half, 1e-5f);
}

TEST(ObjectEntity, ChimneyShowsCopiesThatLeaveTheSharedMeshesAlone)
{
    ObjectScene scene;
    scene.models.add("chimney", modelMesh("stack", {{"brick", box(-0.3f, -0.3f, 0.0f, 0.3f, 0.3f, 1.5f)},
                                                     {"cap", box(-0.35f, -0.35f, 1.5f, 0.35f, 0.35f, 1.6f)}}));
    const engine3D::Mesh& shared = *scene.models.models["chimney"].front();
    const engine3D::VertexData& sharedData = *shared.getSubMeshes()[0]->getVertexData();
    // A byte copy of the first shared vertex buffer, taken before anything is placed. Its length
    // is what the vertex format needs for the vertex count.
    const std::vector<uint8_t> sharedBytes(sharedData.getVertices(),
                                           sharedData.getVertices() + sharedData.getFormat().getBufferSize(
                                                                          sharedData.getVertexCount()));
    // Counted before the loop, since each round destroys its object and must come back to this
    // number.
    const size_t rootChildren = scene.root().children.value().size();

    struct Case
    {
        arch::EConstraintType type;
        bool copies;
    };
    // Chimney, roof and dormer objects show copies; the last two types show the shared meshes
    // themselves.
    const Case cases[] = {{arch::eConstraintTypeChimney, true},     {arch::ConstraintTypeRoof, true},
                          {arch::eConstraintTypeDormer, true},      {arch::ConstraintTypeWallCollision, false},
                          {arch::ConstraintTypeHole, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(arch::constraintTypeName(c.type));
        arch::Object* object = scene.place("chimney", c.type);
        ObjectEntity* entity = ObjectScene::entityOf(object);
        ASSERT_NE(entity, nullptr);
        ASSERT_EQ(entity->meshes().size(), 1u);
        // The model's meshes remain the shared ones in both cases; only the meshes shown may be
        // copies.
        ASSERT_EQ(entity->modelMeshes(), std::vector<engine3D::Mesh*>{scene.models.models["chimney"].front().get()});
        engine3D::Mesh* shown = entity->meshes().front();
        EXPECT_EQ(shown != &shared, c.copies);
        EXPECT_EQ(shown->getName(), "stack");
        ASSERT_EQ(shown->getSubMeshes().size(), 2u);
        for (size_t i = 0; i < 2; ++i)
        {
            // A copy keeps names, materials and boxes. The boxes are compared here, before a
            // vertex of the copy is moved further down.
            const engine3D::SubMesh& mine = *shown->getSubMeshes()[i];
            EXPECT_EQ(mine.getName(), shared.getSubMeshes()[i]->getName());
            EXPECT_EQ(mine.getMaterial(), shared.getSubMeshes()[i]->getMaterial());
            EXPECT_EQ(mine.getAABB(), shared.getSubMeshes()[i]->getAABB());
        }
        engine3D::VertexData* drawn = partNamed(*entity, "stack_brick")->vertexData(0);
        EXPECT_EQ(drawn, shown->getSubMeshes()[0]->getVertexData());
        if (c.copies)
        {
            // Moves one corner of the copy to (9, 9, 9) and expects the shared bytes to be
            // unchanged. This is done only for copies, because writing through a shared mesh would
            // spoil the model for the rounds that follow.
            drawn->setVertexPosition(0, 9.0f, 9.0f, 9.0f);
            EXPECT_EQ(0, std::memcmp(sharedBytes.data(), sharedData.getVertices(), sharedBytes.size()));
            EXPECT_EQ(sharedData.getVertexPositions().front(), math::Vector3<float>(-0.3f, -0.3f, 0.0f));
        }
        // Both scene nodes hang under the root while the entity lives, and
        // go with it.
        EXPECT_EQ(scene.root().children.value().size(), rootChildren + 2);
        EXPECT_EQ(entity->positionNode()->parent.value(), &scene.root());
        // The entity goes with its object, so the pointers taken from it in this round must not be
        // used after this call.
        scene.storey().destroyObjectWithoutCommand(object);
        EXPECT_EQ(scene.root().children.value().size(), rootChildren);
    }
}

TEST(ObjectEntity, OutlivesTheMeshCache)
{
    // The engine's teardown may empty the mesh cache while the site still
    // shows objects: their parts then draw nothing, and go without touching
    // the deleted meshes.
    ObjectScene scene;
    scene.models.add("lamp", modelMesh("shade", {{"paper", box(-0.2f, -0.2f, 1.0f, 0.2f, 0.2f, 1.4f)}}));
    const ObjectEntity* entity = ObjectScene::entityOf(scene.place("lamp", arch::ConstraintTypeWallCollision));
    ASSERT_NE(entity, nullptr);
    const engine3D::Renderable* shade = partNamed(*entity, "shade_paper")->renderable(0);
    ASSERT_NE(shade->getVertexData(), nullptr);
    // Clearing the map destroys the meshes while the renderable, which belongs to the entity,
    // lives on. Its vertex data must then read as null instead of pointing at freed memory.
    scene.models.models.clear();
    EXPECT_EQ(shade->getVertexData(), nullptr);
    // The site goes after the cache, which is the order being tested: taking the parts down must
    // work with their meshes already gone.
    scene.site.reset();
}

TEST(ObjectEntity, DragOffsetAndScalingStates)
{
    ObjectScene scene;
    scene.models.add("chair", modelMesh("seat", {{"wood", box(-0.2f, -0.2f, 0.0f, 0.2f, 0.2f, 0.9f)}}));
    ObjectEntity* entity = ObjectScene::entityOf(scene.place("chair", arch::ConstraintTypeWallCollision));
    ASSERT_NE(entity, nullptr);

    EXPECT_FALSE(entity->isBeingDragged());
    struct Case
    {
        math::Vector3<float> offset;
        bool dragged;
    };
    // Only an offset with all three components at FLT_MAX means that no drag is under way. A zero
    // offset is a drag that has not moved yet, and two components at FLT_MAX are not enough to end
    // one.
    const Case cases[] = {{math::Vector3<float>(0.0f), true},
                          {math::Vector3<float>(FLT_MAX, FLT_MAX, 0.0f), true},
                          {math::Vector3<float>(-1.0f, 2.0f, 0.5f), true},
                          {math::Vector3<float>(FLT_MAX), false}};
    for (const Case& c : cases)
    {
        entity->dragOffset.set(c.offset);
        EXPECT_EQ(entity->isBeingDragged(), c.dragged) << c.offset.x << " " << c.offset.y << " " << c.offset.z;
    }

    // Counts changes of the scaling state: one when it is set, a second when deselecting clears
    // it, and none when deselecting again finds it already cleared.
    entitytest::Watcher scaling([entity] { return entity->isScaling() ? 1 : 0; });
    entity->setIsScaling(true);
    EXPECT_EQ(scaling.notifications, 1);
    entity->deselected();
    EXPECT_FALSE(entity->isScaling());
    EXPECT_EQ(scaling.notifications, 2);
    entity->deselected();
    EXPECT_EQ(scaling.notifications, 2);
}

TEST(ObjectEntity, ModelBooleansAndCarriedObjects)
{
    ObjectScene scene;
    addPartsModel(scene, "window");
    scene.models.add("vase", modelMesh("body", {{"clay", box(-0.1f, -0.1f, 0.0f, 0.1f, 0.1f, 0.3f)}}));
    arch::Object* window = scene.place("window", arch::ConstraintTypeWallCollision);
    arch::Object* vase = scene.place("vase", arch::ConstraintTypeWallCollision);
    arch::Object* second = scene.place("vase", arch::ConstraintTypeWallCollision);
    EXPECT_EQ(ObjectScene::entityOf(window)->getModelBooleans().size(), 1u);
    EXPECT_TRUE(ObjectScene::entityOf(vase)->getModelBooleans().empty());

    // The second vase is linked before the first, the reverse of the order they were placed in, so
    // the result shows that carried entities come in link order.
    window->addLinkedObject(second);
    window->addLinkedObject(vase);
    // Starts with a null entry to show that the call appends and neither clears nor reorders what
    // the caller already had.
    std::vector<ObjectEntity*> carried{nullptr};
    ObjectScene::entityOf(window)->appendChildObjectEntities(carried);
    const std::vector<ObjectEntity*> expected{nullptr, ObjectScene::entityOf(second), ObjectScene::entityOf(vase)};
    EXPECT_EQ(carried, expected);
    window->removeLinkedObject(second);
    window->removeLinkedObject(vase);
}

// A model that names two sub-meshes of a mesh alike (an exporter's split of
// one part): both are drawn, by one part listed once, for objects that show
// the shared meshes and for those that show copies.
TEST(ObjectEntity, SubMeshesNamedAlikeShareOnePart)
{
    ObjectScene scene;
    // The two "wood" sub-meshes are kept apart by "metal", so sharing a part cannot depend on
    // their being neighbours. The part keeps the place of its first sub-mesh in the lists.
    scene.models.add("split", modelMesh("body", {{"wood", box(0, 0, 0, 1, 1, 1)},
                                                 {"metal", box(0, 0, 1, 1, 1, 2)},
                                                 {"wood", box(2, 0, 0, 3, 1, 1)}}));
    scene.models.add("split", modelMesh("b_o", {{"cut", box(0, 0, 0, 1, 1, 1)}, {"cut", box(2, 0, 0, 3, 1, 1)}}));
    for (const arch::EConstraintType type : {arch::ConstraintTypeWallCollision, arch::ConstraintTypeRoof})
    {
        SCOPED_TRACE(arch::constraintTypeName(type));
        // Made anew for each type, so the warning counts below cover a single placement.
        testing_support::LogCapture log;
        const ObjectEntity* entity = ObjectScene::entityOf(scene.place("split", type));
        ASSERT_NE(entity, nullptr);
        using Names = std::vector<std::string>;
        EXPECT_EQ(objecttest::namesOf(entity->drawnSubEntities()), (Names{"body_wood", "body_metal"}));
        EXPECT_EQ(objecttest::namesOf(entity->subEntities3D()), (Names{"body_wood", "body_metal", "b_o_cut"}));
        EXPECT_EQ(objecttest::namesOf(entity->booleanSubEntities()), Names{"b_o_cut"});
        for (const auto* list : {&entity->drawnSubEntities(), &entity->subEntities3D()})
            for (const SubEntity* part : *list)
                EXPECT_TRUE(entity->hasSubEntity(part)) << part->name();
        // Each sub-mesh keeps its renderable, in the model's order.
        const std::vector<engine3D::SubMesh*>& body = entity->meshes().front()->getSubMeshes();
        const SubEntity& wood = *partNamed(*entity, "body_wood");
        ASSERT_EQ(wood.renderableCount(), 2u);
        // The part's renderables 0 and 1 stand for sub-meshes 0 and 2, because index 1 is the
        // metal one. Renderable and sub-mesh indexes therefore do not match once names repeat.
        EXPECT_EQ(wood.vertexData(0), body[0]->getVertexData());
        EXPECT_EQ(wood.vertexData(1), body[2]->getVertexData());
        EXPECT_TRUE(wood.renderable(1)->isVisible());
        EXPECT_EQ(partNamed(*entity, "b_o_cut")->renderableCount(), 2u);
        // The later renderable follows its part's kind as the first does: shown for the body,
        // hidden for a volume.
        EXPECT_FALSE(partNamed(*entity, "b_o_cut")->renderable(1)->isVisible());
        EXPECT_EQ(log.count(eLogLevelWarning, "\"body_wood\" is named twice"), 1);
        EXPECT_EQ(log.count(eLogLevelWarning, "\"b_o_cut\" is named twice"), 1);
    }
}

// A wall along x from (0, 0) to (4, 0) with a window hung at x = 2, and the
// camera manager whose camera looks at it.
class WallSideScene : public ObjectScene
{
public:
    // Registers the window model, then draws the wall inside an edit. The storey's walls are asked
    // for once the edit has ended and before anything is hung on them.
    WallSideScene()
    {
        models.add("window", modelMesh("body", {{"frame", box(-0.5f, -0.1f, 0.0f, 0.5f, 0.1f, 1.0f)}}));
        arch_test::PlanBuilder builder(storey());
        edit([&] {
            arch_test::PlanBuilder::Line line;
            line.points = {{0.0f, 0.0f}, {4.0f, 0.0f}};
            wallList = builder.draw(line);
        });
        storey().walls();
    }
    // Runs before any member or the base scene is destroyed, so the objects go while the wall and
    // the cameras still exist. Taking the last object until none is left avoids walking a list
    // that shrinks.
    ~WallSideScene()
    {
        while (!storey().objects().empty())
            storey().destroyObjectWithoutCommand(storey().objects().back());
    }

    // Places a window, then ties it to the wall list's first node with one constraint record, 2
    // along and 1 up. The transform is read at the end, after the record is set, so that the
    // object has its place on the wall before a test looks at it.
    arch::Object* hang(arch::EConstraintType type)
    {
        arch::Object* object = place("window", type);
        std::vector<arch::ObjectConstraint2> records;
        math::Transform3 relative;
        relative.position = math::Vector3<float>(2.0f, 0.0f, 1.0f);
        records.emplace_back(wallList->firstNode(), "eNodeAnchorSideLeft_center", relative);
        object->setConstraints2WithoutCommand(records);
        object->transform();
        return object;
    }
    void lookFrom(const math::Vector3<float>& eye) { cameras.currentCamera()->sceneNode.get()->setPosition(eye); }

    // A borrowed pointer, filled by the constructor's edit; hang() needs it to be set.
    arch::NodeList* wallList = nullptr;
    core::CameraManager cameras;
};

TEST(ObjectEntity, AttachedWallSideSeenFollowsTheCamera)
{
    WallSideScene scene;
    const arch::Object* window = scene.hang(arch::ConstraintTypeWall);
    const arch::Wall* wall = window->getAttachedWall();
    ASSERT_NE(wall, nullptr);
    const ObjectEntity* entity = ObjectScene::entityOf(window);
    // The scene node stands where the object does.
    const math::Vector3<float> p = entity->sceneNode.get()->worldTransform.get().position;
    EXPECT_EQ(p, window->transform().position);
    // Hung at the same spot but with a type that is neither door nor window. It must answer left
    // for each eye below, even those on the wall's right.
    const arch::Object* shelf = scene.hang(arch::ConstraintTypeWallCollision);

    // The wall's left: its axis turned a quarter to the left.
    const math::Segment2<float> axis = wall->getSegment();
    math::Vector3<float> along(axis.end.x - axis.start.x, axis.end.y - axis.start.y, 0.0f);
    // Brought to length 1 so that the factors in the cases are distances. For an axis along +x,
    // along is (1, 0, 0) and left is (0, 1, 0), so left * 5 is an eye 5 units towards +y.
    along = along * (1.0f / std::sqrt(along.x * along.x + along.y * along.y));
    const math::Vector3<float> left(-along.y, along.x, 0.0f);
    struct Case
    {
        math::Vector3<float> eye;
        arch::EWallSide seen;
    };
    // Seen from its left, a wall shows its left side; height and the
    // position along the wall do not count.
    const Case cases[] = {{p + left * 5.0f, arch::eWallSideLeft},
                          {p - left * 5.0f, arch::eWallSideRight},
                          {p + left * 0.5f + along * 3.0f + math::Vector3<float>(0, 0, 10), arch::eWallSideLeft},
                          {p - left * 0.5f - along * 7.0f - math::Vector3<float>(0, 0, 1), arch::eWallSideRight},
                          // Straight above, or nowhere apart: no direction to
                          // compare, which counts as the right side (as for a
                          // wall of no length).
                          {p + math::Vector3<float>(0, 0, 3), arch::eWallSideRight},
                          {p, arch::eWallSideRight}};
    for (const Case& c : cases)
    {
        // Moving the camera's node is the only change between cases, so the entity must work out
        // its answer from the camera's present position.
        scene.lookFrom(c.eye);
        EXPECT_EQ(entity->attachedWallSideSeen(), c.seen) << c.eye.x << " " << c.eye.y << " " << c.eye.z;
        // Only doors and windows face a side.
        EXPECT_EQ(ObjectScene::entityOf(shelf)->attachedWallSideSeen(), arch::eWallSideLeft);
    }
}
} // namespace objectentitytest
