/*
 * Moves a named set of materials between a protobuf file and memory, sharing the material objects
 * with the MaterialManager registry. loadFile parses the bytes and hands the record to load, which
 * prefixes each material name with the library's name and reuses a material already registered
 * under the result. save takes the prefix off again, so that a round trip gives the same names.
 * The map and the registry hold the same objects, not copies, so a change to one material is seen
 * by every library that shares it.
 */
#include "Engine3D/MaterialsLibrary.h"

#include "Engine3D/Material.h"
#include "Engine3D/MaterialManager.h"
#include "Engine3D/engine3D.pb.h"
#include "Platform/FileHelper.h"
#include "Utilities/Log.h"
#include "Utilities/StringUtils.h"

#include <iterator>

namespace engine3D
{
bool MaterialsLibrary::loadFile(const std::string& path)
{
    std::string bytes;
    if (!platform::FileHelper::readFile(path, bytes))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't read materials library : \"%s\"", path.c_str());
        return false;
    }
    proto::engine3D::MaterialsLibrary record;
    if (!record.ParseFromString(bytes))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't parse materials library : \"%s\"", path.c_str());
        return false;
    }
    load(record);
    return true;
}

// Adds to the map without clearing it: entries from an earlier load stay, and emplace leaves a key
// that is already there untouched.
void MaterialsLibrary::load(const proto::engine3D::MaterialsLibrary& record)
{
    mName = record.name();
    MaterialManager* manager = MaterialManager::getInstance();
    for (const proto::engine3D::Material& materialRecord : record.materials())
    {
        auto material = std::make_shared<Material>();
        material->load(materialRecord);
        const std::string key = getMaterialName(mName, material->getName());
        // The registered object wins even if the record now differs. Of two records with the same
        // name in one library, the second therefore finds the first and is dropped.
        if (std::shared_ptr<Material> registered = manager->findMaterial(key))
        {
            // Loaded before (by this library or one whose name differs only
            // in case): the registered object is shared, the new one dropped.
            mMaterials.emplace(registered->getName(), registered);
            continue;
        }
        // Must come before registerMaterial, which files the material under its current name.
        material->setName(key);
        manager->registerMaterial(material);
        mMaterials.emplace(key, material);
    }
    // An empty library is only logged; its name and hash are still taken, and loadFile returns
    // true.
    if (record.materials().empty())
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Materials library appear to be emty");
    mSourceHash = record.sourcehash();
}

void MaterialsLibrary::save(proto::engine3D::MaterialsLibrary& record) const
{
    record.set_name(mName);
    record.clear_materials();
    // Materials carry their registry names; the file holds the names that
    // load composes them from, so that a saved library loads as it was.
    const std::string prefix = getMaterialName(mName, std::string());
    // With the library "Chair", "chair___Wood" is written as "Wood"; left whole, it would load as
    // "chair___chair___Wood". A name without the prefix is written unchanged and gains the prefix
    // at the next load.
    for (const auto& entry : mMaterials)
    {
        proto::engine3D::Material& material = *record.add_materials();
        entry.second->save(material);
        if (material.name().compare(0, prefix.size(), prefix) == 0)
            material.set_name(material.name().substr(prefix.size()));
    }
    record.set_sourcehash(mSourceHash);
}

void MaterialsLibrary::saveFile(const std::string& path) const
{
    proto::engine3D::MaterialsLibrary record;
    save(record);
    std::string bytes;
    if (!record.SerializeToString(&bytes) || !platform::FileHelper::writeFile(path, bytes))
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't save materials library : \"%s\" in file : \"%s\"",
                       mName.c_str(), path.c_str());
}

std::string MaterialsLibrary::getMaterialName(const std::string& libraryName, const std::string& materialName)
{
    // Only the library part is lowered: "Chair" and "Wood" give "chair___Wood", so material names
    // still differ by case.
    return utilities::toLower(libraryName) + "___" + materialName;
}

std::string MaterialsLibrary::readSourceHash(const std::string& path)
{
    if (!platform::FileHelper::fileExists(path))
        return std::string();
    std::string bytes;
    if (!platform::FileHelper::readFile(path, bytes))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't load materials library : \"%s\"", path.c_str());
        return std::string();
    }
    // Parses the whole file but never calls load, so no material gets registered by asking for the
    // hash.
    proto::engine3D::MaterialsLibrary record;
    if (!record.ParseFromString(bytes))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't parse materials library : \"%s\"", path.c_str());
        return std::string();
    }
    return record.sourcehash();
}

// Expects the key of the map, which for loaded materials is the full registry name as
// getMaterialName composes it.
std::shared_ptr<Material> MaterialsLibrary::getMaterial(const std::string& name) const
{
    const auto found = mMaterials.find(name);
    return found == mMaterials.end() ? nullptr : found->second;
}

std::shared_ptr<Material> MaterialsLibrary::getMaterialAt(int32_t index) const
{
    if (index < 0 || size_t(index) >= mMaterials.size())
        return nullptr;
    // Walks the map from its start, so the cost grows with the index, and positions shift when
    // entries come or go.
    return std::next(mMaterials.begin(), index)->second;
}

// Replaces an entry of that name and does not touch the registry. The material must not be null,
// since save calls through each entry.
void MaterialsLibrary::setMaterial(const std::string& name, const std::shared_ptr<Material>& material)
{
    mMaterials[name] = material;
}

void MaterialsLibrary::removeMaterial(const std::string& name)
{
    // Drops only this library's hold; a material registered with the manager stays registered.
    mMaterials.erase(name);
}
} // namespace engine3D
