/*
 * Keeps the ground's material and describes the ground as a surface for objects. The undoable
 * setter does not touch the value itself: it pushes a command holding the old and new names, which
 * works through setGroundMaterialWithoutCommand. Loading calls that method directly, so reading a
 * document adds no undo step.
 */
#include "Architecture/Environment.h"

#include "Architecture/Architecture.h"
#include "Architecture/ConstraintSurface.h"
#include "Architecture/SetPropertyCommand.h"
#include "Architecture/architecture.pb.h"

#include <cfloat>

namespace arch
{
namespace
{
const char* const kMaterialKey = "material";
}

Environment::Environment(Architecture* architecture, Id id)
    : Identifier(id), mArchitecture(architecture), mGroundMaterial(this)
{
}

Environment::~Environment()
{
    // The id goes back to the registry, so an architecture that is set must outlive the
    // environment.
    if (mArchitecture)
        mArchitecture->releaseId(mId);
}

ConstraintSurface Environment::groundConstraintSurface()
{
    ConstraintSurface ground;
    ground.id = "Ground";
    ground.plane = math::Plane(math::Vector3<float>(0.0f, 0.0f, 1.0f), -0.0f);
    // The corners run counter-clockwise seen from above, matching the +z normal. Their differences
    // overflow: FLT_MAX - (-FLT_MAX) is infinite in float, so edge lengths computed from them are
    // not finite.
    math::Polygon3 plane;
    plane.outer = {{-FLT_MAX, -FLT_MAX, 0.0f}, {FLT_MAX, -FLT_MAX, 0.0f}, {FLT_MAX, FLT_MAX, 0.0f},
                   {-FLT_MAX, FLT_MAX, 0.0f}};
    ground.polygons.push_back(plane);
    ground.center = math::Vector3<float>(0.0f, 0.0f, 0.0f);
    return ground;
}

void Environment::getConstraintSurfaces(std::vector<ConstraintSurface>& out) const
{
    out.push_back(groundConstraintSurface());
}

void Environment::setGroundMaterial(const std::string& name, bool onlyIfChanged)
{
    if (onlyIfChanged && name == mGroundMaterial.value())
        return;
    // Unlike the destructor, this needs a non-null architecture.
    mArchitecture->pushCommand(new SetPropertyCommand<Environment, const std::string&>(
        mId, &Environment::setGroundMaterialWithoutCommand, mGroundMaterial.value(), name, mArchitecture));
}

void Environment::load(const proto::arch::Environment& message)
{
    mId = Id::fromIdentifier(message.super());
    // Without a "material" entry the current name stays as it is.
    for (const proto::arch::MetaDataKeyValue& entry : message.meta_data().custom_data())
        if (entry.key() == kMaterialKey)
            setGroundMaterialWithoutCommand(entry.value_string());
}

void Environment::save(proto::arch::Environment& message) const
{
    mId.save(*message.mutable_super()->mutable_id());
    proto::arch::MetaDataKeyValue* entry = message.mutable_meta_data()->add_custom_data();
    entry->set_key(kMaterialKey);
    entry->set_value_string(groundMaterial());
}
} // namespace arch
