// Wall entities built by the storey nodes of a site with the default
// creators: their parts and materials at construction, their state on a
// storey that is not current, the outline edges, the settings listener and
// what they leave under the site's root node.

#include "EntityTestSupport.h"
#include "PlanBuilder.h"

#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/Entities/DefaultEntityCreators.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/WallEntity.h"
#include "Core/Settings/Settings.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/Material.h"
#include "Engine3D/MaterialManager.h"
#include "Engine3D/SceneNode.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace wallentitytest
{
// A site in an application with quiet settings and the plaster of the top
// and bottom faces registered with the material manager.
class WallEntity : public testing::Test
{
protected:
    WallEntity()
    {
        plaster->setName("enduit_004");
        plaster->setDiffuseColor(0.25f, 0.5f, 0.75f, 1.0f);
        engine3D::MaterialManager::getInstance()->registerMaterial(plaster);
    }
    ~WallEntity() override { engine3D::MaterialManager::getInstance()->unregisterMaterial(plaster); }

    static core::SettingsServices quietSettings()
    {
        core::SettingsServices services;
        services.isApplicationInitialized = [] { return false; };
        return services;
    }
    void begin(const char* label)
    {
        site.architecture()->setCurrentCommandGroup(app.application.beginCommandGroup(label, false));
    }
    void end()
    {
        site.architecture()->setCurrentCommandGroup(nullptr);
        app.application.endCommandGroup();
    }
    // An open line drawn in a command group of its own on the storey.
    void draw(arch::Storey& on, std::vector<math::Vector2<float>> points)
    {
        begin("WallEntityTest::draw");
        arch_test::PlanBuilder(on).draw({std::move(points), false, 2.5f, 0.2f, 0.0f});
        end();
    }
    static std::vector<core::WallEntity*> wallEntitiesOf(const core::StoreyNode& node) { return node.wallEntities(); }
    size_t rootChildren() const { return site.sceneNode()->children.value().size(); }

    std::shared_ptr<engine3D::Material> plaster = std::make_shared<engine3D::Material>();
    entitytest::ApplicationWithSceneManager app;
    core::Settings settings{quietSettings()};
    core::ArchitectureSite site{nullptr};
    arch::Storey& storey = *site.architecture()->currentStorey();
    core::StoreyNode& node = *site.storeyNodeOf(&storey);
};

std::vector<float> colourOf(const core::SubEntity& part)
{
    const float* c = part.material()->getDiffuseColor();
    return std::vector<float>(c, c + 4);
}
} // namespace wallentitytest

using wallentitytest::WallEntity;

// The storey node's creator makes a wall entity with its sixteen parts, no
// dimension entity, hidden paint lines and plaster on top and bottom before
// any property is read; the mesh parts are listed in the export's order.
TEST_F(WallEntity, NewEntityParts)
{
    draw(storey, {{0.0f, 0.0f}, {4.0f, 0.0f}});
    const std::vector<core::WallEntity*> walls = wallEntitiesOf(node);
    ASSERT_EQ(walls.size(), 1u);
    core::WallEntity& entity = *walls.front();
    ASSERT_NE(&entity, nullptr);
    EXPECT_TRUE(entity.dimensionsVisibleDirty.isNeverEvaluated());
    EXPECT_TRUE(entity.wallFacesDirty.isNeverEvaluated());

    std::set<std::string> names;
    for (const auto& part : entity.subEntities())
        names.insert(part.first);
    EXPECT_EQ(names, (std::set<std::string>{"wall_left", "wall_right", "wall_frontLeft", "wall_frontRight",
                                            "wall_backLeft", "wall_backRight", "wall_top", "wall_bottom",
                                            "wall_stroke", "wall_fill", "wall_thumbnailStroke",
                                            "wall_invisibleStroke", "wall_3DSelectionBottomLine",
                                            "wall_3DSelectionTopLine", "wall_startPaintLine", "wall_endPaintLine"}));
    EXPECT_EQ(entity.kind(), uint32_t(core::Entity::eKindElement));
    EXPECT_EQ(entity.leftDimensionEntity(), nullptr);
    EXPECT_EQ(entity.rightDimensionEntity(), nullptr);
    EXPECT_FALSE(entity.startPaintLine()->isVisible());
    EXPECT_FALSE(entity.endPaintLine()->isVisible());
    const std::vector<float> plaster{0.25f, 0.5f, 0.75f, 1.0f};
    EXPECT_EQ(wallentitytest::colourOf(*entity.face(core::WallEntity::kFaceTop)), plaster);
    EXPECT_EQ(wallentitytest::colourOf(*entity.face(core::WallEntity::kFaceBottom)), plaster);
    EXPECT_NE(wallentitytest::colourOf(*entity.face(arch::eWallSideLeft)), plaster);
    EXPECT_EQ(entity.thumbnailStroke()->material()->getLineWidth(), 1.0f);

    std::vector<std::string> meshParts;
    for (const core::SubEntity* part : entity.subEntityList())
        meshParts.push_back(part->name());
    EXPECT_EQ(meshParts, (std::vector<std::string>{"wall_left", "wall_frontLeft", "wall_backLeft", "wall_right",
                                                   "wall_frontRight", "wall_backRight", "wall_top",
                                                   "wall_bottom"}));
    EXPECT_EQ(entity.face(arch::eWallSideFrontRight)->name(), "wall_frontRight");
    EXPECT_EQ(entity.face(arch::eWallSideBackLeft)->name(), "wall_backLeft");
}

// Faces, fill and stroke are pickable and the entity selectable only on the
// current storey; the invisible stroke is pickable on any storey.
TEST_F(WallEntity, PickableOnTheCurrentStoreyOnly)
{
    draw(storey, {{0.0f, 0.0f}, {4.0f, 0.0f}});
    core::WallEntity* current = wallEntitiesOf(node).front();
    // The second wall's entity is built once another storey is current.
    draw(storey, {{0.0f, 5.0f}, {4.0f, 5.0f}});
    // The storey regenerates its walls, as a frame does, announcing the new one.
    storey.walls();
    site.architecture()->createStorey();
    ASSERT_FALSE(node.isCurrent());
    const std::vector<core::WallEntity*> walls = wallEntitiesOf(node);
    ASSERT_EQ(walls.size(), 2u);
    core::WallEntity* other = walls.back();

    for (const core::WallEntity* entity : {current, other})
    {
        const bool expected = entity == current;
        SCOPED_TRACE(expected ? "current storey" : "other storey");
        EXPECT_EQ((entity->flags() & core::Entity::eFlagSelectable) != 0, expected);
        std::vector<const core::SubEntity*> parts{entity->fill(), entity->stroke()};
        for (int face = 0; face < core::WallEntity::kFaceCount; ++face)
            parts.push_back(entity->face(face));
        for (const core::SubEntity* part : parts)
            EXPECT_EQ(part->testFlags(core::SubEntity::ePropertyPickable), expected) << part->name();
        EXPECT_TRUE(entity->invisibleStroke()->testFlags(core::SubEntity::ePropertyPickable));
    }
}

// The six outline edges of a wall from (0, 0) to (4, 0), 0.2 thick, in
// arch::EWallSide order: a closed chain whose long sides lie 0.1 on either
// side of the axis, each 4 long. Unbound, the edges have no length
// and there is no room to list.
TEST_F(WallEntity, OutlineEdgesAndRooms)
{
    draw(storey, {{0.0f, 0.0f}, {4.0f, 0.0f}});
    core::WallEntity& entity = *wallEntitiesOf(node).front();
    std::array<math::Segment2<float>, 6> edges;
    entity.outlineEdges(edges);
    for (size_t i = 0; i < edges.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(edges[i].end.x, edges[(i + 1) % 6].start.x);
        EXPECT_EQ(edges[i].end.y, edges[(i + 1) % 6].start.y);
    }
    const math::Segment2<float>& left = edges[arch::eWallSideLeft];
    const math::Segment2<float>& right = edges[arch::eWallSideRight];
    EXPECT_NEAR(std::fabs(left.start.y), 0.1f, 1e-5f);
    EXPECT_EQ(left.end.y, left.start.y);
    EXPECT_NEAR(std::fabs(left.end.x - left.start.x), 4.0f, 1e-4f);
    EXPECT_NEAR(right.start.y, -left.start.y, 1e-5f);
    EXPECT_EQ(right.end.y, right.start.y);
    EXPECT_NEAR(std::fabs(right.end.x - right.start.x), 4.0f, 1e-4f);
    math::Segment2<float> longLeft;
    math::Segment2<float> longRight;
    entity.longSideSegments(longLeft, longRight);
    EXPECT_EQ(longLeft.start.y, left.start.y);
    EXPECT_EQ(longRight.end.x, right.end.x);

    std::vector<core::RoomEntity*> rooms;
    entity.adjacentRoomEntities(rooms);
    EXPECT_TRUE(rooms.empty());
    entity.setWall(nullptr);
    entity.adjacentRoomEntities(rooms);
    EXPECT_TRUE(rooms.empty());
    entity.outlineEdges(edges);
    for (const math::Segment2<float>& edge : edges)
        EXPECT_EQ(edge.start.x, edge.end.x);
}

// Switching the wall dimension lines setting runs the dimension visibility
// step again and, as it reads that step, the rendering state; no other step.
TEST_F(WallEntity, DimensionSettingRerunsItsStepOnly)
{
    draw(storey, {{0.0f, 0.0f}, {4.0f, 0.0f}});
    core::WallEntity& entity = *wallEntitiesOf(node).front();
    // A few frames: the dimension visibility reads the parts' visibility,
    // which later steps of the same frame set.
    for (int n = 0; n < 3; ++n)
        entity.updateApplicationEditionModeState(core::eEditionModeState2D, 0.0f, 0);
    const auto counters = [&entity] {
        return std::vector<unsigned int>{entity.dimensionsVisibleDirty.get(),   entity.subEntititesVisibleDirty.get(),
                                         entity.dimensionEntitiesDirty.get(),   entity.fillEntityDirty.get(),
                                         entity.strokeEntityDirty.get(),        entity.invisibleStrokeEntityDirty.get(),
                                         entity.thumbnailStrokeEntityDirty.get(), entity.wallFacesDirty.get(),
                                         entity.threeDSelectionLinesDirty.get(), entity.gripSceneNodeDirty.get(),
                                         entity.selectionLineSubEntityDirty.get(), entity.renderingStateDirty.get()};
    };
    std::vector<unsigned int> expected = counters();
    entity.updateApplicationEditionModeState(core::eEditionModeState2D, 0.0f, 0);
    ASSERT_EQ(counters(), expected);
    settings.setWallCotationsDisplayed(!settings.getWallCotationsDisplayed());
    entity.updateApplicationEditionModeState(core::eEditionModeState2D, 0.0f, 0);
    ++expected[0];
    ++expected.back();
    EXPECT_EQ(counters(), expected);
}

// Destroying wall entities, live or pooled, hands the site's root node back
// its children and leaves the settings: switching the setting afterwards
// reaches no deleted entity.
TEST_F(WallEntity, DestructionReleasesGripNodesAndSettings)
{
    const size_t before = rootChildren();
    auto own = std::make_unique<core::StoreyNode>(&storey, &site);
    core::registerDefaultEntityCreators(*own);
    draw(storey, {{0.0f, 0.0f}, {4.0f, 0.0f}});
    draw(storey, {{0.0f, 5.0f}, {4.0f, 5.0f}});
    const std::vector<core::WallEntity*> walls = wallEntitiesOf(*own);
    ASSERT_EQ(walls.size(), 2u);
    EXPECT_EQ(rootChildren(), before + 4);
    EXPECT_EQ(walls[0]->gripNodeA()->parent.value(), site.sceneNode());

    storey.destroyWallWithoutCommand(walls[1]->wall());
    ASSERT_EQ(wallEntitiesOf(*own).size(), 1u);
    ASSERT_EQ(own->wallEntityPool().size(), 1u);
    EXPECT_EQ(rootChildren(), before + 4);

    own.reset();
    EXPECT_EQ(rootChildren(), before);
    settings.setWallCotationsDisplayed(!settings.getWallCotationsDisplayed());
}
