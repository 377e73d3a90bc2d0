#pragma once

#include "CatalogueFixture.h"
#include "RoomEntityFixture.h"

#include "Architecture/NodeAnchorSide.h"
#include "Architecture/Wall.h"
#include "Core/Camera/CameraManager.h"
#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/WallEntity.h"
#include "Core/SkinManager/SkinManager.h"

#include <memory>
#include <string>
#include <vector>

namespace wallpainttest
{
// Walls 2.5 high and 0.2 thick on the ground storey of a site, with a
// camera manager, a skin of one pixel per point, the wall materials
// registered under their names and a catalogue that files the two railings
// under "Grillages". The scene manager's screen distances are orthographic,
// 100 pixels per metre, seen from above.
class WallPaintScene
{
public:
    WallPaintScene()
    {
        application().setPrintExporter(&exporter);
        exporter.printMaterial = 0;
        skin.pointsToPixels = 1.0;
        float shade = 0.05f;
        for (const char* name : {"beige_006", "brique_003", "grillage_001", "grillage_002", "verre_001"})
        {
            auto material = std::make_shared<engine3D::Material>();
            material->setName(name);
            // The glass lets the light through.
            material->setDiffuseColor(shade, 0.5f, 0.25f, std::string(name) == "verre_001" ? 0.5f : 1.0f);
            shade += 0.1f;
            engine3D::MaterialManager::getInstance()->registerMaterial(material);
            materials.push_back(material);
        }
        catalogue.loadMaterials("/resources.obb/Database");
    }
    ~WallPaintScene()
    {
        for (const std::shared_ptr<engine3D::Material>& material : materials)
            engine3D::MaterialManager::getInstance()->unregisterMaterial(material);
        application().setPrintExporter(nullptr);
    }
    core::Application& application() { return world.application(); }
    core_test::FakeSceneManager& sceneManager() { return world.scene.app.sceneManager; }
    arch::NodeList* draw(std::vector<math::Vector2<float>> points, bool closed = false, float altitude = 0.0f)
    {
        application().beginCommandGroup("WallPaintScene::draw", false);
        builder.shareControlPoints = true;
        arch::NodeList* list = builder.draw({std::move(points), closed, 2.5f, 0.2f, altitude});
        application().endCommandGroup();
        return list;
    }
    // The storey's chunks are brought up to date first, so that walls drawn
    // since the last read have their entities.
    std::vector<core::WallEntity*> wallEntities()
    {
        world.storey().walls();
        return world.scene.node().wallEntities();
    }
    void update(core::EEditionModeState mode)
    {
        application().setEditionModeState(mode);
        for (core::WallEntity* entity : wallEntities())
            entity->updateApplicationEditionModeState(mode, 0.0f, 0);
    }
    // The entity of the chunk that is not a slab whose box holds (x, y) and
    // starts at the altitude.
    core::WallEntity* wallAt(float x, float y, float altitude = 0.0f)
    {
        for (core::WallEntity* entity : wallEntities())
        {
            const arch::Wall* wall = entity->wall();
            const math::AABB3 box = wall ? wall->aabb() : math::AABB3();
            if (wall && !wall->isSlab() && box.minimum.x <= x && box.maximum.x >= x && box.minimum.y <= y &&
                box.maximum.y >= y && std::abs(wall->getAltitude() - altitude) < 0.001f)
                return entity;
        }
        return nullptr;
    }
    // The material stored for the side at the chunk's start; "-" without a
    // node anchor side there.
    static std::string stored(const core::WallEntity& entity, arch::EWallSide side)
    {
        const arch::NodeAnchorSide* anchorSide = entity.wall()->getNodeAnchorSide(arch::eControlPointStart, side);
        return anchorSide ? anchorSide->material() : "-";
    }
    static void store(const core::WallEntity& entity, arch::EWallSide side, const std::string& material)
    {
        for (arch::EControlPoint end : {arch::eControlPointStart, arch::eControlPointEnd})
            if (arch::NodeAnchorSide* anchorSide = entity.wall()->getNodeAnchorSide(end, side))
                anchorSide->setMaterialWithoutCommand(material);
    }
    // The side of the chunk that faces the room, eWallSideLeft when none does.
    static arch::EWallSide sideFacing(const core::WallEntity& entity, const arch::Room* room)
    {
        return entity.wall()->getRoomByWallSide(arch::eWallSideRight) == room ? arch::eWallSideRight
                                                                              : arch::eWallSideLeft;
    }
    static arch::EWallSide otherSide(arch::EWallSide side)
    {
        return side == arch::eWallSideLeft ? arch::eWallSideRight : arch::eWallSideLeft;
    }

    roomtest::RoomScene world;
    arch_test::PlanBuilder builder{world.storey()};
    roomtest::FixedPrintExporter exporter;
    core::CameraManager cameras;
    core::SkinManager skin;
    // The catalogue's material table, served from a mounted package.
    packagetest::MountedPackage package{{packagetest::fileRecord(
        "Database/materials.csv", "bddOrder;id;categoryId;alderOrder;birchCategoryId;birchOrder;tag_id;hasVRMapping;"
                                  "VRMapping\n"
                                  "1;grillage_001;Grillages;1;;0;;0;\n"
                                  "2;grillage_002;Grillages;2;;0;;0;\n"
                                  "3;brique_003;Briques;3;;0;;0;\n")}};
    platform::ResourceLocator locator{"/resources.obb", "/home/tester", "/nonexistent"};
    cataloguetest::FakeNewStatusStore newStatus;
    cataloguetest::FakeUserLists userLists;
    core::DatabaseManager catalogue{newStatus, &userLists};
    std::vector<std::shared_ptr<engine3D::Material>> materials;
};

// A material as the catalogue drags it: named after its id.
inline std::shared_ptr<engine3D::Material> dragged(const std::string& id)
{
    auto material = std::make_shared<engine3D::Material>();
    material->setName(id);
    return material;
}

inline std::string faceMaterial(const core::WallEntity& entity, int face)
{
    return entity.face(face)->material()->getName();
}
} // namespace wallpainttest
