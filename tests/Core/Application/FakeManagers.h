#pragma once

#include "Core/Application/IArchitectureSiteManager.h"
#include "Core/Application/IContextualMenuInterface.h"
#include "Core/Application/IProject.h"
#include "Core/Application/IProjectManager.h"
#include "Core/Application/ISceneManager.h"
#include "Engine3D/Scene.h"

#include <string>
#include <vector>

namespace apptest
{
// Stand-ins for the managers that install themselves on the application.

class FakeProject : public core::IProject
{
public:
    bool saveThumbnail() override
    {
        ++thumbnails;
        return true;
    }
    std::string getName() const override { return name; }
    std::string getFilePath() const override { return filePath; }
    int thumbnails = 0;
    std::string name;
    std::string filePath;
};

class FakeProjectManager : public core::IProjectManager
{
public:
    core::IProject* getCurrentProject() const override
    {
        ++currentQueries;
        return current;
    }
    bool saveCurrentProject(bool) override
    {
        ++saves;
        return true;
    }

    core::IProject* current = nullptr;
    mutable int currentQueries = 0;
    int saves = 0;
};

class FakeSceneManager : public core::ISceneManager
{
public:
    void updateApplicationEditionModeState(core::EEditionModeState state, float, int) override
    {
        states.push_back(state);
    }
    std::vector<core::EEditionModeState> states;
};

class FakeContextualMenu : public core::IContextualMenuInterface
{
public:
    void update() override { ++updates; }
    int updates = 0;
};

class FakeSiteManager : public core::IArchitectureSiteManager
{
public:
    core::ArchitectureSite* architectureSite() const override { return hasSite ? siteMarker() : nullptr; }
    void setArchitectureCommandGroup(utilities::UndoCommandGroup* group) override { groups.push_back(group); }

    bool hasSite = false;
    std::vector<utilities::UndoCommandGroup*> groups;

private:
    // Never dereferenced as long as the test neither loads the catalogue,
    // shuts the engine down nor asks the camera host while a site is current:
    // only those reach into the site.
    static core::ArchitectureSite* siteMarker()
    {
        static int marker = 0;
        return reinterpret_cast<core::ArchitectureSite*>(&marker);
    }
};

// A render scene that writes the settings it receives into a shared journal
// as "<name> <setting> <value>".
class RecordingScene : public engine3D::Scene
{
public:
    RecordingScene(std::string name, std::vector<std::string>& journal) : name(std::move(name)), journal(journal) {}

    void render(const engine3D::ViewportRect&) override {}
    void setLightScatteringEnabled(bool enabled) override { note("scattering", enabled); }
    void setSAOEnabled(bool enabled) override { note("sao", enabled); }
    void setMSAASamples(int32_t samples) override { note("msaa", samples); }
    int32_t getRenderLayerCount() const override { return 0; }
    uint16_t getRenderLayerMask(int32_t) const override { return 0; }
    void addRenderable(engine3D::Renderable*, uint16_t) override {}
    void removeRenderable(engine3D::Renderable*, uint16_t) override {}

    std::string name;
    std::vector<std::string>& journal;

private:
    void note(const char* setting, int value) { journal.push_back(name + " " + setting + " " + std::to_string(value)); }
};
} // namespace apptest
