/*
 * Loads model files into meshes and keeps those of ".mod" files in a cache by group and path. load
 * answers from the cache first, then reads a ".mod" file itself or passes the path to the first
 * handler that knows the extension. The cache owns its meshes and callers receive plain pointers,
 * which release, removeMesh and clearAll leave dangling. The same path in two groups is loaded
 * twice, with separate meshes.
 */
#include "Engine3D/MeshManager.h"

#include "Engine3D/IMeshFileHandler.h"
#include "Engine3D/IModelBooleanRegistry.h"
#include "Engine3D/MaterialsLibrary.h"
#include "Engine3D/Mesh.h"
#include "Engine3D/ModelFileHeader.h"
#include "Engine3D/engine3D.pb.h"
#include "Utilities/Log.h"
#include "Utilities/PathUtils.h"
#include "Utilities/VectorGrowth.h"

#include <algorithm>

namespace engine3D
{
namespace
{
MeshManager* gMeshManager = nullptr;

// Copies the pointers, not the meshes, behind whatever the caller's list already holds.
void appendMeshes(const std::vector<Mesh*>& cached, std::vector<Mesh*>& meshes)
{
    utilities::reserveForAppend(meshes, cached.size());
    meshes.insert(meshes.end(), cached.begin(), cached.end());
}
} // namespace

MeshManager::MeshManager()
{
    // The manager constructed last is the one getInstance returns; nothing here creates one on
    // demand.
    gMeshManager = this;
}

MeshManager::~MeshManager()
{
    // A newer manager may have taken the pointer, and destroying an older one must not clear it.
    // The pointer goes before the meshes do, so getInstance no longer returns this manager while
    // they are deleted.
    if (gMeshManager == this)
        gMeshManager = nullptr;
    clearAll();
}

MeshManager* MeshManager::getInstance()
{
    return gMeshManager;
}

bool MeshManager::load(const std::string& group, const std::string& path, std::vector<Mesh*>& meshes, bool)
{
    // The flag is ignored. The typed null selects the overload with a library; this one would
    // otherwise call itself.
    return load(group, path, meshes, static_cast<MaterialsLibrary*>(nullptr));
}

bool MeshManager::load(const std::string& group, const std::string& path, std::vector<Mesh*>& meshes,
                       MaterialsLibrary* library)
{
    ModelMeshes& models = mCache[group];
    const auto cached = models.find(path);
    // A cached model leaves the caller's library untouched, as no material file is read.
    if (cached != models.end())
    {
        appendMeshes(cached->second, meshes);
        return true;
    }
    // Compared as written: "chair.MOD" does not match "mod" and goes to the handlers.
    const std::string extension = utilities::fileExtension(path);
    // A handler added for ".mod" serves those paths in place of the files
    // (models made in memory).
    if (extension == "mod" && !hasHandlerFor(extension))
        return loadModelFile(path, models, meshes);
    return loadWithHandler(extension, path, meshes, library);
}

bool MeshManager::loadModelFile(const std::string& path, ModelMeshes& models, std::vector<Mesh*>& meshes)
{
    // The library beside the model; a missing one has said so and leaves the
    // sub-meshes without materials.
    const std::string libraryName = utilities::fileBaseName(path);
    MaterialsLibrary library;
    // "models/Chair.mod" takes its materials from "models/Chair.matl". The result is not checked,
    // and the library object is gone after this call while the registry keeps the materials it
    // registered.
    library.loadFile(utilities::directoryName(path) + "/" + libraryName + ".matl");

    proto::engine3D::Model model;
    bool loaded = readModelFile(path, model);
    std::vector<Mesh*> created;
    created.reserve(size_t(model.meshes_size()));
    // The loop does not start when the file could not be read and stops at the first mesh that
    // fails.
    for (int i = 0; loaded && i < model.meshes_size(); ++i)
    {
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "nbr mesh : %d", model.meshes_size());
        auto* mesh = new Mesh(model.meshes(i).name());
        // Listed before it is loaded, so that a mesh that fails is deleted with the others.
        created.push_back(mesh);
        // Vertex data that does not fit its own layout fails the whole model:
        // nothing half-read is cached or handed out.
        loaded = mesh->load(model.meshes(i), libraryName, library);
    }
    if (!loaded)
    {
        for (Mesh* mesh : created)
            delete mesh;
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't load model in file : \"%s\"", path.c_str());
        return false;
    }
    if (created.empty())
        return true; // nothing cached: the next request reads the file again
    appendMeshes(created, meshes);
    // From here the cache owns the meshes. Until this point nothing has been stored under the
    // path, so a failed load is tried again at the next request.
    models[path] = created;
    // By now findMeshes returns these meshes, and the registry is given this manager along with
    // each of them.
    for (Mesh* mesh : created)
        registerBooleans(path, mesh);
    return true;
}

bool MeshManager::loadWithHandler(const std::string& extension, const std::string& path, std::vector<Mesh*>& meshes,
                                  MaterialsLibrary* library)
{
    // The first handler with the extension decides: when it fails, later ones are not asked.
    // Nothing is stored in the cache here, so each request for such a path goes to the handler
    // again.
    for (IMeshFileHandler* handler : mHandlers)
    {
        if (!handler->getExtensions().count(extension))
            continue;
        MaterialsLibrary ownLibrary;
        const size_t before = meshes.size();
        // Without a library from the caller, the handler fills a local one that ends with this
        // call.
        if (!handler->load(path, meshes, library ? *library : ownLibrary))
        {
            // Only what this call appended goes; the caller's entries stay.
            meshes.resize(std::min(before, meshes.size()));
            return false;
        }
        // Starts at the old size, so that meshes the caller had already collected are not
        // registered again.
        for (size_t i = before; i < meshes.size(); ++i)
            registerBooleans(path, meshes[i]);
        return true;
    }
    utilities::log(eLogLevelError, __FILE__, __LINE__,
                   "Unreconized file extention, please notice only lower case extention is supported : \"%s\"",
                   extension.c_str());
    return false;
}

bool MeshManager::hasHandlerFor(const std::string& extension) const
{
    return std::any_of(mHandlers.begin(), mHandlers.end(), [&extension](const IMeshFileHandler* handler) {
        return handler->getExtensions().count(extension) != 0;
    });
}

void MeshManager::registerBooleans(const std::string& path, Mesh* mesh)
{
    // Without a registry the meshes are simply left unregistered.
    if (IModelBooleanRegistry* registry = IModelBooleanRegistry::required())
        registry->registerModelBooleans(this, path, mesh);
}

// Looks in the cache only and never reads a file. The lookup by group leaves an empty group behind
// when the group is new.
bool MeshManager::findMeshes(const std::string& group, const std::string& path, std::vector<Mesh*>& meshes)
{
    ModelMeshes& models = mCache[group];
    const auto cached = models.find(path);
    if (cached == models.end())
        return false;
    appendMeshes(cached->second, meshes);
    return true;
}

void MeshManager::release(const std::string& group, const std::string& path)
{
    const auto models = mCache.find(group);
    if (models == mCache.end())
        return;
    const auto cached = models->second.find(path);
    if (cached == models->second.end())
        return;
    // The group and path must be the very strings used for loading. Every pointer handed out for
    // this model is invalid afterwards.
    for (Mesh* mesh : cached->second)
        delete mesh;
    models->second.erase(cached);
}

void MeshManager::removeMesh(Mesh* mesh)
{
    for (auto& group : mCache)
    {
        for (auto model = group.second.begin(); model != group.second.end(); ++model)
        {
            std::vector<Mesh*>& list = model->second;
            // A mesh that is in no cached list is not deleted.
            const auto found = std::find(list.begin(), list.end(), mesh);
            if (found == list.end())
                continue;
            delete mesh;
            list.erase(found);
            // A model that lost some of its meshes is still served from the cache with the rest.
            // Once the last one is gone the entry goes too, and the next load reads the file
            // again.
            if (list.empty())
                group.second.erase(model);
            // Must leave at once: the erase above may have invalidated the iterator of the loop.
            return;
        }
    }
}

void MeshManager::clearAll()
{
    for (auto& group : mCache)
    {
        for (auto& model : group.second)
        {
            for (Mesh* mesh : model.second)
                delete mesh;
        }
    }
    // Only the meshes go; the file handlers stay in place for further loads.
    mCache.clear();
}

void MeshManager::addFileHandler(IMeshFileHandler* handler)
{
    // The handler is kept as a plain pointer that this class never deletes, so it must stay valid
    // while models are loaded. Of two handlers for one extension, the one added first is used.
    mHandlers.push_back(handler);
}

void MeshManager::dumpMeshes() const
{
    // Prints a tree: the group, its paths with one tab, and their mesh names with two.
    for (const auto& group : mCache)
    {
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "%s", group.first.c_str());
        for (const auto& model : group.second)
        {
            utilities::log(eLogLevelInfo, __FILE__, __LINE__, "\t%s", model.first.c_str());
            for (const Mesh* mesh : model.second)
                utilities::log(eLogLevelInfo, __FILE__, __LINE__, "\t\t %s", mesh->getName().c_str());
        }
    }
}

bool MeshManager::readModelFile(const std::string& path, proto::engine3D::Model& model)
{
    // The header's sizes are checked against the file and a cap before any
    // buffer is sized from them.
    std::vector<unsigned char> unpacked;
    if (!ModelFileHeader::unpackFile(path, unpacked))
        return false;
    // The parser takes its length as an int, so the unpacked size must fit one.
    return model.ParseFromArray(unpacked.data(), int(unpacked.size()));
}
} // namespace engine3D
