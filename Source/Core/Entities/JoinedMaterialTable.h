#pragma once

#include <map>
#include <string>
#include <vector>

namespace core
{
// Per catalogue model, the joined materials of its model file: one material
// that stands for several component materials ("<x>_joinedmaterial_#<n>" or a
// name of its own). An object's material choices may be keyed by the joined
// name while its parts carry the component names.
//
// The table is read once, at its first look-up, from a ";"-separated resource
// with one row per joined material: model id, joined material name, then its
// component names, in the model's order. Names are kept byte for byte. A
// table that cannot be read stays empty (one ERROR line) and is not read
// again. Main thread only.
class JoinedMaterialTable
{
public:
    struct JoinedMaterial
    {
        std::string name;
        std::vector<std::string> components;
    };
    using JoinedMaterials = std::vector<JoinedMaterial>;

    // The program's table: the resource "joinedMaterials.csv", resolved by the
    // resource locator at the first look-up.
    JoinedMaterialTable();
    // A table read from the resource path (a package path, as the CSV reader
    // takes it).
    explicit JoinedMaterialTable(std::string path);

    // The table the object entities consult.
    static const JoinedMaterialTable& shared();

    // The joined materials of the model, in file order; an empty list for a
    // model id that is not in the table (ids compare byte for byte). Looking
    // an id up never adds it.
    const JoinedMaterials& find(const std::string& modelId) const;
    // The number of models listed.
    size_t size() const;

private:
    void readOnce() const;

    std::string mPath;
    mutable bool mRead = false;
    mutable std::map<std::string, JoinedMaterials> mModels;
};
} // namespace core
