#pragma once

#include "Core/Entities/Entity.h"
#include "Core/Scene/IObjectGrips.h"
#include "Core/Scene/SceneManager.h"
#include "Utilities/Property.h"

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace arch
{
class Object;
class Plan;
} // namespace arch

namespace engine3D
{
class SceneNode;
}

namespace core
{
class Application;
class ElementEntity;
class ObjectCotationEntity;
class ObjectEntity;
class RotateGrip;
class ScaleGrip;
class SubEntity;
class TranslateGrip;

// The decoration of a selection of catalogue objects and plans: the
// selection contour, a rotate handle, a move handle, ten scale handles and
// the object's dimension lines. The handles report their drags here, and
// each drag becomes an undoable change of the selected objects' and plans'
// transforms, recorded into the command group the selection tool opened
// before the press: every step first undoes the previous step, so the group
// always holds the change from the state at the press.
//
// The members exist from addedToScene to removedFromScene, hidden while
// nothing fits; GUI thread only.
class SceneManager::ObjectGrips : public Entity, public IObjectGrips
{
public:
    static constexpr size_t kScaleGripCount = 10;
    // The scale handles' direction codes, in member order.
    static constexpr std::array<int, kScaleGripCount> kScaleGripIndices = {0, 1, 2, 3, 4, 6, 5, 7, 8, 17};
    static constexpr size_t kDimensionCount = 6;
    // The yaw steps of a snapped rotation: a quarter of a half turn over six
    // for every element, a half turn for Wall objects.
    static constexpr float kRotationStep = 0.2617994f;
    static constexpr float kWallRotationStep = 3.1415927f;
    // A scaled extent stays within this factor of the catalogue extent and
    // below the absolute maximum.
    static constexpr float kMinimumScale = 0.2f;
    static constexpr float kMaximumExtent = 1000.0f;

    ObjectGrips();
    ~ObjectGrips() override;
    ObjectGrips(const ObjectGrips&) = delete;
    ObjectGrips& operator=(const ObjectGrips&) = delete;

    // Builds the handles, the contour parts and the dimension lines, all
    // hidden; the nodes hang under the entity's node when it has one.
    void addedToScene() override;
    // Deletes the handles, the dimension lines and their nodes.
    void removedFromScene() override;
    // The colours, then every handle's and dimension line's own step.
    void updateApplicationEditionModeState(EEditionModeState state, float dt, int flags) override;

    // Shows or hides every handle, the contour and the dimension lines, and
    // gives the lines the object they measure (or none).
    void setAllVisible(bool visible, ObjectEntity* objectEntity);

    void rotateGripPressed(RotateGrip* grip) override;
    void rotateGripMoved(RotateGrip* grip, float angle) override;
    void rotateGripReleased(RotateGrip* grip) override;
    void scaleGripPressed(ScaleGrip* grip) override;
    void scaleGripMoved(ScaleGrip* grip, const math::Vector3<float>& projectedDelta,
                        const math::Vector3<float>& rawDelta) override;
    void scaleGripReleased(ScaleGrip* grip) override;

    RotateGrip* rotateGrip() const { return mRotateGrip.get(); }
    TranslateGrip* translateGrip() const { return mTranslateGrip.get(); }
    // The scale handle at the member position (0 to 9), or null.
    ScaleGrip* scaleGrip(size_t position) const;
    // The dimension lines in member order: width, depth, then the distances
    // towards -x, +y, +x and -y; null out of range or while torn down.
    ObjectCotationEntity* dimension(size_t position) const;
    // The distance line of the kind (3 to 6), or null.
    ObjectCotationEntity* cotationEntity(int kind) const;
    SubEntity* contourFill() const { return mContourFill; }
    SubEntity* contourStroke() const { return mContourStroke; }
    SubEntity* contourFillOverlay() const { return mContourFillOverlay; }
    SubEntity* contourStrokeOverlay() const { return mContourStrokeOverlay; }
    // Whether the rotation under way turns several elements, whose grid
    // snapping is then suppressed for that drag only.
    bool isSnapSuppressed() const { return mSnapSuppressed; }

    // Colours the contour fills with the skin's accent colour.
    unsigned int renderingStateDirtyBinding();

    // One selected object or plan entity, with its element.
    struct Selected
    {
        ElementEntity* entity = nullptr;
        arch::Object* object = nullptr;
        arch::Plan* plan = nullptr;
    };
    // The selection's element entities; true when there is at least one and
    // every one is an object entity with its object or a plan entity with its
    // plan, which are then listed in selection order.
    static bool selectedObjectsAndPlans(std::vector<Selected>& selected);

private:
    // Undoes the open group once when any selected object ended invalid,
    // marks every selected object valid and sends the notification once per
    // object.
    static void settleRelease(const std::vector<Selected>& selected, void (Application::*notify)());
    // A node under the entity's node, or free when the entity has none.
    engine3D::SceneNode* createChildNode();
    void tearDown();

    engine3D::SceneNode* mGripNode = nullptr;
    std::unique_ptr<RotateGrip> mRotateGrip;
    std::array<engine3D::SceneNode*, kScaleGripCount> mScaleGripNodes{};
    std::array<std::unique_ptr<ScaleGrip>, kScaleGripCount> mScaleGrips;
    engine3D::SceneNode* mTranslateGripNode = nullptr;
    std::unique_ptr<TranslateGrip> mTranslateGrip;
    SubEntity* mContourFill = nullptr;
    SubEntity* mContourStroke = nullptr;
    SubEntity* mContourFillOverlay = nullptr;
    SubEntity* mContourStrokeOverlay = nullptr;
    engine3D::SceneNode* mDimensionNodeA = nullptr;
    engine3D::SceneNode* mDimensionNodeB = nullptr;
    std::array<std::unique_ptr<ObjectCotationEntity>, kDimensionCount> mDimensions;
    // Every node made here; a node deletes its child nodes, so these go
    // after the handles and lines that hang under them.
    std::vector<std::unique_ptr<engine3D::SceneNode>> mNodes;
    bool mSnapSuppressed = false;
    // The centre the rotation under way turns about, also for a rotation
    // driven without a handle (a two-finger gesture).
    math::Vector3<float> mRotationPivot{0.0f, 0.0f, 0.0f};

public:
    utilities::Property<unsigned int, ObjectGrips, &ObjectGrips::renderingStateDirtyBinding, &ObjectGrips::emptySlot>
        renderingStateDirty{this};

    // Rebuilds the selection contour and places the handles and the
    // dimension lines around the selected objects and plans; returns the
    // rebuild counter.
    unsigned int dirtyBinding();
    utilities::Property<unsigned int, ObjectGrips, &ObjectGrips::dirtyBinding, &ObjectGrips::emptySlot> dirty{this};
};
} // namespace core
