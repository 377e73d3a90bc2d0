#pragma once

#include "Platform/ResourceLocator.h"

#include <map>
#include <string>
#include <vector>

namespace proto::engine3D
{
class Model;
}

namespace engine3D
{
class IMeshFileHandler;
class MaterialsLibrary;
class Mesh;

// The cache of the meshes read from model files, by group name and model
// path: a model file is read, unpacked and uploaded once per group, and later
// requests get the same mesh objects, which belong to the manager. Made and
// deleted by the render engine; main thread only, with its GL context
// current.
class MeshManager : public platform::IMeshManager
{
public:
    MeshManager();
    ~MeshManager() override;
    MeshManager(const MeshManager&) = delete;
    MeshManager& operator=(const MeshManager&) = delete;

    // The living manager, or null before and after the render engine.
    static MeshManager* getInstance();

    // Appends the meshes of the model file at path to meshes, from the cache
    // of the group when the file was loaded in it before. ".mod" files are
    // read here, unless a handler was added for them; other extensions go to
    // the added handlers (with library, or an empty one when null). False, with an ERROR line, when nothing could
    // be loaded; the caller's entries of meshes then stay as they were.
    bool load(const std::string& group, const std::string& path, std::vector<Mesh*>& meshes,
              MaterialsLibrary* library = nullptr);
    // The locator's entry: load without a library.
    bool load(const std::string& group, const std::string& path, std::vector<Mesh*>& meshes, bool flag) override;
    // Appends the cached meshes of the path; false when it is not cached.
    bool findMeshes(const std::string& group, const std::string& path, std::vector<Mesh*>& meshes);
    // Deletes the meshes of the path and forgets it.
    void release(const std::string& group, const std::string& path);
    // Deletes the mesh and forgets it; a model left without meshes is
    // forgotten.
    void removeMesh(Mesh* mesh);
    // Deletes every cached mesh.
    void clearAll();
    // Handlers are tried in the order added (not owned).
    void addFileHandler(IMeshFileHandler* handler);
    // Lists the groups, their models and the meshes' names at INFO level.
    void dumpMeshes() const;

    // Reads, checks and unpacks a ".mod" file into model. False when it
    // cannot be opened (no message), when its header or stream is damaged
    // (an ERROR line) or when the unpacked bytes do not parse.
    static bool readModelFile(const std::string& path, proto::engine3D::Model& model);

private:
    using ModelMeshes = std::map<std::string, std::vector<Mesh*>>;

    bool loadModelFile(const std::string& path, ModelMeshes& models, std::vector<Mesh*>& meshes);
    bool loadWithHandler(const std::string& extension, const std::string& path, std::vector<Mesh*>& meshes,
                         MaterialsLibrary* library);
    void registerBooleans(const std::string& path, Mesh* mesh);
    bool hasHandlerFor(const std::string& extension) const;

    std::map<std::string, ModelMeshes> mCache;
    std::vector<IMeshFileHandler*> mHandlers;
};
} // namespace engine3D
