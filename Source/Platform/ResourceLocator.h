#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine3D
{
class Material;
class Mesh;
} // namespace engine3D

namespace platform
{
// What the locator forwards to the 3D engine's mesh manager. The engine lives
// in a higher layer and installs access to its manager (see ResourceLocator).
class IMeshManager
{
public:
    virtual ~IMeshManager() = default;
    // Loads the meshes of a model file into the named cache group and appends
    // them to meshes; false when the model cannot be loaded.
    virtual bool load(const std::string& groupName, const std::string& modelPath,
                      std::vector<engine3D::Mesh*>& meshes, bool flag) = 0;
};

// What the locator forwards to the 3D engine's material manager.
class IMaterialManager
{
public:
    virtual ~IMaterialManager() = default;
    // Fills material from the registered material or the material file of that name.
    virtual bool getMaterial(const std::string& fileName,
                             const std::shared_ptr<engine3D::Material>& material) = 0;
};

// Turns a path relative to the resources (qml/MainLoader.qml) into the path to
// open (/resources.obb/qml/MainLoader.qml). When the downloadable-content
// override is allowed and available, a file of the same relative path in the
// backup folder's "DLC" folder wins. One instance lives while the application
// runs; it can be called from any thread.
class ResourceLocator
{
public:
    // Access to the engine's managers; each answers null while the manager
    // does not exist. The material access creates its manager on first use.
    using MeshManagerAccess = std::function<IMeshManager*()>;
    using MaterialManagerAccess = std::function<IMaterialManager*()>;
    // Whether the downloadable content may be consulted at all.
    using OverrideProbe = std::function<bool()>;

    // Takes the resource root, the user path and the backup path from the
    // platform object; asking for the resource root mounts the package.
    ResourceLocator();
    // resourceRoot is the resource package's mount name (/resources.obb),
    // userPath the user's home folder, backupPath the folder holding "DLC".
    ResourceLocator(const std::string& resourceRoot, const std::string& userPath,
                    const std::string& backupPath);
    ~ResourceLocator();

    ResourceLocator(const ResourceLocator&) = delete;
    ResourceLocator& operator=(const ResourceLocator&) = delete;

    // The living locator, or null outside the application's lifetime.
    static ResourceLocator* instance();

    std::string resolvePath(const std::string& relativePath, bool allowOverride = true) const;
    void resolvePathInto(const std::string& relativePath, std::string& output,
                         bool allowOverride = true) const;
    // True when the overriding or the packaged file exists.
    bool exists(const std::string& relativePath) const;

    const std::string& userPath() const { return mUserPath; }
    const std::string& resourceRoot() const { return mResourceRoot; }

    // Forwards to the mesh manager's load (last flag false); false, with an
    // ERROR line, while no mesh manager exists.
    bool loadModel(const std::string& groupName, const std::string& modelPath,
                   std::vector<engine3D::Mesh*>& meshes);
    // Asks the material manager for materialName + ".mat" into material.
    void loadMaterialByName(const std::string& materialName,
                            const std::shared_ptr<engine3D::Material>& material);

    static void setMeshManagerAccess(MeshManagerAccess access);
    static void setMaterialManagerAccess(MaterialManagerAccess access);
    static void setOverrideProbe(OverrideProbe probe);

private:
    std::string mResourceRoot;
    std::string mUserPath;
    std::string mBackupPath;
};
} // namespace platform
