#pragma once

#include "Architecture/Identifier.h"
#include "Utilities/BasicProperty.h"

#include <string>
#include <vector>

namespace proto
{
namespace arch
{
class Environment;
}
} // namespace proto

namespace arch
{
class Architecture;
struct ConstraintSurface;

// The site around the building: the material of the ground, and the ground
// as a surface on which objects stand. Not an element of a storey.
class Environment : public Identifier
{
public:
    Environment(Architecture* architecture, Id id);
    ~Environment() override;

    // The plane z = 0 as a surface: no element, id "Ground", normal +z, one
    // polygon spanning the whole float range.
    static ConstraintSurface groundConstraintSurface();
    // Appends the ground surface.
    virtual void getConstraintSurfaces(std::vector<ConstraintSurface>& out) const;

    const std::string& groundMaterial() const { return mGroundMaterial.get(); }
    // Undoable; with `onlyIfChanged`, the current name adds no command.
    void setGroundMaterial(const std::string& name, bool onlyIfChanged = true);
    // Undoable change to the empty name.
    void clearGroundMaterial() { setGroundMaterial(std::string()); }
    void setGroundMaterialWithoutCommand(const std::string& name) { mGroundMaterial.set(name); }

    Architecture* architecture() const { return mArchitecture; }

    // Reads the id and the "material" entry of the meta data (the last one
    // wins; other keys are ignored).
    void load(const proto::arch::Environment& message);
    // Writes the id and exactly one "material" entry, also when empty.
    void save(proto::arch::Environment& message) const;

    void emptySlot() {}

private:
    Architecture* mArchitecture;
    utilities::BasicProperty<std::string, Environment, &Environment::emptySlot> mGroundMaterial;
};
} // namespace arch
