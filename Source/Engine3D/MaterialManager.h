#pragma once

#include "Platform/ResourceLocator.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace engine3D
{
class Material;

// The process-wide registry of named material prototypes and the loader of
// ".mat" files. Callers never draw with a prototype: they receive copies.
// Files are searched in the resources, the user's materials folder and the
// open project's archive; each is parsed once per process. Created on first
// use and never destroyed; main thread only.
class MaterialManager : public platform::IMaterialManager
{
public:
    // The manager, created on first use.
    static MaterialManager* getInstance();
    // The manager when it exists, else null; never creates it.
    static MaterialManager* existingInstance();

    // The entry under the material's name now holds it.
    void registerMaterial(const std::shared_ptr<Material>& material);
    std::shared_ptr<Material> findMaterial(const std::string& name) const;
    // Fills the material from the registered prototype or the file of the
    // name (resources first), or from the base material of an "_ovcol" name,
    // registering that name's overlay-colour variant. False, with an ERROR
    // line, when nothing was found.
    bool getMaterial(const std::string& name, const std::shared_ptr<Material>& material) override;
    // As getMaterial; when nothing was found the material becomes a plain
    // light-grey stand-in under the requested name (fillStandIn), so that a
    // surface whose material is missing stays drawn. False for the stand-in.
    bool getMaterialOrStandIn(const std::string& name, const std::shared_ptr<Material>& material);
    // A plain light-grey material drawn by the automatically chosen 3D
    // program, named after the file name without its ".mat".
    static void fillStandIn(const std::string& name, Material& material);
    // Searches the resources and the user's materials folder in the order
    // asked, then the open project's archive; registers what it loads only
    // when the resources come first.
    bool findMaterialFile(const std::string& name, Material& material, bool preferResources);
    // The prototype registered under the path's base name, or the file (data
    // when not empty), registered when asked.
    bool loadMaterial(const std::string& path, const std::string& data, Material& material, bool registerIt);
    // A plain "auto 3D" material showing the imported image.
    void initMaterialFromTexture(const std::string& path, Material& material);
    // Removes every entry holding this very material.
    void unregisterMaterial(const Material* material);
    // Removes the entry of the material's name when it holds this material.
    void unregisterMaterial(const std::shared_ptr<Material>& material);
    // Lists the entries with their holder counts at INFO level.
    void dumpMaterials() const;

    size_t getMaterialCount() const { return mMaterials.size(); }

private:
    MaterialManager() = default;

    // Logs the ERROR line of a name that loads nothing, once per name: the
    // entities ask again on every rebuild.
    void reportMissing(const std::string& name);

    std::unordered_map<std::string, std::shared_ptr<Material>> mMaterials;
    std::unordered_set<std::string> mReportedMissing;
};
} // namespace engine3D
