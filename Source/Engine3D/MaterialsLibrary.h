#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace proto::engine3D
{
class MaterialsLibrary;
}

namespace engine3D
{
class Material;

// A named set of materials stored in one ".matl" file, the companion of a
// model file. Loading registers every material with the material manager
// under "<library name in lower case>___<material name>", so that equally
// named materials of different models stay apart while a second load of the
// same library reuses the registered materials. Main thread only.
class MaterialsLibrary
{
public:
    using MaterialMap = std::map<std::string, std::shared_ptr<Material>>;

    // Reads and parses the file, then load; false, with an ERROR line, when
    // it cannot be read or parsed (the library then stays as it was).
    bool loadFile(const std::string& path);
    // Takes the record's name, materials and source hash and registers the
    // materials (or maps the ones registered before).
    void load(const proto::engine3D::MaterialsLibrary& record);
    // Writes the name, every material in name order (under the name it has
    // in the library, without the registry prefix) and the source hash.
    void save(proto::engine3D::MaterialsLibrary& record) const;
    // Logs an ERROR when the file cannot be written.
    void saveFile(const std::string& path) const;

    // The registry name of a library's material.
    static std::string getMaterialName(const std::string& libraryName, const std::string& materialName);
    // The source hash of the file at path; empty, without a message, when
    // there is no such file.
    static std::string readSourceHash(const std::string& path);

    std::shared_ptr<Material> getMaterial(const std::string& name) const;
    // The entry at that position in name order; empty outside the map.
    std::shared_ptr<Material> getMaterialAt(int32_t index) const;
    void setMaterial(const std::string& name, const std::shared_ptr<Material>& material);
    void removeMaterial(const std::string& name);

    const std::string& getName() const { return mName; }
    const MaterialMap& getMaterials() const { return mMaterials; }
    const std::string& getSourceHash() const { return mSourceHash; }

private:
    std::string mName;
    MaterialMap mMaterials;
    std::string mSourceHash;
};
} // namespace engine3D
