/*
 * Builds full resource paths from a relative one by prefixing the resource root, or the DLC folder
 * when the override probe agrees and the file exists there. Model and material requests go to
 * managers reached through installed functions, which all locators share and which are looked up
 * again on each call. Until those are installed, paths resolve to the package and load requests
 * end with an error line. No lock guards the installed functions, so they must be set before other
 * threads use the locator.
 */
#include "Platform/ResourceLocator.h"

#include "Platform/FileHelper.h"
#include "Platform/Logger.h"
#include "Platform/PlatformSpecifications.h"

#include <utility>

namespace platform
{
namespace
{
// Not owned: the locator constructed last registers itself here and its destructor clears the
// pointer.
ResourceLocator* sInstance = nullptr;

// Installed once by the layers above at start-up.
struct Hooks
{
    ResourceLocator::MeshManagerAccess meshManager;
    ResourceLocator::MaterialManagerAccess materialManager;
    ResourceLocator::OverrideProbe overrideProbe;
};

// Created on the first call, so a setter works even if it runs during static initialisation.
Hooks& hooks()
{
    static Hooks installed;
    return installed;
}

// Resolution builds its paths in these per-thread strings instead of in a
// fresh string each time.
struct Scratch
{
    std::string candidate; // the override candidate
    std::string result;    // what resolvePath copies out
};

// Each thread has its own strings, so no lock is needed, and their capacity is reused by later
// lookups. There are two because resolvePath passes result as the output while resolvePathInto may
// be filling candidate.
Scratch& scratch()
{
    thread_local Scratch strings;
    return strings;
}
} // namespace

ResourceLocator::ResourceLocator()
{
    // Registered before the platform check, so instance() is not null even when the paths stay
    // empty.
    sInstance = this;
    PlatformSpecifications* platform = PlatformSpecifications::instance();
    if (!platform)
    {
        Logger::log(Logger::instance(), eLogLevelError, __FILE__, __LINE__,
                    "ResourceLocator: no platform object, resources cannot be located");
        return;
    }
    mResourceRoot = platform->resourcePath();
    mUserPath = platform->userPath();
    mBackupPath = platform->backupPath();
}

ResourceLocator::ResourceLocator(const std::string& resourceRoot, const std::string& userPath,
                                 const std::string& backupPath)
    : mResourceRoot(resourceRoot), mUserPath(userPath), mBackupPath(backupPath)
{
    sInstance = this;
}

ResourceLocator::~ResourceLocator()
{
    // A locator that was replaced by a newer one must not clear the newer one's registration.
    if (sInstance == this)
        sInstance = nullptr;
}

ResourceLocator* ResourceLocator::instance()
{
    return sInstance;
}

void ResourceLocator::resolvePathInto(const std::string& relativePath, std::string& output,
                                      bool allowOverride) const
{
    // An empty std::function throws when called, so it is tested first. The disk is asked only
    // after the probe agrees.
    const OverrideProbe& probe = hooks().overrideProbe;
    if (allowOverride && probe && probe())
    {
        std::string& candidate = scratch().candidate;
        candidate.assign(mBackupPath).append("/DLC/").append(relativePath);
        if (FileHelper::fileExists(candidate))
        {
            output = candidate;
            return;
        }
    }
    // The packaged file is not checked for existence here. The output must not be the same string
    // as relativePath, since assign would overwrite it before it is appended.
    output.assign(mResourceRoot).append("/").append(relativePath);
}

std::string ResourceLocator::resolvePath(const std::string& relativePath, bool allowOverride) const
{
    std::string& result = scratch().result;
    resolvePathInto(relativePath, result, allowOverride);
    return result;
}

bool ResourceLocator::exists(const std::string& relativePath) const
{
    std::string path;
    resolvePathInto(relativePath, path, true);
    if (FileHelper::fileExists(path))
        return true;
    // Without an overriding file the packaged path was the one just asked about.
    std::string packaged;
    // The two paths differ only if the first was an override, so this second check matters when
    // that file vanished between the lookup and the test above.
    resolvePathInto(relativePath, packaged, false);
    return packaged != path && FileHelper::fileExists(packaged);
}

bool ResourceLocator::loadModel(const std::string& groupName, const std::string& modelPath,
                                std::vector<engine3D::Mesh*>& meshes)
{
    // An access function that is not installed and one that answers null are treated alike.
    const MeshManagerAccess& access = hooks().meshManager;
    IMeshManager* manager = access ? access() : nullptr;
    if (!manager)
    {
        // Models are loaded only once the render engine exists; before that
        // the request fails instead of calling through a null manager.
        Logger::log(Logger::instance(), eLogLevelError, __FILE__, __LINE__,
                    "ResourceLocator::loadModel: no mesh manager for \"%s\"", modelPath.c_str());
        return false;
    }
    return manager->load(groupName, modelPath, meshes, false);
}

void ResourceLocator::loadMaterialByName(const std::string& materialName,
                                         const std::shared_ptr<engine3D::Material>& material)
{
    const MaterialManagerAccess& access = hooks().materialManager;
    IMaterialManager* manager = access ? access() : nullptr;
    if (!manager)
    {
        Logger::log(Logger::instance(), eLogLevelError, __FILE__, __LINE__,
                    "ResourceLocator::loadMaterialByName: no material manager for \"%s\"",
                    materialName.c_str());
        return;
    }
    // A material named "Steel" is requested as "Steel.mat". The manager's success flag is not
    // passed on to the caller.
    manager->getMaterial(materialName + ".mat", material);
}

void ResourceLocator::setMeshManagerAccess(MeshManagerAccess access)
{
    // Replaces any earlier function; passing an empty one uninstalls it.
    hooks().meshManager = std::move(access);
}

void ResourceLocator::setMaterialManagerAccess(MaterialManagerAccess access)
{
    hooks().materialManager = std::move(access);
}

void ResourceLocator::setOverrideProbe(OverrideProbe probe)
{
    hooks().overrideProbe = std::move(probe);
}
} // namespace platform
