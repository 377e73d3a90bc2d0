#pragma once

#include <set>
#include <string>
#include <vector>

namespace engine3D
{
class MaterialsLibrary;
class Mesh;

// A loader of model files other than ".mod", added to the mesh manager.
class IMeshFileHandler
{
public:
    virtual ~IMeshFileHandler() = default;

    // The file extensions it reads, without the dot, as the paths spell them.
    virtual const std::set<std::string>& getExtensions() const = 0;
    // Appends the file's meshes to meshes (the caller then owns them);
    // false when the file cannot be read, after which the manager drops from
    // the list whatever the call appended (deleting it stays the handler's).
    virtual bool load(const std::string& path, std::vector<Mesh*>& meshes, MaterialsLibrary& library) = 0;
};
} // namespace engine3D
