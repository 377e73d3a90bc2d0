#pragma once

#include "Core/Entities/Entity.h"
#include "Math/Polygon.h"
#include "Utilities/Property.h"

#include <cstdint>
#include <string>
#include <vector>

namespace arch
{
class Storey;
}

namespace utilities
{
class UndoCommandGroup;
}

namespace core
{
class ArchitectureSite;

// The ground of a building site in the 3D view: a flat square of 1000 m at
// altitude 0 around the origin with holes where the rooms of the ground
// level stand and where objects sink into it (the floor volumes of their
// models), and a thin red frame around the central 100 m square in which
// objects may stand on the ground. Its material is the environment's ground
// material; dropping a catalogue material on the ground replaces it, with
// an undoable preview while the drag hovers.
//
// The site creates one ground per environment. Everything is computed
// lazily from observable properties in the per-frame update.
class GroundEntity : public Entity
{
public:
    // Half the side of the ground square, and of the limit square.
    static constexpr float kGroundHalfSize = 500.0f;
    static constexpr float kLimitHalfSize = 50.0f;

    explicit GroundEntity(ArchitectureSite* site);
    // A drag still open is cancelled, so that no command group stays open
    // on an entity that no longer exists.
    ~GroundEntity() override;
    GroundEntity(const GroundEntity&) = delete;
    GroundEntity& operator=(const GroundEntity&) = delete;

    bool dragEntered(SubEntity* subEntity, const float* position, const std::shared_ptr<engine3D::Material>& material,
                     int32_t dataType) override;
    void dragExited(SubEntity* subEntity, const float* position, const std::shared_ptr<engine3D::Material>& material,
                    int32_t dataType) override;
    void dropped(SubEntity* subEntity, const float* position, const std::shared_ptr<engine3D::Material>& material,
                 int32_t dataType) override;
    void dragMoved(SubEntity* subEntity, const float* position, const std::shared_ptr<engine3D::Material>& material,
                   int32_t dataType) override;
    void updateApplicationEditionModeState(EEditionModeState state, float dt, int flags) override;

    SubEntity* groundMesh() const { return mGroundMesh; }
    SubEntity* groundLimit() const { return mGroundLimit; }
    ArchitectureSite* site() const { return mSite; }

    // The ground area of the storey: the site square less the footprints of
    // its rooms at altitude 0 and the floor volumes of its sunken objects.
    // The reads record dependencies.
    static void computeGroundPolygons(const ArchitectureSite& site, const arch::Storey& storey,
                                      std::vector<math::Polygon2>& ground);
    // The same area from the footprints as collected, not yet merged.
    static void groundPolygonsFromFootprints(std::vector<math::MultiPolygon2> footprints,
                                             std::vector<math::Polygon2>& ground);
    // How many times the ground mesh was built since the entity was made.
    unsigned groundMeshBuilds() const { return mGroundMeshBuilds; }

    std::string materialNameBinding();
    void onMaterialNameChanged();
    uint32_t groundSubEntityDirtyBinding();
    std::vector<math::MultiPolygon2> groundFootprintsBinding();
    uint32_t subEntititesVisibleDirtyBinding();
    uint32_t renderingStateDirtyBinding();

private:
    void createSubEntities();
    void buildGroundLimit();
    void rebuildGroundMesh();
    // Uploads the triangles in runs of at most the identity index count,
    // one renderable per run; surplus renderables are deleted.
    void uploadGround(const std::vector<math::Vector3<float>>& triangles);
    void setUpLighting();
    bool isMoveGripPressed() const;

    ArchitectureSite* mSite;
    utilities::UndoCommandGroup* mCommandGroup = nullptr;
    SubEntity* mGroundMesh = nullptr;
    SubEntity* mGroundLimit = nullptr;
    unsigned mGroundMeshBuilds = 0;

public:
    utilities::Property<std::string, GroundEntity, &GroundEntity::materialNameBinding,
                        &GroundEntity::onMaterialNameChanged>
        materialName{this};
    utilities::Property<uint32_t, GroundEntity, &GroundEntity::subEntititesVisibleDirtyBinding,
                        &GroundEntity::emptySlot>
        subEntititesVisibleDirty{this};
    // The footprints of the current storey's rooms at the ground and of its
    // sunken objects' floor volumes, before their union. The mesh depends on
    // this list, not on what the collection reads: an object moved without
    // changing a footprint (a door along its wall) leaves the mesh as it is.
    utilities::Property<std::vector<math::MultiPolygon2>, GroundEntity, &GroundEntity::groundFootprintsBinding,
                        &GroundEntity::emptySlot>
        groundFootprints{this};
    utilities::Property<uint32_t, GroundEntity, &GroundEntity::groundSubEntityDirtyBinding, &GroundEntity::emptySlot>
        groundSubEntityDirty{this};
    utilities::Property<uint32_t, GroundEntity, &GroundEntity::renderingStateDirtyBinding, &GroundEntity::emptySlot>
        renderingStateDirty{this};
};
} // namespace core
