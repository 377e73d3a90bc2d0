// Plan entities built by the storey node of a site: the rectangle and the
// model's box against the screen density, the render layer per edition mode,
// the opacity, the transform, the drag as one undo step, the image read from
// the open project's archive and the plan of a loaded site.

#include "PlanSceneFixture.h"

#include "Architecture/Plan.h"
#include "Architecture/PlanSnapshot.h"
#include "Core/Entities/PlanEntity.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/Material.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/Texture.h"
#include "Engine3D/VertexData.h"
#include "LogCapture.h"
#include "Architecture/architecture.pb.h"
#include "Core/core.pb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace planentitytest
{
using V3 = math::Vector3<float>;
using planscenetest::PlanScene;

core::PlanEntity* entityOf(const arch::Plan* plan)
{
    auto* entity = plan ? static_cast<core::ElementEntity*>(plan->getEntity()) : nullptr;
    return entity ? entity->asPlanEntity() : nullptr;
}

// A plan of the scale made by the storey node, and its entity.
core::PlanEntity* makePlan(PlanScene& scene, float width, float height, bool withUndo = false)
{
    arch::PlanSnapshot snapshot;
    snapshot.id = scene.architecture().newId();
    snapshot.echelle = math::Vector2<float>(width, height);
    return entityOf(scene.node().createPlan(snapshot, withUndo));
}

math::AABB3 rectangleOf(const core::PlanEntity& entity)
{
    math::AABB3 box;
    const engine3D::VertexData& data = *entity.planSubEntity()->vertexData(0);
    for (uint32_t n = 0; n < data.getVertexCount(); ++n)
    {
        const float* p = reinterpret_cast<const float*>(data.getVertex(n));
        box.merge(V3(p[0], p[1], p[2]));
    }
    return box;
}

uint16_t layerOf(const engine3D::Renderable& renderable)
{
    return uint16_t(renderable.getRenderFlags() & ~engine3D::Renderable::kVisibleFlag);
}
} // namespace planentitytest

using planentitytest::entityOf;
using planentitytest::makePlan;
using planentitytest::V3;
using planscenetest::PlanScene;

// Screen density never changes world geometry: the rectangle and the box the
// storey node gives the model are the same on a normal and a dense screen.
TEST(PlanEntity, RectangleAndBoxIgnoreTheScreenDensity)
{
    for (const bool dense : {false, true})
    {
        SCOPED_TRACE(dense ? "dense screen" : "normal screen");
        PlanScene scene;
        scene.skin.pointsToPixels = dense ? 1.0 : 0.25;
        scene.platform.ratio = dense ? 2.0 : 1.0;
        ASSERT_EQ(scene.skin.isRetina(), dense);

        core::PlanEntity* entity = makePlan(scene, 10.0f, 5.0f);
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->planSubEntity()->name(), "Plan");
        ASSERT_EQ(entity->planSubEntity()->renderableCount(), 1u);
        EXPECT_EQ(entity->planSubEntity()->renderable(0)->getName(), "Plan");
        EXPECT_EQ(entity->planSubEntity()->vertexData(0)->getVertexCount(), 6u);
        const math::AABB3 rectangle = planentitytest::rectangleOf(*entity);
        EXPECT_EQ(rectangle.minimum, V3(-5.0f, -2.5f, 0.01f));
        EXPECT_EQ(rectangle.maximum, V3(5.0f, 2.5f, 0.01f));
        scene.storey().destroyPlanWithoutCommand(entity->plan());

        entity = makePlan(scene, 4.0f, 2.0f);
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->plan()->box().minimum, V3(-1.0f, -0.5f, 0.0f));
        EXPECT_EQ(entity->plan()->box().maximum, V3(1.0f, 0.5f, 0.0f));
    }
}

// The storey node builds one entity per plan, hung under the site's root
// node, and takes it away with the plan; createPlan with undo is one step.
TEST(PlanEntity, BuiltWithThePlanAndGoneWithIt)
{
    PlanScene scene;
    const size_t children = scene.site->sceneNode()->children.value().size();
    const size_t entities = scene.node().entities().size();
    core::PlanEntity* entity = nullptr;
    scene.edit([&] { entity = makePlan(scene, 4.0f, 2.0f, true); });
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(scene.node().entities().size(), entities + 1);
    EXPECT_EQ(entity->sceneNode.value()->parent.value(), scene.site->sceneNode());
    EXPECT_EQ(scene.site->sceneNode()->children.value().size(), children + 1);
    EXPECT_TRUE(entity->acceptsInteraction(entity->planSubEntity(), nullptr, nullptr, 0));
    EXPECT_TRUE(entity->dragEntered(entity->planSubEntity(), nullptr, nullptr, 0));
    EXPECT_TRUE(entity->planSubEntity()->testFlags(core::SubEntity::ePropertyPickable));

    scene.app.application.undo();
    EXPECT_EQ(scene.storey().plan(), nullptr);
    EXPECT_EQ(scene.node().entities().size(), entities);
    EXPECT_EQ(scene.site->sceneNode()->children.value().size(), children);
}

// Layer 8 and draw order 1 in the 2D plan, layer 32 and order 0 in every
// other mode, the transitions included; asking to hide the parts leaves the
// plan visible.
TEST(PlanEntity, LayerAndDrawOrderFollowTheEditionMode)
{
    PlanScene scene;
    core::PlanEntity* entity = makePlan(scene, 4.0f, 2.0f);
    ASSERT_NE(entity, nullptr);
    const engine3D::Renderable& renderable = *entity->planSubEntity()->renderable(0);
    const struct
    {
        core::EEditionModeState mode;
        uint16_t layer;
        uint32_t order;
    } cases[] = {
        {core::eEditionModeState2D, 8, 1},
        {core::eEditionModeState3D, 32, 0},
        {core::eEditionModeStatePrint3D, 32, 0},
        {core::eEditionModeStateTransition2DTo3D, 32, 0},
        {core::eEditionModeStateTransition3DTo2D, 32, 0},
        {core::eEditionModeStateTransition2DToPrint3D, 32, 0},
        {core::eEditionModeStateTransition3DToPrint3D, 32, 0},
        {core::eEditionModeStateTransitionPrint3DTo2D, 32, 0},
        {core::eEditionModeState2D, 8, 1},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(int(row.mode));
        scene.app.application.setEditionModeState(row.mode);
        entity->updateApplicationEditionModeState(row.mode, 0.0f, 0);
        EXPECT_EQ(planentitytest::layerOf(renderable), row.layer);
        EXPECT_EQ(renderable.renderOrder, row.order);
        EXPECT_TRUE(renderable.isVisible());
    }
    entity->setSubEntitiesVisible(false);
    EXPECT_TRUE(entity->planSubEntity()->isVisible());
    EXPECT_TRUE(entity->hasVisibleSubEntity());
}

// The opacity is clamped to [0, 1] (NaN to 0), recorded as one undoable
// change, and reaches the rectangle at the next update.
TEST(PlanEntity, OpacityIsClampedAndDrawn)
{
    PlanScene scene;
    core::PlanEntity* entity = makePlan(scene, 4.0f, 2.0f);
    ASSERT_NE(entity, nullptr);
    const struct
    {
        float asked;
        float stored;
    } cases[] = {{-0.5f, 0.0f}, {1.7f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}, {0.25f, 0.25f}};
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.asked);
        const int before = scene.undoStack().count();
        scene.edit([&] { entity->setPlanOpacity(row.asked); });
        EXPECT_EQ(entity->plan()->opacity(), row.stored);
        EXPECT_EQ(entity->planOpacity(), row.stored);
        EXPECT_EQ(scene.undoStack().count(), before + 1);
        entity->updateApplicationEditionModeState(core::eEditionModeState2D, 0.0f, 0);
        EXPECT_EQ(entity->planSubEntity()->opacity(), row.stored);
    }
}

// The entity's node follows the plan's transform; resetting the rotation
// keeps the current position and scale, also on a plan never pressed.
TEST(PlanEntity, TransformFollowsThePlanAndResetRotationKeepsPlaceAndScale)
{
    PlanScene scene;
    core::PlanEntity* entity = makePlan(scene, 4.0f, 2.0f);
    ASSERT_NE(entity, nullptr);
    const math::Transform3 turned(V3(2.0f, 3.0f, 0.0f), math::Quaternion::fromAxisAngle(V3(0.0f, 0.0f, 1.0f), 0.5f),
                                  V3(2.0f, 2.0f, 1.0f));
    entity->plan()->setTransformWithoutCommand(turned);
    entity->updateApplicationEditionModeState(core::eEditionModeState2D, 0.0f, 0);
    EXPECT_EQ(entity->transform(), turned);
    EXPECT_EQ(entity->sceneNode.value()->transform.value(), turned);

    scene.edit([&] { entity->resetRotation(); });
    const math::Transform3 reset = entity->plan()->transform();
    EXPECT_EQ(reset.position, turned.position);
    EXPECT_EQ(reset.scale, turned.scale);
    EXPECT_EQ(reset.rotation, math::Quaternion::IDENTITY);
    entity->updateApplicationEditionModeState(core::eEditionModeState2D, 0.0f, 0);
    EXPECT_EQ(entity->sceneNode.value()->transform.value(), reset);

    // Deselection ends a scaling from the contextual menu.
    entity->setIsScaling(true);
    entity->deselected();
    EXPECT_FALSE(entity->isScaling);
}

TEST(PlanEntity, DragIsOneUndoStep)
{
    PlanScene scene;
    arch::Plan* plan = nullptr;
    planscenetest::DragSubject subject;
    subject.create = [&]() -> core::ElementEntity* {
        arch::PlanSnapshot snapshot;
        snapshot.id = scene.architecture().newId();
        snapshot.echelle = math::Vector2<float>(4.0f, 2.0f);
        snapshot.transform.position = V3(1.0f, 2.0f, 0.5f);
        plan = scene.node().createPlan(snapshot, false);
        return entityOf(plan);
    };
    subject.place = [&] { return plan->transform().position; };
    subject.setValid = [&](bool valid) { plan->setValid(valid); };
    subject.destroy = [&] { scene.storey().destroyPlanWithoutCommand(plan); };
    subject.recordOtherChange = [&] { plan->setOpacity(0.5f); };
    subject.otherChangeKept = [&] { return plan->opacity() == 0.5f; };
    planscenetest::runDragTable(scene, subject);
}

// The image comes from the open project's archive: "Plans/plan.webp", else
// "Plans/plan.png"; without either (or without an open project) one ERROR
// line and no texture. The texture is cached per archive and entry, so two
// projects each show their own plan.
TEST(PlanEntity, ImageIsReadFromTheOpenProjectsArchive)
{
    PlanScene scene;
    const std::string webp = planscenetest::encodedImage(8, 4, "WEBP", Qt::red);
    const std::string png = planscenetest::encodedImage(2, 6, "PNG", Qt::blue);
    const std::string otherPng = planscenetest::encodedImage(5, 3, "PNG", Qt::green);
    ASSERT_FALSE(webp.empty()) << "Qt's WebP image plugin is missing";
    ASSERT_FALSE(png.empty());
    const std::string both = scene.archivePath("both.zip");
    const std::string pngOnly = scene.archivePath("png.zip");
    const std::string otherProject = scene.archivePath("other.zip");
    const std::string none = scene.archivePath("none.zip");
    ASSERT_TRUE(planscenetest::writeArchive(both, {{"Plans/plan.webp", webp}, {"Plans/plan.png", png}}));
    ASSERT_TRUE(planscenetest::writeArchive(pngOnly, {{"Plans/plan.png", png}}));
    ASSERT_TRUE(planscenetest::writeArchive(otherProject, {{"Plans/plan.png", otherPng}}));
    ASSERT_TRUE(planscenetest::writeArchive(none, {{"Project.bin", "x"}}));

    const struct
    {
        const char* name;
        std::string archive;
        const char* entry;
        uint32_t width;
        uint32_t height;
    } cases[] = {
        {"webp present", both, "Plans/plan.webp", 8, 4},
        {"only png", pngOnly, "Plans/plan.png", 2, 6},
        {"another project's png", otherProject, "Plans/plan.png", 5, 3},
        {"neither entry", none, nullptr, 0, 0},
        {"no open project", "", nullptr, 0, 0},
    };
    // Every texture stays alive, so one cached under a shared name would be
    // served to the next plan.
    std::vector<std::shared_ptr<engine3D::Texture>> held;
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        scene.paths.openProjectArchive = row.archive;
        testing_support::LogCapture log;
        core::PlanEntity* entity = makePlan(scene, 4.0f, 2.0f);
        ASSERT_NE(entity, nullptr);
        const std::shared_ptr<engine3D::Texture> texture = entity->planSubEntity()->material()->getDiffuseTexture();
        const int errors = log.count(eLogLevelError, "Error loading 'plan.webp' or 'plan.png' from '" +
                                                         row.archive + "'");
        const std::string entry = entity->imageEntry();
        held.push_back(texture);
        scene.storey().destroyPlanWithoutCommand(entity->plan());
        if (!row.entry)
        {
            EXPECT_EQ(texture, nullptr);
            EXPECT_EQ(errors, 1);
            EXPECT_TRUE(entry.empty());
            continue;
        }
        EXPECT_EQ(errors, 0);
        EXPECT_EQ(entry, row.entry);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getWidth(), row.width);
        EXPECT_EQ(texture->getHeight(), row.height);
        EXPECT_EQ(texture->getName(), row.archive + "/" + row.entry);
    }
}

// A saved storey with a plan, loaded with the site's storey-node factory in
// place: the plan gets its box from the storey node and one plan entity, and
// nothing is created without the factory.
TEST(PlanEntity, LoadedPlanIsSizedAndShownByTheStoreyNode)
{
    PlanScene scene;
    proto::core::ArchitectureSite message;
    {
        arch::PlanSnapshot snapshot;
        snapshot.id = scene.architecture().newId();
        snapshot.echelle = math::Vector2<float>(4.0f, 2.0f);
        snapshot.transform.position = V3(3.0f, 1.0f, 0.0f);
        ASSERT_NE(scene.node().createPlan(snapshot, false), nullptr);
        scene.site->save(message);
    }
    ASSERT_EQ(message.architecture().storeys(0).plans_size(), 1);

    testing_support::LogCapture log;
    core::ArchitectureSite* loaded = scene.manager.createArchitectureSite();
    scene.site = loaded;
    loaded->load(message, 9);
    EXPECT_EQ(log.count(eLogLevelError, "No storey node factory"), 0);
    EXPECT_EQ(log.count(eLogLevelError, "cannot create a plan"), 0);
    const arch::Plan* plan = loaded->architecture()->currentStorey()->plan();
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->box().minimum, V3(-1.0f, -0.5f, 0.0f));
    EXPECT_EQ(plan->box().maximum, V3(1.0f, 0.5f, 0.0f));
    EXPECT_EQ(plan->transform().position, V3(3.0f, 1.0f, 0.0f));
    int planEntities = 0;
    for (core::ElementEntity* entity : loaded->currentStoreyNode()->entities())
        planEntities += entity->asPlanEntity() ? 1 : 0;
    EXPECT_EQ(planEntities, 1);
    EXPECT_EQ(entityOf(plan)->storeyNode(), loaded->currentStoreyNode());
}
