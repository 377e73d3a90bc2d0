/*
 * A test double that keeps a log of registrations. Constructing one makes it the installed
 * registry, calls that reach it through the interface append to a public list in arrival order,
 * and a test then reads that list or counts the entries for one mesh.
 */
#pragma once

#include "Engine3D/IModelBooleanRegistry.h"

#include <string>
#include <vector>

namespace rendertest
{
// Records every mesh the mesh manager reports, installed while it lives.
class FakeModelBooleanRegistry : public engine3D::IModelBooleanRegistry
{
public:
    struct Call
    {
        engine3D::MeshManager* manager;
        std::string modelPath;
        engine3D::Mesh* mesh;
    };

    FakeModelBooleanRegistry() { engine3D::IModelBooleanRegistry::install(this); }
    ~FakeModelBooleanRegistry() override
    {
        // Another registry may have been installed since; clearing the slot without this check
        // would remove that one.
        if (engine3D::IModelBooleanRegistry::installed() == this)
            engine3D::IModelBooleanRegistry::install(nullptr);
    }
    FakeModelBooleanRegistry(const FakeModelBooleanRegistry&) = delete;
    FakeModelBooleanRegistry& operator=(const FakeModelBooleanRegistry&) = delete;

    void registerModelBooleans(engine3D::MeshManager* manager, const std::string& modelPath,
                               engine3D::Mesh* mesh) override
    {
        calls.push_back({manager, modelPath, mesh});
    }

    // How many times this mesh was reported.
    int count(const engine3D::Mesh* mesh) const
    {
        // Compares mesh addresses only, so the same mesh reported under two paths counts twice.
        int n = 0;
        for (const Call& call : calls)
            n += call.mesh == mesh ? 1 : 0;
        return n;
    }

    std::vector<Call> calls;
};
} // namespace rendertest
