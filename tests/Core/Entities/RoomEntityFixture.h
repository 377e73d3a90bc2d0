#pragma once

#include "FakeSelectionModel.h"
#include "ObjectEntityFixture.h"
#include "OneSiteManager.h"
#include "PlanBuilder.h"

#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Storey.h"
#include "Core/Application/IArchitectureSiteManager.h"
#include "Core/Application/IPrintExporter.h"
#include "Core/Application/ISelectionTool.h"
#include "Core/CommandGroupController.h"
#include "Core/Entities/RoomEntity.h"
#include "Core/Settings/Settings.h"
#include "Engine3D/Material.h"
#include "Engine3D/MaterialManager.h"
#include "Utilities/UndoStack.h"

#include <memory>
#include <string>
#include <vector>

namespace roomtest
{
// A print exporter whose print material the test sets.
class FixedPrintExporter : public core::IPrintExporter
{
public:
    int getPrintMaterial() const override { return printMaterial; }
    int printMaterial = 1;
};

// A selection tool that counts the requests to clear the selection.
class CountingSelectionTool : public core::ISelectionTool
{
public:
    void clearSelection() override { ++clears; }
    int clears = 0;
};

// An object scene (application, site with the default creators, models)
// whose application records model changes in its own command groups, with
// quiet settings, a selection model and the surface materials registered
// under their names, each with a colour of its own.
class RoomScene
{
public:
    RoomScene()
    {
        scene.app.application.setArchitectureSiteManager(&sites);
        scene.app.application.setSelectionModel(&selection);
        float shade = 0.1f;
        for (const char* name : {"parquet_022", "ground_herbe_2", "blanc_001", "enduit_004", "gris_001", "tomette_007"})
        {
            auto material = std::make_shared<engine3D::Material>();
            material->setName(name);
            material->setDiffuseColor(shade, 0.5f, 0.25f, 1.0f);
            shade += 0.1f;
            engine3D::MaterialManager::getInstance()->registerMaterial(material);
            materials.push_back(material);
        }
    }
    ~RoomScene()
    {
        // The entities leave the settings while these still exist.
        scene.undoStack.reset();
        scene.site.reset();
        for (const std::shared_ptr<engine3D::Material>& material : materials)
            engine3D::MaterialManager::getInstance()->unregisterMaterial(material);
        scene.app.application.setSelectionModel(nullptr);
        scene.app.application.setArchitectureSiteManager(nullptr);
    }

    core::Application& application() { return scene.app.application; }
    arch::Storey& storey() { return scene.storey(); }
    // A closed square of walls 0.2 thick with a room on it, drawn in one
    // command group of the application.
    arch::Room* drawRoom(float x0, float size, float altitude = 0.0f, float height = 2.5f)
    {
        application().beginCommandGroup("RoomEntityTest::drawRoom", false);
        arch_test::PlanBuilder builder(storey());
        arch::NodeList* contour =
            builder.draw({{{x0, 0.0f}, {x0 + size, 0.0f}, {x0 + size, size}, {x0, size}}, true, height, 0.2f, altitude});
        arch::RoomSnapshot snapshot;
        snapshot.contourId = contour->getId();
        arch::Room* room = storey().createRoom(snapshot);
        application().endCommandGroup();
        return room;
    }
    static core::RoomEntity* entityOf(const arch::Room* room)
    {
        auto* entity = room ? static_cast<core::ElementEntity*>(room->getEntity()) : nullptr;
        return entity ? entity->asRoomEntity() : nullptr;
    }
    // The steps that undo can take back.
    int undoSteps() { return application().commandGroupController().undoStack().index() + 1; }
    static core::SettingsServices quietSettings()
    {
        core::SettingsServices services;
        services.isApplicationInitialized = [] { return false; };
        return services;
    }

    objecttest::ObjectScene scene;
    core::Settings settings{quietSettings()};
    entitytest::OneSiteManager sites{*scene.site};
    core_test::FakeSelectionModel selection;
    std::vector<std::shared_ptr<engine3D::Material>> materials;
};

inline std::string materialName(const core::SubEntity& part)
{
    return part.material()->getName();
}
} // namespace roomtest
