#pragma once

#include "EngineHarness.h"
#include "FakeProjectPaths.h"
#include "PlatformTestSupport.h"
#include "RecordingPickScene.h"
#include "TrophiesTestPeer.h"

#include "Core/Application/ApplicationListener.h"
#include "Core/CommandGroupController.h"
#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/DatabaseManager/MaterialInformation.h"
#include "Core/DatabaseManager/ObjectInformation.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Trophies/Trophies.h"
#include "Engine3D/GUIDragAndDropEvent.h"
#include "Engine3D/Material.h"
#include "Engine3D/Renderable.h"
#include "Platform/FileHelper.h"
#include "Utilities/Log.h"
#include "Utilities/UndoStack.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace cataloguedragscene
{
// A surface that takes a dragged material or not, and records what the
// interaction component asks of it: "entered <part> <material>", "moved
// <part>", "exited <part>", "dropped <part> <material>".
//
// It is an element entity of no element: the storey node can hold it, so
// that removing it during a drag reaches the interaction component.
class RecordingSurface : public core::ElementEntity
{
public:
    explicit RecordingSurface(bool takesMaterials) : core::ElementEntity(nullptr, nullptr), accepts(takesMaterials) {}

    bool acceptsInteraction(core::SubEntity*, const float*, const std::shared_ptr<engine3D::Material>&,
                            int32_t) override
    {
        return accepts;
    }
    bool dragEntered(core::SubEntity* part, const float*, const std::shared_ptr<engine3D::Material>& material,
                     int32_t) override
    {
        calls.push_back("entered " + part->name() + " " + (material ? material->getName() : std::string()));
        return true;
    }
    void dragMoved(core::SubEntity* part, const float*, const std::shared_ptr<engine3D::Material>&, int32_t) override
    {
        calls.push_back("moved " + part->name());
    }
    void dragExited(core::SubEntity* part, const float*, const std::shared_ptr<engine3D::Material>&, int32_t) override
    {
        calls.push_back("exited " + part->name());
    }
    void dropped(core::SubEntity* part, const float*, const std::shared_ptr<engine3D::Material>& material,
                 int32_t) override
    {
        calls.push_back("dropped " + part->name() + " " + (material ? material->getName() : std::string()));
    }

    bool accepts;
    std::vector<std::string> calls;
};

// What the application tells its listeners about picks and drops.
class DropRecorder : public core::ApplicationListener
{
public:
    void onLastPickedMaterialChanged(core::Application*, std::string id) override { pickedMaterials.push_back(id); }
    void onLastPickedOverlayColorChanged(core::Application*, int colorIndex, int contourIndex) override
    {
        pickedPictures.push_back({colorIndex, contourIndex});
    }
    void onLastPickedOverlayColorValueChanged(core::Application*, float red, float green, float blue) override
    {
        pickedColors.push_back({red, green, blue});
    }
    void onSelectedBrowserChanged(core::Application*, int state) override { browsers.push_back(state); }
    void onDoorDropped() override { notifications.push_back("door"); }
    void onSofaDropped() override { notifications.push_back("sofa"); }
    void onRoofDropped() override { notifications.push_back("roof"); }
    void onMaterialDropped() override { notifications.push_back("material"); }

    std::vector<std::string> pickedMaterials;
    std::vector<std::vector<int>> pickedPictures;
    std::vector<std::vector<float>> pickedColors;
    std::vector<int> browsers;
    std::vector<std::string> notifications;
};

// The running engine with scripted picks (every pick finds the hits set in
// `picks`), the user's folders and the open project's archive in a
// temporary folder, and a recorder on the application.
class CatalogueDragScene : public enginetest::EngineHarness
{
public:
    CatalogueDragScene()
    {
        mPreviousPicks = application().pickScene();
        application().setPickScene(&picks);
        paths.materialsFolder = folder / "user/Materials";
        paths.importedTexturesFolder = folder / "user/ImportedTextures";
        paths.openProjectArchive = folder / "project.cblk";
        application().addListener(&recorder);
        core::TrophiesTestPeer::enable(trophies());
    }
    ~CatalogueDragScene()
    {
        application().removeListener(&recorder);
        application().setPickScene(mPreviousPicks);
    }

    // A part of the entity that the scripted picks can find.
    static core::SubEntity* part(core::Entity& entity, const std::string& name)
    {
        core::SubEntity* subEntity = entity.createSubEntity(name);
        subEntity->addRenderable(new engine3D::Renderable(name));
        return subEntity;
    }
    // Every pick finds the parts, in this order; none for an empty list.
    void pickFinds(const std::vector<core::SubEntity*>& parts)
    {
        picks.hits.clear();
        for (core::SubEntity* subEntity : parts)
            picks.hits.push_back({subEntity->renderable(0), math::Vector3<float>(0.0f, 0.0f, 0.0f)});
    }

    // The drag entries of the layer, as the input item calls them.
    void dragEnter(const std::string& type, const void* data, int x, int y)
    {
        layer().dragEntered(engine3D::GUIDragAndDropData{type, data}, x, y);
    }
    void dragMove(const std::string& type, const void* data, int x, int y)
    {
        layer().dragMoved(engine3D::GUIDragAndDropData{type, data}, x, y);
    }
    void dragDrop(const std::string& type, const void* data, int x, int y)
    {
        layer().dropped(engine3D::GUIDragAndDropData{type, data}, x, y);
    }
    void dragExit(const std::string& type, const void* data, int x, int y)
    {
        layer().dragExited(engine3D::GUIDragAndDropData{type, data}, x, y);
    }

    int undoSteps() { return application().commandGroupController().undoStack().count(); }
    core::Trophies& trophies() { return *core::Trophies::instance(); }
    int logged(int32_t level, const std::string& part)
    {
        int count = 0;
        for (const std::string& line : environment().logged(level))
            count += line.find(part) != std::string::npos ? 1 : 0;
        return count;
    }

    // The output of a command; empty when it cannot run.
    static std::string run(const std::string& command)
    {
        std::string output;
        if (FILE* pipe = popen(command.c_str(), "r"))
        {
            char buffer[512];
            size_t read = 0;
            while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
                output.append(buffer, read);
            pclose(pipe);
        }
        return output;
    }

    testsupport::TemporaryFolder folder;
    rendertest::FakeProjectPaths paths;
    picktest::RecordingPickScene picks;
    DropRecorder recorder;

private:
    engine3D::IPickScene* mPreviousPicks = nullptr;
};
} // namespace cataloguedragscene
