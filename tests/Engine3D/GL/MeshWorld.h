#pragma once

#include "FakeModelBooleanRegistry.h"
#include "FakeProjectPaths.h"
#include "GLFixture.h"
#include "PackageTestSupport.h"

#include "Engine3D/RenderEngine.h"
#include "Platform/PackageManager.h"
#include "Platform/ResourceLocator.h"
#include "Platform/ResourcesEngineHandler.h"

#include <memory>
#include <string>

namespace gltest
{
// A render engine (with its mesh manager) over the mounted package of the
// mesh fixtures, a boolean registry that records what it is given and a
// temporary folder for damaged copies.
class MeshWorld : public TextureFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The path of a fixture file inside the mounted package.
    std::string packaged(const std::string& name) const { return root + "/" + name; }
    // The bytes of a packaged fixture file.
    std::string bytesOf(const std::string& name) const;
    // Writes bytes to the temporary folder; returns the path.
    std::string put(const std::string& name, const std::string& bytes) const;

    packagetest::TemporaryFolder folder;
    rendertest::FakeProjectPaths paths;
    rendertest::FakeModelBooleanRegistry booleans;
    std::unique_ptr<platform::PackageManager> packages;
    std::unique_ptr<qml::ResourcesEngineHandler> handler;
    std::unique_ptr<platform::ResourceLocator> locator;
    std::unique_ptr<engine3D::RenderEngine> engine;
    std::string root;
};
} // namespace gltest
