#pragma once

#include "Core/Entities/ElementEntity.h"
#include "Core/Camera/PerspectiveCameraState.h"
#include "Math/PlaneClipping.h"
#include "Utilities/Property.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace arch
{
class NodeList;
class Structure;
} // namespace arch

namespace core
{
class IPrintExporter;

// The common base of the entities that draw the building's structure (walls
// and rooms). It hangs itself on the site's root scene node for its whole
// life, bound or not, asks the scene manager which volumes the roofs cut out
// of a wall, and lists the entities of the objects standing on its element.
class StructureEntity : public ElementEntity
{
public:
    // Where a structure lies relative to the altitude of the storey being
    // edited.
    enum VisibilityByCurrentStoreyAltitude : int32_t
    {
        eStructureAboveStorey = 0,
        eStructureCrossesStorey = 1,
        eStructureEndsAtStorey = 2,
        eStructureBelowStorey = 3,
    };
    // The volumes to remove, then the volumes to keep.
    using RoofClipVolumes = std::pair<std::vector<math::ConvexVolume>, std::vector<math::ConvexVolume>>;

    // Places a structure from bottom to top against the storey altitude,
    // with a tolerance of 0.001: above it, crossing it, ending at it (the top
    // of the storey just below), or below it.
    static VisibilityByCurrentStoreyAltitude classifyByCurrentStoreyAltitude(float storeyAltitude, float bottom,
                                                                             float top);

    // Attaches the entity to the root scene node of the storey node's site.
    StructureEntity(arch::Structure* structure, StoreyNode* storeyNode);
    ~StructureEntity() override;

    StructureEntity* asStructureEntity() override { return this; }
    const StructureEntity* asStructureEntity() const override { return this; }

    virtual void setStructure(arch::Structure* structure);

    // Brought up to date when dirty, read with dependency recording. Empty
    // lists unless the element is a wall and a scene manager is installed.
    const RoofClipVolumes& roofClipVolumes() const { return mRoofClipVolumes.get(); }

    // Appends the entities of the objects that stand on the element: a
    // wall's constrained objects, or the objects held by a room's own
    // contour, in the model's order. Objects without an entity are skipped.
    void collectConstrainedObjectEntities(std::vector<ElementEntity*>& out) const;

    RoofClipVolumes roofClipVolumesBinding();

    // The edition mode as the visibility rules see it: the passage from the
    // print preview back to the plan counts as the passage from 3D to 2D.
    static EEditionModeState visibilityEditionMode(EEditionModeState mode);
    // The neighbours' state read by the visibility rules (recorded): the
    // camera's perspective state (orbit without a camera manager), the
    // capture running (0 without a capture manager), the print exporter.
    static PerspectiveCameraState perspectiveCameraState();
    static int32_t capturingMode();
    static IPrintExporter* printExporter();

protected:
    // The altitude a structure is placed against: the current storey's, or,
    // when none of the node lists is selected, the higher of it and the
    // wall top being edited in the contextual menu.
    float referenceAltitude(const std::vector<arch::NodeList*>& nodeLists) const;
    // Clears the selection through the selection tool when this entity is
    // selected: a material drag over a selected structure starts so.
    void clearSelectionForDrag() const;

private:
    // An equal result keeps the old value without notifying the readers.
    mutable utilities::Property<RoofClipVolumes, StructureEntity, &StructureEntity::roofClipVolumesBinding,
                                &StructureEntity::emptySlot>
        mRoofClipVolumes{this};
};
} // namespace core
