#pragma once

#include "Core/Entities/CotationGeometry.h"
#include "Core/Entities/Entity.h"
#include "Utilities/Property.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace engine3D
{
class DynamicStorage;
class SceneNode;
class VertexData;
} // namespace engine3D

namespace core
{
class TextEntity;

// What both dimension-line entities share: the parts "arrow", "line",
// "frameFill" and "frameBorder", the length label (a text entity on a scene
// node of its own, a child of the entity's node while the entity is in the
// scene), the geometry built from two end points, and the lazy rebuild of
// geometry and colours through two counter properties that the owner's
// per-frame update brings up to date.
class CotationEntity : public Entity
{
public:
    // The renderable names of the four parts, in the order line, arrows,
    // box fill, box outline.
    using RenderableNames = std::array<const char*, 4>;
    static constexpr uint16_t kOverlayLayer = 64;

    explicit CotationEntity(const RenderableNames& names);
    // Takes the label off its node, then deletes the node and the label.
    ~CotationEntity() override;
    CotationEntity(const CotationEntity&) = delete;
    CotationEntity& operator=(const CotationEntity&) = delete;

    // Builds the parts and the label; called once, before the entity joins
    // a scene node.
    virtual void createSubEntities();
    // Hangs the label node under the entity's node, attaches the label and
    // builds the geometry once.
    void addedToScene() override;
    // Takes the label and its node back out of the entity's node.
    void removedFromScene() override;
    // Geometry, then colours (each with dependency recording), then the
    // label's update, then the entity's.
    void updateApplicationEditionModeState(EEditionModeState state, float dt, int flags) override;

    // The length of the last build in metres: 0 when the ends coincide.
    float length() const { return mLength; }
    TextEntity* labelText() const { return mLabelText.get(); }
    engine3D::SceneNode* labelNode() const { return mLabelNode.get(); }
    SubEntity* arrowSubEntity() const { return mArrow; }
    SubEntity* lineSubEntity() const { return mLine; }
    SubEntity* frameFillSubEntity() const { return mFrameFill; }
    SubEntity* frameBorderSubEntity() const { return mFrameBorder; }
    // How many times the parts' meshes were built and uploaded. A build whose
    // inputs match the last one keeps the meshes and is not counted.
    unsigned int meshBuilds() const { return mMeshBuilds; }

    unsigned int dirtyBinding();
    unsigned int renderingStateDirtyBinding();

protected:
    // The class's geometry build, run by dirty's binding and by addedToScene.
    virtual void updateGeometry() = 0;
    // The class's colours, run by renderingStateDirty's binding.
    virtual void applyRenderingState() = 0;

    // True when a build may run: the entity is visible and has its label.
    bool canBuildGeometry() const;
    // A new renderable of the part, drawn in the overlay layer of the
    // architecture scene with the given order and culling; it owns the vertex
    // data.
    void addDimensionRenderable(const char* name, SubEntity* subEntity, engine3D::VertexData* vertexData,
                                uint16_t renderFlags, uint32_t renderOrder, bool cullFaces);
    // Sets the length and the label from the end points (the label hidden
    // and p2 moved onto p1 when they lie within 1 mm), then builds and
    // uploads the meshes, the box slid along the line by boxSlide metres
    // (CotationGeometry::build), unless the end points, the pixel size, the
    // box's shift and slide and the label's text and size are those of the
    // last build: the meshes then stay as they are (a line shown again after
    // the 3D view costs no upload). Returns the geometry, with p2 as used.
    CotationGeometry buildDimensionMeshes(const math::Vector2<float>& p1, math::Vector2<float>& p2, float pixelSize,
                                          bool shiftBox, float boxSlide = 0.0f);
    // Refills the part's renderable 0 with the storage's vertices, or makes
    // it; true when it already existed.
    void fillFromStorage(const char* name, SubEntity* subEntity, const engine3D::DynamicStorage& storage,
                         uint32_t renderOrder);
    static bool withGL();
    // The pixel size S of the main view (the world length of one pixel),
    // read with dependency recording on the zoom and the camera in use, so
    // that a zoom step rebuilds the line; 0 without a camera manager.
    static math::Vector3<float> trackedPixelSize();
    // Counts a build of a mesh of the subclass's own parts in meshBuilds.
    void countMeshBuild() { ++mMeshBuilds; }

    float mLength = 1.5f;
    SubEntity* mArrow = nullptr;
    SubEntity* mFrameFill = nullptr;
    SubEntity* mFrameBorder = nullptr;
    SubEntity* mLine = nullptr;

private:
    // What a build of the meshes depends on.
    struct MeshInputs
    {
        math::Vector2<float> p1{0.0f, 0.0f};
        math::Vector2<float> p2{0.0f, 0.0f};
        float pixelSize = 0.0f;
        bool shiftBox = false;
        float boxSlide = 0.0f;
        std::string text;
        float labelWidth = 0.0f;
        float labelHeight = 0.0f;

        bool operator==(const MeshInputs& other) const;
    };

    bool hasAllPartMeshes() const;
    void setPositions(const char* name, SubEntity* subEntity, int32_t mode, const math::Vector3<float>* vertices,
                      uint32_t count, uint32_t renderOrder);

    RenderableNames mNames;
    std::unique_ptr<engine3D::SceneNode> mLabelNode;
    std::unique_ptr<TextEntity> mLabelText;
    // The inputs and the result of the last build, once there was one.
    bool mMeshesBuilt = false;
    MeshInputs mBuiltInputs;
    CotationGeometry mBuiltGeometry;
    unsigned int mMeshBuilds = 0;

public:
    utilities::Property<unsigned int, CotationEntity, &CotationEntity::dirtyBinding, &CotationEntity::emptySlot>
        dirty{this};
    utilities::Property<unsigned int, CotationEntity, &CotationEntity::renderingStateDirtyBinding,
                        &CotationEntity::emptySlot>
        renderingStateDirty{this};
};
} // namespace core
