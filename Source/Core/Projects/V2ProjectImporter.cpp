// The older format's furniture, openings and materials as objects and meta
// data of the current scene message.
#include "Core/Projects/V2ProjectImporter.h"

#include "Architecture/architecture.pb.h"
#include "Core/projectV2.pb.h"
#include "Utilities/Log.h"

#include <cmath>

namespace core
{
namespace
{
// The quarter turn that convertFurniture adds to the piece's own angle and addOpeningObject gives
// every opening. exchangedScale belongs to it: whoever changes one must change the other, or width
// and depth of an object trade places.
constexpr float kHalfPi = 1.57079632679489661923f;
// Openings stand this far off their wall's line.
constexpr float kOpeningOffset = 0.05f;
// Below this length a wall gives no direction to step off from.
constexpr float kShortestWall = 1.1920929e-7f;
constexpr uint32_t kInvalidId = 0xFFFFFFFFu;
const char* const kJpgExtension = ".jpg";
const char* const kCeilingBottom = "ceiling_bottom";
const char* const kCeiling = "ceiling";

// The older scale, whose first two axes the object's quarter turn exchanges.
std::array<float, 3> exchangedScale(const archi_pb::Vector3& scale)
{
    // An older scale of (2, 3, 1) comes out as (3, 2, 1); the height stays where it is.
    return {{scale.y(), scale.x(), scale.z()}};
}

std::vector<V2ProjectImporter::MaterialInfo> ownedMaterials(
    const google::protobuf::RepeatedPtrField<archi_pb::Material>& materials)
{
    std::vector<V2ProjectImporter::MaterialInfo> infos;
    infos.reserve(static_cast<size_t>(materials.size()));
    for (const archi_pb::Material& material : materials)
        infos.push_back(V2ProjectImporter::convertOwnedMaterial(material));
    return infos;
}

void setInvalid(proto::arch::Id* id)
{
    id->set_value(kInvalidId);
}

// An object with the fields both kinds share: an element without an id (the
// storey's loader numbers it), the catalogue id, the pose, one meta data
// entry per material and a constraint that names nothing yet.
void appendObject(proto::arch::Storey& storey, const std::string& catalogueId, float x, float y, float angle,
                  const std::array<float, 3>& scale, const std::vector<V2ProjectImporter::MaterialInfo>& materials)
{
    proto::arch::Object* object = storey.add_objects();
    // The returned message is not needed: calling the mutable accessors is enough to create both
    // nested base messages, so they are present although no field in them is set.
    object->mutable_super()->mutable_super();
    object->set_type_name(catalogueId);

    proto::math::Transform3f* transform = object->mutable_transform();
    transform->mutable_position()->set_x(x);
    transform->mutable_position()->set_y(y);
    transform->mutable_position()->set_z(0.0f);
    proto::math::Quaternionf* orientation = transform->mutable_orientation();
    // A unit quaternion about +Z holds the cosine and sine of half the angle. The openings' -pi/2
    // gives w = 0.707 and z = -0.707.
    orientation->set_w(std::cos(angle * 0.5f));
    orientation->set_x(0.0f);
    orientation->set_y(0.0f);
    orientation->set_z(std::sin(angle * 0.5f));
    transform->mutable_scale()->set_x(scale[0]);
    transform->mutable_scale()->set_y(scale[1]);
    transform->mutable_scale()->set_z(scale[2]);

    proto::arch::MetaData* metaData = object->mutable_meta_data();
    for (const V2ProjectImporter::MaterialInfo& material : materials)
    {
        // Entries are added without a look for an equal key, so two materials of the same name
        // give two entries in the order of the list.
        proto::arch::MetaDataKeyValue* entry = metaData->add_custom_data();
        entry->set_key(material.name);
        entry->set_value_string(material.texture);
    }

    proto::arch::ObjectConstraint* constraint = object->mutable_constraint();
    constraint->set_node_anchor_side(0);
    constraint->mutable_position_from_center()->set_x(0.0f);
    constraint->mutable_position_from_center()->set_y(0.0f);
    // All six references are written out, so that a reader finds kInvalidId in them whatever the
    // message's own default is.
    setInvalid(constraint->mutable_nodelist_id());
    setInvalid(constraint->mutable_prev_node_id());
    setInvalid(constraint->mutable_object_id());
    setInvalid(constraint->mutable_secondary_nodelist_id());
    setInvalid(constraint->mutable_secondary_prev_node_id());
    setInvalid(constraint->mutable_secondary_object_id());
}
} // namespace

V2ProjectImporter::MaterialInfo V2ProjectImporter::convertMaterial(const archi_pb::Material& message)
{
    MaterialInfo info;
    // A material without a key keeps an empty name; the two callers below then turn it into the
    // bare suffix.
    if (message.has_key())
        info.name = message.key();
    if (message.has_diffuse_map())
    {
        info.texture = message.diffuse_map();
        // The search is case sensitive and not tied to the end of the name: "oak.jpg" becomes
        // "oak", "oak.JPG" stays as it is and "a.jpg.png" becomes "a.png". The 4 below is the
        // length of kJpgExtension and has to follow it.
        const size_t at = info.texture.find(kJpgExtension);
        if (at != std::string::npos)
            info.texture.erase(at, 4);
    }
    if (message.has_uv_scale())
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Material has uv_scale: %.2f x %.2f",
                       static_cast<double>(message.uv_scale().x()), static_cast<double>(message.uv_scale().y()));
    return info;
}

V2ProjectImporter::MaterialInfo V2ProjectImporter::convertOwnedMaterial(const archi_pb::Material& message)
{
    MaterialInfo info = convertMaterial(message);
    info.name += kMaterialSuffix;
    return info;
}

V2ProjectImporter::MaterialInfo V2ProjectImporter::convertRoomMaterial(const archi_pb::Material& message)
{
    MaterialInfo info = convertMaterial(message);
    // Compared before the suffix is appended, since the full name would no longer match.
    // "ceiling_bottom" ends as "ceiling.material".
    if (info.name == kCeilingBottom)
        info.name = kCeiling;
    info.name += kMaterialSuffix;
    return info;
}

V2ProjectImporter::ObjectInfo V2ProjectImporter::convertFurniture(const archi_pb::Furniture& message)
{
    ObjectInfo info;
    info.x = message.position().x();
    info.y = -message.position().y();
    // Turning the y axis over also reverses the sense of rotation, hence the negated angle. An
    // older rotation of 0 gives -pi/2, one of pi/2 gives -pi.
    info.rotation = -message.rotation() - kHalfPi;
    info.catalogueId = message.database_id();
    // After the exchange scale[1] holds the older x, which is the axis the mirror below negates: a
    // mirrored piece of older scale (2, 3, 1) ends as (3, -2, 1).
    if (message.has_scale())
        info.scale = exchangedScale(message.scale());
    info.materials = ownedMaterials(message.materials());
    info.mirrored = message.has_is_mirrored() && message.is_mirrored();
    // Mirrored also without a scale of its own: the default scale stands for
    // the object's own size, which a mirror still turns over.
    if (info.mirrored)
        info.scale[1] = -info.scale[1];
    return info;
}

// Unlike furniture, an opening keeps its mirror flag apart from its scale, because
// addOpeningObject must first combine it with orientationChanged. No angle is read, as each
// opening gets the same fixed turn there.
V2ProjectImporter::OpeningInfo V2ProjectImporter::convertOpening(const archi_pb::JoineryWork& message)
{
    OpeningInfo info;
    info.catalogueId = message.database_id();
    info.x = message.position().x();
    info.y = -message.position().y();
    if (message.has_scale())
        info.scale = exchangedScale(message.scale());
    info.materials = ownedMaterials(message.materials());
    info.mirrored = message.has_is_mirrored() && message.is_mirrored();
    info.orientationChanged = message.has_is_orientation_changed() && message.is_orientation_changed();
    return info;
}

// The mirrored flag is not looked at here: convertFurniture has already put it into the sign of
// the scale, and a second negation would cancel it.
void V2ProjectImporter::addFurnitureObject(proto::arch::Storey& storey, const ObjectInfo& info)
{
    appendObject(storey, info.catalogueId, info.x, info.y, info.rotation, info.scale, info.materials);
}

void V2ProjectImporter::addOpeningObject(proto::arch::Storey& storey, const OpeningInfo& opening,
                                         const WallInfo& wall, const ControlPointInfo& start,
                                         const ControlPointInfo& end)
{
    const float dx = end.x - start.x;
    const float dy = end.y - start.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    float nx = 0.0f;
    float ny = 0.0f;
    // A wall with coinciding ends would divide by zero; its opening gets no offset and stays at
    // its own position.
    if (length > kShortestWall)
    {
        // The direction turned a quarter clockwise and cut to the offset. A wall from (0, 0) to
        // (4, 0) gives (0, -0.05), the right-hand side.
        nx = dy / length * kOpeningOffset;
        ny = -dx / length * kOpeningOffset;
    }
    // Each flag turns the opening to the wall's other side.
    const bool otherSide = wall.reversed != opening.orientationChanged;
    // Two set flags cancel each other: a changed opening in a reversed wall stays on the right of
    // start to end.
    if (otherSide)
    {
        nx = -nx;
        ny = -ny;
    }
    std::array<float, 3> scale = opening.scale;
    // A changed orientation counts as one more mirror, so an opening both mirrored and changed
    // keeps its positive scale. The wall's reversed flag moves the opening but has no part in this
    // sign.
    if (opening.mirrored != opening.orientationChanged)
        scale[1] = -scale[1];
    // The offset is added to the opening's own position, which is not projected onto the wall's
    // line first.
    appendObject(storey, opening.catalogueId, opening.x + nx, opening.y + ny, -kHalfPi, scale, opening.materials);
}
} // namespace core
