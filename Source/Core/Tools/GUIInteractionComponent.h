#pragma once

#include "Core/Camera/CameraManagerListener.h"
#include "Core/Entities/ElementEntityInstanciationListener.h"
#include "Engine3D/GUIComponent.h"
#include "Engine3D/GUIGestureRecognizerListener.h"
#include "Math/Vector3.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <string>

namespace arch
{
class Object;
struct ObjectSnapshot;
}

namespace engine3D
{
class GUIGestureRecognizer;
class Material;
} // namespace engine3D

namespace utilities
{
class UndoCommandGroup;
}

namespace core
{
class ArchitectureSite;
class ObjectEntity;
class SubEntity;
class Tool;
struct MaterialInformation;

// The component that covers the whole 3D view and receives every pointer,
// touch, wheel and key event no other component takes. It feeds the raw
// pointer and touch events to its own gesture recogniser and routes each
// event and gesture to the tool manager's current tool or, when the tool
// declines it, to the camera manager. It also carries the view's keyboard
// shortcuts. Every routed event asks the application for a repaint.
//
// It also takes the catalogue's drags (GUIInteractionComponentDrag.cpp). The
// drag event's data type says what is dragged and its data points to the
// dragged catalogue record:
// - "Object": a core::ObjectInformation. The object is created in the
//   current storey inside a command group as the drag enters and moved by
//   the selection tool as if its move grip were held; a valid drop keeps it
//   as one undo step, leaving the view or an invalid drop removes it.
// - "ObjectCopy": no record; the objects the contextual menu copied, made
//   with their material names and dragged together.
// - "Material" and "MaterialOverlay": a core::MaterialInformation, previewed
//   on the surface under the pointer and applied on drop; an overlay
//   material is tinted with the application's current overlay colour.
// Any other data type is taken and ignored.
class GUIInteractionComponent : public engine3D::GUIComponent,
                                public ElementEntityInstanciationListener,
                                public engine3D::GUIGestureRecognizerListener,
                                public CameraManagerListener
{
public:
    // Named "GUIInteractionComponent"; listens to its recogniser and to the
    // camera manager (when there is one).
    GUIInteractionComponent();
    ~GUIInteractionComponent() override;

    // Raw events from the layer.
    void touchBegan(engine3D::GUITouchEvent* event) override;
    void touchMoved(engine3D::GUITouchEvent* event) override;
    void touchEnded(engine3D::GUITouchEvent* event) override;
    void mousePressed(engine3D::GUIMouseEvent* event) override;
    void mouseMoved(engine3D::GUIMouseEvent* event) override;
    void mouseDragged(engine3D::GUIMouseEvent* event) override;
    void mouseReleased(engine3D::GUIMouseEvent* event) override;
    void wheelTurned(engine3D::GUIWheelEvent* event) override;
    void gestureRotate(engine3D::GUIGestureRotateEvent* event) override;
    void gestureRotateEnded(engine3D::GUIGestureRotateEvent* event) override;
    void keyPressed(engine3D::GUIKeyEvent* event) override;
    void keyReleased(engine3D::GUIKeyEvent* event) override;
    // Runs the recogniser's analysis at most once per displayed frame.
    void update(float seconds) override;

    // Catalogue drags; none of them refuses the drag.
    void dragEntered(engine3D::GUIDragAndDropEvent* event) override;
    void dragMoved(engine3D::GUIDragAndDropEvent* event) override;
    void dropped(engine3D::GUIDragAndDropEvent* event) override;
    void dragExited(engine3D::GUIDragAndDropEvent* event) override;
    // Cancels a running drag: the created objects go, a preview ends.
    void abortDrag();
    // Keeps a dragged object under the pointer while the view edge-pans.
    void onCameraMoved(const math::Transform3& transform) override;

    // The entities of the storey followed during a drag: a removed entity
    // is no longer hovered or dragged.
    void entityAdded(ElementEntity* entity) override;
    void entityRemoved(ElementEntity* entity) override;
    void currentStoreyNodeChanged(StoreyNode* node) override;

    // The drag state.
    ObjectEntity* draggedEntity() const { return mDraggedEntity; }
    SubEntity* hoveredSubEntity() const { return mHoveredSubEntity; }
    SubEntity* pickedSubEntity() const { return mPickedSubEntity; }
    const std::shared_ptr<engine3D::Material>& dragMaterial() const { return mDragMaterial; }
    const std::string& dragMaterialName() const { return mDragMaterialName; }
    // Whether a drag currently carries a new object, or a material that loaded.
    bool isDraggingObject() const { return mDraggedEntity != nullptr; }
    bool isDraggingMaterial() const { return isMaterialLoaded(); }

    // Gestures from the recogniser.
    void tapped(engine3D::GUIGestureEvent* event) override;
    void doubleTapped(engine3D::GUIGestureEvent* event) override;
    void panBegan(engine3D::GUIGestureEvent* event) override;
    void panUpdated(engine3D::GUIGestureEvent* event) override;
    void panEnded(engine3D::GUIGestureEvent* event) override;
    void pinchBegan(engine3D::GUIGestureEvent* event) override;
    void pinchUpdated(engine3D::GUIGestureEvent* event) override;
    void pinchEnded(engine3D::GUIGestureEvent* event) override;

    engine3D::GUIGestureRecognizer& gestureRecognizer() const { return *mGestureRecognizer; }
    // The button whose press reached the tool, 0 when none.
    int32_t pressedButton() const { return mPressedButton; }
    // Where the last mouse press or touch began; INT_MAX on both axes before.
    int32_t lastPointerX() const { return mLastPointerX; }
    int32_t lastPointerY() const { return mLastPointerY; }

private:
    // The tool manager's current tool; null without a manager.
    static Tool* currentTool();
    // Whether the selection tool holds at least one selected element entity.
    static bool hasElementSelection();
    static void requestRepaint();
    // Shows the feedback text of a tracer shortcut and asks for its tool.
    static void tracerShortcut(int state, const char* activeKey, const char* inactiveKey);

    // Drag steps by kind (GUIInteractionComponentDrag.cpp).
    void objectDragEntered(engine3D::GUIDragAndDropEvent* event);
    void copyDragEntered(engine3D::GUIDragAndDropEvent* event);
    // Creates the object in the current storey with the snapshot's records
    // and makes it the dragged entity, selected (alone when asked); the move
    // grip's handle becomes the picked sub-entity. Null when the storey
    // refused the object.
    ObjectEntity* createDraggedObject(arch::ObjectSnapshot& snapshot, bool clearSelection);
    // Loads the dragged material and copies an overlay-coloured one into the
    // open project.
    void copyImportedMaterial(const MaterialInformation& record, const std::string& dataType);
    // The part under the drag's position that a material may show on;
    // boolean parts are passed over. Null over empty space.
    SubEntity* materialSurfaceAt(const engine3D::GUIDragAndDropEvent& event) const;
    // The hovered surface's preview ends, the part becomes the hovered
    // surface when it takes the material, and the hovered surface's preview
    // starts.
    void hoverMaterialSurface(SubEntity* hit, const float position[2]);
    void materialDragMoved(engine3D::GUIDragAndDropEvent* event);
    void materialDropped(engine3D::GUIDragAndDropEvent* event);
    void objectDropped(engine3D::GUIDragAndDropEvent* event);
    // The recent lists, trophies and notifications of a kept object.
    static void countDroppedObject(const arch::Object& object);
    bool isMaterialLoaded() const;
    // Ends the drag's command group: kept or cancelled.
    void closeDragCommandGroup(bool keep);
    // Follows the current site and storey while a drag runs, so that a
    // removed entity is forgotten.
    void followCurrentStorey();
    void stopFollowingStorey();

    int32_t mLastPointerX = INT_MAX;
    int32_t mLastPointerY = INT_MAX;
    int32_t mPressedButton = 0;
    // The tool that was current when the running pan began; the pan keeps
    // going to it even if the tool state changes meanwhile.
    Tool* mPanTool = nullptr;
    std::unique_ptr<engine3D::GUIGestureRecognizer> mGestureRecognizer;
    int mLastFrameCount = -1;
    // Whether the camera listener went onto the camera manager that exists
    // now; it is taken off that one only.
    bool mListensToCamera = false;

    // The object created for the drag (the last one of a copy), or null.
    ObjectEntity* mDraggedEntity = nullptr;
    // The part under the pointer during a material drag, or null.
    SubEntity* mHoveredSubEntity = nullptr;
    // The move grip's handle through which the selection tool drags the new
    // objects, or null.
    SubEntity* mPickedSubEntity = nullptr;
    // The tool that started dragging the new objects: it alone gets their
    // moves and their end, whatever tool is current meanwhile.
    Tool* mDragTool = nullptr;
    std::shared_ptr<engine3D::Material> mDragMaterial;
    std::string mDragMaterialName;
    utilities::UndoCommandGroup* mDragCommandGroup = nullptr;
    int32_t mLastDragX = 0;
    int32_t mLastDragY = 0;
    // Camera position minus the dragged object's position, once known.
    math::Vector3<float> mCameraOffset{0.0f, 0.0f, 0.0f};
    bool mHasCameraOffset = false;
    ArchitectureSite* mFollowedSite = nullptr;
};
} // namespace core
