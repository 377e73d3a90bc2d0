#pragma once

#include "EntityTestSupport.h"
#include "FakeFont.h"
#include "FakeSelectionModel.h"
#include "FakeThumbnailManager.h"
#include "PlanBuilder.h"
#include "Camera/RecordingCameraManagerHost.h"

#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/Application/IContextualMenuInterface.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/RoomEntity.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/TextEntity.h"
#include "Core/Entities/WallCotationEntity.h"
#include "Core/Entities/WallEntity.h"
#include "Core/Localizer/Localizer.h"
#include "Core/Settings/Settings.h"
#include "Core/SkinManager/SkinManager.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/Material.h"
#include "Engine3D/MaterialManager.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/VertexData.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace wallcotationtest
{
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;

// A contextual menu whose wall-dimension mode a test switches; readers
// follow it.
class SwitchableContextualMenu : public core::IContextualMenuInterface
{
public:
    bool isChangingWallDimension() const override { return changingWallDimension.get(); }

    void emptySlot() {}
    utilities::BasicProperty<bool, SwitchableContextualMenu, &SwitchableContextualMenu::emptySlot>
        changingWallDimension{this, false};
};

// The positions of a vertex data's vertices, read from its CPU copy.
inline std::vector<V3> positionsOf(const engine3D::VertexData& data)
{
    std::vector<V3> points;
    for (uint32_t n = 0; n < data.getVertexCount(); ++n)
    {
        const float* p = reinterpret_cast<const float*>(data.getVertex(n));
        points.emplace_back(p[0], p[1], p[2]);
    }
    return points;
}

// Walls drawn on the current storey of a site, in an application with a
// selection model, a capture manager, a contextual menu, a skin whose
// colours are all different, fixed-metric fonts, the real localizer and a
// camera manager over an 800 x 600 plan view 8 m wide (one pixel is 1 cm).
class WallCotationFixture
{
public:
    static constexpr float kPixel = 0.01f;

    WallCotationFixture()
    {
        plaster->setName("enduit_004");
        engine3D::MaterialManager::getInstance()->registerMaterial(plaster);
        app.application.setSelectionModel(&selection);
        app.application.setThumbnailManager(&thumbnails);
        app.application.setContextualMenuInterface(&menu);
        host.viewport.width = 800;
        host.viewport.height = 600;
        host.points = 1.0f;
        host.manager = &cameras;
        cameras.setOrthoZoom(8.0f);
        localizer.setMetricSource([this] { return metric; });
        skin.guiFont.set("Sans");
        skin.dimensionLineColor.set(colour(1));
        skin.dimensionLineSelectedColor.set(colour(2));
        skin.dimensionFrameColor.set(colour(3));
        skin.dimensionFrameSelectedColor.set(colour(4));
        skin.dimensionFrameBorderColor.set(colour(5));
        skin.dimensionFrameBorderSelectedColor.set(colour(6));
        skin.dimensionTextColor.set(colour(7));
        skin.dimensionTextSelectedColor.set(colour(8));
    }
    ~WallCotationFixture()
    {
        app.application.setContextualMenuInterface(nullptr);
        app.application.setThumbnailManager(nullptr);
        app.application.setSelectionModel(nullptr);
        engine3D::MaterialManager::getInstance()->unregisterMaterial(plaster);
    }
    WallCotationFixture(const WallCotationFixture&) = delete;
    WallCotationFixture& operator=(const WallCotationFixture&) = delete;

    // A colour told apart from the others by its index.
    static math::Vector4<float> colour(int index)
    {
        return math::Vector4<float>{0.1f * float(index), 0.05f, 0.2f, 0.5f + 0.05f * float(index)};
    }

    // The wall entities of an open line of walls drawn in a command group.
    std::vector<core::WallEntity*> draw(std::vector<V2> points)
    {
        return draw(std::move(points), false, nullptr);
    }
    // The wall entities of a closed ring of walls holding a room, returned
    // through room.
    std::vector<core::WallEntity*> drawRoom(std::vector<V2> points, arch::Room*& room)
    {
        return draw(std::move(points), true, &room);
    }
    std::vector<core::WallEntity*> draw(std::vector<V2> points, bool closed, arch::Room** room)
    {
        site.architecture()->setCurrentCommandGroup(app.application.beginCommandGroup("WallCotationTest", false));
        arch::NodeList* list = arch_test::PlanBuilder(storey).draw({std::move(points), closed, 2.5f, 0.2f, 0.0f});
        if (room)
        {
            arch::RoomSnapshot snapshot;
            snapshot.contourId = list->getId();
            *room = storey.createRoom(snapshot);
        }
        site.architecture()->setCurrentCommandGroup(nullptr);
        app.application.endCommandGroup();
        // The storey regenerates its walls, as a frame does, announcing the
        // new ones to the node.
        storey.walls();
        return node.wallEntities();
    }
    static core::WallEntity* entityOf(arch::Wall* wall)
    {
        auto* entity = wall ? static_cast<core::ElementEntity*>(wall->getEntity()) : nullptr;
        return entity ? entity->asWallEntity() : nullptr;
    }

    // The dimension line of the run on the wall's side, made as the wall
    // entity makes it (constructor, parts, attachment, addedToScene, hidden)
    // and then shown.
    core::WallCotationEntity* lineOf(core::WallEntity& entity, arch::EWallSide side)
    {
        arch::Wall& wall = *entity.wall();
        const arch::Wall::CotationRunEnd start = wall.getCotationRunEnd(side, arch::eControlPointStart);
        const arch::Wall::CotationRunEnd end = wall.getCotationRunEnd(side, arch::eControlPointEnd);
        auto* line = new core::WallCotationEntity(entityOf(start.wall), start.end, start.side, entityOf(end.wall),
                                                  end.end, end.side);
        line->createSubEntities();
        root.attachObject(line);
        line->addedToScene();
        line->setSubEntitiesVisible(false);
        line->setSubEntitiesVisible(true);
        return line;
    }

    // One frame of the plan for the line.
    static void frame(core::WallCotationEntity& line)
    {
        line.updateApplicationEditionModeState(core::eEditionModeState2D, 0.016f, 0);
    }
    // Frames until the line's geometry stays as it is.
    static void settle(core::WallCotationEntity& line)
    {
        for (int n = 0; n < 5; ++n)
            frame(line);
    }

    std::shared_ptr<engine3D::Material> plaster = std::make_shared<engine3D::Material>();
    engine3D::SceneNode root;
    entitytest::ApplicationWithSceneManager app;
    core_test::FakeSelectionModel selection;
    core_test::FakeThumbnailManager thumbnails;
    SwitchableContextualMenu menu;
    entitytest::FakeFontCache fonts;
    core::SkinManager skin;
    bool metric = true;
    core::Localizer localizer;
    std::vector<std::string> journal;
    cameratest::RecordingCameraManagerHost host{journal};
    core::CameraManager cameras{&host};
    core::Settings settings{quietSettings()};
    core::ArchitectureSite site{nullptr};
    arch::Storey& storey = *site.architecture()->currentStorey();
    core::StoreyNode& node = *site.storeyNodeOf(&storey);

private:
    static core::SettingsServices quietSettings()
    {
        core::SettingsServices services;
        services.isApplicationInitialized = [] { return false; };
        return services;
    }
};
} // namespace wallcotationtest
