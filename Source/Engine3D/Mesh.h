#pragma once

#include "Math/AABB3.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace proto::engine3D
{
class Mesh;
}

namespace engine3D
{
class MaterialsLibrary;
class SubMesh;

// A named list of sub-meshes (owned) with the key-value properties that came
// with it from its model file.
class Mesh
{
public:
    explicit Mesh(const std::string& name = std::string());
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // Appends a sub-mesh per record, each taking its material from the
    // library under libraryName; a repeated property key keeps the later
    // value. False when a sub-mesh's vertex data was refused.
    bool load(const proto::engine3D::Mesh& record, const std::string& libraryName, const MaterialsLibrary& library);
    void save(proto::engine3D::Mesh& record) const;

    // A mesh of its own with this name and these properties: per sub-mesh a
    // new one with the same name and material and its own copy of the vertex
    // data, so that changing the copy leaves this mesh as it is.
    std::unique_ptr<Mesh> copy() const;

    // The union of the sub-meshes' boxes; the reset box without sub-meshes.
    math::AABB3 getAABB() const;
    // The first sub-mesh of exactly this name, or null.
    SubMesh* getSubMesh(const std::string& name) const;

    const std::string& getName() const { return mName; }
    const std::vector<SubMesh*>& getSubMeshes() const { return mSubMeshes; }
    const std::map<std::string, std::string>& getProperties() const { return mProperties; }

private:
    std::vector<SubMesh*> mSubMeshes;
    std::string mName;
    std::map<std::string, std::string> mProperties;
};
} // namespace engine3D
