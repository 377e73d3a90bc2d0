// The rebuild of the meshes that roof, chimney and dormer objects show: each
// copy starts again from the model's geometry, a roof is fitted onto its
// pans, every copy is cut by the object's roof clip volumes, and the cut that
// each roof window makes through the object is closed by a part of its own.
#include "Core/Entities/ObjectEntity.h"

#include "Architecture/Object.h"
#include "Core/Entities/EntityCommon.h"
#include "Core/Entities/SubEntity.h"
#include "Engine3D/CutCaps.h"
#include "Engine3D/DynamicStorage.h"
#include "Engine3D/Mesh.h"
#include "Engine3D/SubMesh.h"
#include "Engine3D/VertexData.h"
#include "Engine3D/VertexFormat.h"
#include "Math/Matrix4.h"
#include "Utilities/Profiler.h"
#include "Utilities/PropertyEvaluationStack.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace core
{
namespace
{
// Cap outline points this close are one point, and a point this close to a
// cap edge splits it.
constexpr float kJunctionTolerance = 1e-5f;

bool showsOwnCopies(arch::EConstraintType type)
{
    return type == arch::ConstraintTypeRoof || type == arch::eConstraintTypeChimney ||
           type == arch::eConstraintTypeDormer;
}

// Roof and dormer parts whose texture follows the object in the world.
bool isWorldTexturedPart(const std::string& subMeshName)
{
    for (const char* word : {"pan", "toiture", "fascia"})
        if (subMeshName.find(word) != std::string::npos)
            return true;
    return false;
}

// What the volumes of one cutting object removed, over every cut sub-mesh:
// each volume once per sub-mesh, with the segments along which that
// sub-mesh met its planes.
struct CutGroup
{
    std::vector<math::ConvexVolume> volumes;
    engine3D::DynamicStorage::CutRecord cuts;
};

// The volumes carried from the world into the model space of the transform,
// with the object of each; a volume that the transform flattens is left out
// (its planes would contain everything).
void modelSpaceVolumes(const ObjectEntity::RoofClipVolumes& world, const math::Transform3& transform,
                       std::vector<math::ConvexVolume>& volumes, std::vector<const arch::Object*>& owners)
{
    const math::Matrix4 toModel = transform.toMatrix().inverse(0.0f);
    volumes.resize(world.size());
    owners.clear();
    size_t kept = 0;
    for (const ObjectEntity::RoofClipVolume& volume : world)
    {
        math::ConvexVolume& planes = volumes[kept];
        planes.assign(volume.planes.begin(), volume.planes.end());
        bool usable = !planes.empty();
        for (math::Plane& plane : planes)
        {
            plane.transform(toModel);
            usable = usable && plane.normal.squaredLength() > 0.0f;
        }
        if (!usable)
            continue;
        owners.push_back(volume.object);
        ++kept;
    }
    volumes.resize(kept);
}

// The model sub-mesh's triangles, one vertex per index, in its own layout.
bool expandInto(const engine3D::VertexData& source, engine3D::DynamicStorage& stream)
{
    // Arrays freed after the upload leave nothing to start again from.
    if (!source.getVertices() || (source.getIndexCount() != 0 && !source.getIndexArray()))
        return false;
    const engine3D::VertexFormat& format = source.getFormat();
    stream.setVertexCount(0);
    stream.begin(engine3D::kPrimitiveModeTriangles, source.getIndexCount(),
                 format.hasAttribute(engine3D::eVertexAttributeNormal),
                 format.hasAttribute(engine3D::eVertexAttributeTexCoord0),
                 format.hasAttribute(engine3D::eVertexAttributeTangent));
    stream.copyFromIndexed(source);
    return true;
}
} // namespace

uint32_t ObjectEntity::meshesDirtyBinding()
{
    utilities::ProfileScope profile("ObjectEntity::meshesDirtyBinding");
    const uint32_t count = nextCount(mMeshesDirty);
    const arch::Object* object = getObject();
    if (!object || !showsOwnCopies(object->constraintType()))
        return count;
    const arch::EConstraintType type = object->constraintType();

    thread_local std::vector<math::ConvexVolume> volumes;
    thread_local std::vector<const arch::Object*> owners;
    thread_local engine3D::DynamicStorage stream;
    thread_local engine3D::DynamicStorage clipped;
    thread_local engine3D::DynamicStorage::CutRecord cuts;
    const math::Transform3 transform = getTransform();
    modelSpaceVolumes(roofClipVolumes(), transform, volumes, owners);

    // Ordered by the cutting object, as the openings are made.
    std::map<const arch::Object*, CutGroup> groups;
    for (size_t i = 0; i < mModelMeshes.size() && i < mMeshes.size() && i < mSubMeshParts.size(); ++i)
    {
        const engine3D::Mesh& model = *mModelMeshes[i];
        if (isBooleanPartKind(meshPartKind(model.getName())))
            continue;
        const std::vector<engine3D::SubMesh*>& sources = model.getSubMeshes();
        const std::vector<engine3D::SubMesh*>& copies = mMeshes[i]->getSubMeshes();
        for (size_t j = 0; j < sources.size() && j < copies.size() && j < mSubMeshParts[i].size(); ++j)
        {
            engine3D::VertexData* target = copies[j]->getVertexData();
            const engine3D::VertexData* source = sources[j]->getVertexData();
            if (!target || !source || target->getMode() != engine3D::kPrimitiveModeTriangles ||
                !expandInto(*source, stream))
                continue;

            if (type == arch::ConstraintTypeRoof)
                for (uint32_t v = 0; v < stream.getVertexCount(); ++v)
                    stream.setVertexPosition(v, object->keepHeightAboveRoofPans(stream.getVertexPosition(v)));

            clipped.setVertexCount(0);
            clipped.begin(engine3D::kPrimitiveModeTriangles, stream.getVertexCount(), stream.hasNormals(),
                          stream.hasTexCoords(), stream.hasTangents());
            cuts.clear();
            stream.clip(volumes, {}, clipped, &cuts);
            for (size_t k = 0; k < volumes.size() && k < cuts.size(); ++k)
            {
                // Only a roof window gets the faces that close its cut.
                if (owners[k]->constraintType() != arch::ConstraintTypeHole)
                    continue;
                CutGroup& group = groups[owners[k]];
                group.volumes.push_back(volumes[k]);
                group.cuts.push_back(cuts[k]);
            }

            if ((type == arch::ConstraintTypeRoof || type == arch::eConstraintTypeDormer) &&
                isWorldTexturedPart(copies[j]->getName()))
            {
                clipped.computeTexCoords(transform);
                clipped.computeTangents();
            }
            showSubMeshStream(mSubMeshParts[i][j], *target, clipped);
        }
    }

    removeOpeningSubEntities();
    thread_local std::vector<math::Plane> planes;
    thread_local std::vector<bool> keepBits;
    thread_local std::vector<std::vector<math::Segment3<float>>> segments;
    thread_local std::vector<math::Vector3<float>> lining;
    thread_local engine3D::DynamicStorage caps;
    for (const auto& entry : groups)
    {
        planes.clear();
        keepBits.clear();
        segments.clear();
        engine3D::collectVolumePlanes(entry.second.volumes, {}, entry.second.cuts, planes, keepBits, segments);
        lining.clear();
        engine3D::buildCutCaps(planes, keepBits, segments, lining);
        // The cap outlines meet the cut edges without T-junctions.
        engine3D::splitTJunctions(lining, kJunctionTolerance);
        caps.setVertexCount(0);
        caps.begin(engine3D::kPrimitiveModeTriangles, uint32_t(lining.size()), true, true, true);
        caps.addTriangles(lining);

        const arch::Object& hole = *entry.first;
        std::vector<char> name(hole.typeName().size() + 32);
        std::snprintf(name.data(), name.size(), "opening_%s_%d", hole.typeName().c_str(),
                      static_cast<int>(hole.getId().value()));
        createOpeningSubEntity(name.data(), caps);
    }

    {
        // Every part, the new openings too, takes its material again; the
        // material names are not inputs of the rebuild.
        utilities::ScopedDependencySuspension untracked;
        onMaterialNamesChanged();
    }
    // The new openings take the object's visibility and lights.
    mVisibleDirty.setDirty();
    mAssignedLight.setDirty();
    return count;
}
} // namespace core
