/*
 * Checks the path from loading a model to the application's boolean manager. A handler that builds
 * its meshes in memory answers for a made-up extension, so MeshManager loads without a file on
 * disk. The manager that the started application installs as registry must then hold the cut mesh
 * once for the path, and destroying the engine must clear both global pointers.
 */
#include "ApplicationFixture.h"
#include "Entities/BooleanTestMeshes.h"

#include "Core/Entities/ObjectBooleanManager.h"
#include "Engine3D/IMeshFileHandler.h"
#include "Engine3D/IModelBooleanRegistry.h"
#include "Engine3D/MeshManager.h"
#include "LogCapture.h"
#include "RecordingGL.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

using apptest::ApplicationEnvironment;
using core::Application;

namespace
{
// Serves every ".fake" path as one model: a visible mesh and a floor cut.
// The meshes stay the handler's.
class InMemoryModels : public engine3D::IMeshFileHandler
{
public:
    const std::set<std::string>& getExtensions() const override { return mExtensions; }
    bool load(const std::string&, std::vector<engine3D::Mesh*>& meshes, engine3D::MaterialsLibrary&) override
    {
        for (const char* name : {"body", "b_floor"})
        {
            // The handler owns the meshes and hands out plain pointers. These stay valid when the
            // vector grows, as only the unique_ptr objects move.
            made.push_back(booleantest::makeSquaresMesh(name, 1));
            meshes.push_back(made.back().get());
        }
        return true;
    }

    std::vector<std::unique_ptr<engine3D::Mesh>> made;

private:
    std::set<std::string> mExtensions{"fake"};
};

TEST(ApplicationBooleans, MeshManagerReportsToTheApplicationsManager)
{
    ApplicationEnvironment environment;
    rendertest::RecordingGL gl;
    testing_support::LogCapture log;
    auto application = std::make_unique<Application>();
    application->start();
    core::ObjectBooleanManager* booleans = application->objectBooleanManager();
    ASSERT_NE(booleans, nullptr);
    EXPECT_EQ(engine3D::IModelBooleanRegistry::installed(), booleans);

    engine3D::MeshManager* meshes = engine3D::MeshManager::getInstance();
    ASSERT_NE(meshes, nullptr);
    InMemoryModels models;
    meshes->addFileHandler(&models);
    const std::string path = "/models/pool.fake";
    // The third load repeats a group already loaded and must still return both meshes.
    for (const char* group : {"default", "other", "default"})
    {
        std::vector<engine3D::Mesh*> loaded;
        ASSERT_TRUE(meshes->load(group, path, loaded, false)) << group;
        EXPECT_EQ(loaded.size(), 2u);
    }
    // Read twice (two groups), filed once.
    const core::ObjectBooleanManager::BooleanList& volumes = booleans->getBooleans(path);
    // Only b_floor counts as a volume; body must not add an entry.
    ASSERT_EQ(volumes.size(), 1u);
    EXPECT_EQ(volumes.front().type, core::Boolean3D::Floor);
    EXPECT_EQ(log.count(eLogLevelError, "not registered"), 0);

    // models is declared after application and so is destroyed before it; its meshes are still
    // alive while the engine goes down here.
    application->destroyEngine();
    EXPECT_EQ(engine3D::IModelBooleanRegistry::installed(), nullptr);
    EXPECT_EQ(core::ObjectBooleanManager::instance(), nullptr);
}
} // namespace
