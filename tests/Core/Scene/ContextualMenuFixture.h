/*
 * Builds small scenes for tests of the contextual menu and writes down what the menu tells its
 * listeners. A test makes elements, selects them through the selection tool's model and runs a
 * frame; the menu then calls the recording listener, whose list of names the test clears and
 * counts. The element makers run a frame before they return, because selecting and picking both
 * work on an element's entity rather than on the element. The application's pick scene is swapped
 * for a scripted one while the scene lives and put back when it goes.
 */
#pragma once

#include "RecordingPickScene.h"
#include "Tools/TranslateStructureScene.h"

#include "Architecture/Comment.h"
#include "Architecture/CommentSnapshot.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/Plan.h"
#include "Architecture/PlanSnapshot.h"
#include "Architecture/Wire.h"
#include "Architecture/WireSnapshot.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Scene/ContextualMenuInterface.h"
#include "Core/Scene/ContextualMenuInterfaceListener.h"
#include "Engine3D/Renderable.h"

#include <algorithm>
#include <string>
#include <vector>

namespace contextualmenutest
{
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;

// The listener operations as they are named, in slot order, for a listener
// that writes down every call.
#define CONTEXTUAL_MENU_TEST_OPERATIONS(X)                                                                             \
    X(hasSelectionChanged)                                                                                             \
    X(selectionDebugTextChanged)                                                                                       \
    X(isResetDimensionsAvailableChanged)                                                                               \
    X(isResetMaterialsAvailableChanged)                                                                                \
    X(isScalingAvailableChanged)                                                                                       \
    X(isScalingChanged)                                                                                                \
    X(isWallDimensionAvailableChanged)                                                                                 \
    X(isChangingWallDimensionChanged)                                                                                  \
    X(isMirroringAvailableChanged)                                                                                     \
    X(isMirroredChanged)                                                                                               \
    X(isVisibleAvailableChanged)                                                                                       \
    X(isVisibleChanged)                                                                                                \
    X(isChangingWallThicknessAvailableChanged)                                                                         \
    X(isChangingWallThicknessChanged)                                                                                  \
    X(wallThicknessChanged)                                                                                            \
    X(isChangingWallHeightAvailableChanged)                                                                            \
    X(isChangingWallHeightChanged)                                                                                     \
    X(wallHeightChanged)                                                                                               \
    X(maximumWallHeightChanged)                                                                                        \
    X(isChangingObjectAltitudeAvailableChanged)                                                                        \
    X(isChangingObjectAltitudeChanged)                                                                                 \
    X(objectAltitudeChanged)                                                                                           \
    X(maximumObjectAltitudeChanged)                                                                                    \
    X(isRenameAvailableChanged)                                                                                        \
    X(isChangingNameChanged)                                                                                           \
    X(nameChanged)                                                                                                     \
    X(isChangingCommentTextAvailableChanged)                                                                           \
    X(isChangingCommentTextChanged)                                                                                    \
    X(commentTextChanged)                                                                                              \
    X(commentScreenPositionChanged)                                                                                    \
    X(gripScreenPointsChanged)                                                                                         \
    X(isChangingCommentColorAvailableChanged)                                                                          \
    X(isChangingCommentColorChanged)                                                                                   \
    X(commentColorChanged)                                                                                             \
    X(isCeilingVisibleAvailableChanged)                                                                                \
    X(isCeilingVisibleChanged)                                                                                         \
    X(isAddControlPointAvailableChanged)                                                                               \
    X(isAddControlPointEnabledChanged)                                                                                 \
    X(isChangingOpacityAvailableChanged)                                                                               \
    X(isChangingOpacityChanged)                                                                                        \
    X(opacityChanged)                                                                                                  \
    X(isCopyObjectAvailableChanged)                                                                                    \
    X(copyObjectReadyChanged)                                                                                          \
    X(copyOpeningReadyChanged)

// Writes down the name of every operation it hears, and whether the menu told
// it that it goes. Registered with the menu for its own life; it leaves the
// menu in its destructor, as the user interface's face does.
class RecordingMenuListener : public core::ContextualMenuInterfaceListener
{
public:
    // A null menu is accepted: nothing is registered, and the destructor then has nothing to
    // leave.
    explicit RecordingMenuListener(core::ContextualMenuInterface* menu) : menu(menu)
    {
        if (menu)
            menu->addListener(this);
    }
    ~RecordingMenuListener() override
    {
        // The pointer is null here if no menu was given or if the menu announced its own end
        // first; calling removeListener in the second case would reach a destroyed object.
        if (menu)
            menu->removeListener(this);
    }
    // A copy would hold the same menu without having been added to it, and its destructor would
    // then remove a listener that was never registered.
    RecordingMenuListener(const RecordingMenuListener&) = delete;
    RecordingMenuListener& operator=(const RecordingMenuListener&) = delete;

// Makes one override out of an operation's name. The string written down is the spelling of the
// name itself, so hearing nameChanged adds "nameChanged", and tests must count by exactly that
// text. Because of the override keyword, a listed name that the listener interface does not have,
// or has with another signature, fails to compile instead of silently never being called.
#define CONTEXTUAL_MENU_TEST_RECORD(name)                                                                              \
    void name(core::ContextualMenuInterface* sender) override                                                          \
    {                                                                                                                  \
        heard.push_back(#name);                                                                                        \
        senders.push_back(sender);                                                                                     \
    }
    // Applies the recorder to the whole list, so an operation added to the list is recorded
    // without any further code here.
    CONTEXTUAL_MENU_TEST_OPERATIONS(CONTEXTUAL_MENU_TEST_RECORD)
#undef CONTEXTUAL_MENU_TEST_RECORD

    void contextualMenuDestroyed(core::ContextualMenuInterface* sender) override
    {
        // Forgetting the menu keeps the destructor from leaving one that no longer exists. A
        // notice from some other menu leaves the registration alone.
        if (sender == menu)
            menu = nullptr;
        // Counts every notice, whoever sent it, so a test can tell one notice from a repeated one.
        ++destroyedNotices;
    }

    // Matches whole names and counts since the list was last cleared: after "isScalingChanged" is
    // heard twice, asking for it gives 2, while "isScaling" gives 0.
    int count(const std::string& name) const
    {
        return static_cast<int>(std::count(heard.begin(), heard.end(), name));
    }

    core::ContextualMenuInterface* menu;
    // In the order of the calls, with repeats kept. Tests clear it directly just before the step
    // they want to observe.
    std::vector<std::string> heard;
    // Grows in step with the names, so entry i is the sender of name i. Clearing only one of the
    // two lists ends that pairing.
    std::vector<core::ContextualMenuInterface*> senders;
    int destroyedNotices = 0;
};

// The running engine in the plan view, with its contextual menu, a listener
// on it, and the elements the menu tells apart: walls, rooms, objects,
// comments, plans and wires, each made in a command group of its own and
// given its entity by the next frame.
class MenuScene : public translatescene::StructureScene
{
public:
    // The listener can be given the menu this early because the base scene, which provides the
    // application, is already constructed when the members are initialised.
    MenuScene() : listener(&menu())
    {
        // The scene in use has to be remembered before it is replaced, or the destructor would
        // have nothing to restore.
        mPreviousPicks = application().pickScene();
        application().setPickScene(&picks);
    }
    // Runs before the members are destroyed, so the application stops pointing at the scripted
    // pick scene while that scene still exists.
    ~MenuScene() { application().setPickScene(mPreviousPicks); }

    core::ContextualMenuInterface& menu()
    {
        // The cast is unchecked and the result is dereferenced, so the application must already
        // have its menu, even when the constructor calls this.
        return *static_cast<core::ContextualMenuInterface*>(application().contextualMenuInterface());
    }

    static core::ElementEntity* entityOf(const arch::Element* element)
    {
        // A null element gives a null entity. An element whose entity has not been made yet has
        // none to return either, which is why a frame must come between making an element and
        // using this.
        return element ? static_cast<core::ElementEntity*>(element->getEntity()) : nullptr;
    }
    // A renderable drawn for the element's entity: what a scripted pick finds.
    engine3D::Renderable* partOf(const arch::Element* element)
    {
        // Dereferenced without a check: the element must exist and already have its entity.
        core::ElementEntity& entity = *entityOf(element);
        // The number of sub-entities already there goes into the name, so an entity with three
        // gets "menuPick3" and a later part gets another name as the count grows.
        const std::string name = "menuPick" + std::to_string(entity.subEntities().size());
        core::SubEntity* subEntity = entity.createSubEntity(name);
        auto* renderable = new engine3D::Renderable(name);
        subEntity->addRenderable(renderable);
        return renderable;
    }

    // The single wall between two new control points.
    arch::Wall* wall(const V2& from, const V2& to)
    {
        // The wall is drawn first and then looked up by its two end points, so the result is
        // whatever wall the storey finds between them.
        draw({from, to});
        return storey().wallBetween(at(from.x, from.y), at(to.x, to.y), 0.0f);
    }
    // A free-standing object with a box of the size, of the model (by default
    // one that does not load).
    arch::Object* object(const V2& position, const V3& size,
                         arch::EConstraintType type = arch::ConstraintTypeWallCollision,
                         const std::string& model = "nowhere-in-the-catalogue")
    {
        application().beginCommandGroup("object", false);
        arch::ObjectSnapshot snapshot;
        snapshot.typeName = model;
        snapshot.constraintType = type;
        // The box is centred on x and y but starts at z = 0, so the position is the middle of the
        // object's foot. A size of (1, 1, 1.2) gives a box from (-0.5, -0.5, 0) to (0.5, 0.5,
        // 1.2).
        snapshot.localBox = math::AABB3(V3(-size.x / 2, -size.y / 2, 0.0f), V3(size.x / 2, size.y / 2, size.z));
        // No rotation and a scale of one keep the box's size as the object's size in the scene,
        // with its bottom at height 0.
        snapshot.transform = math::Transform3(V3(position.x, position.y, 0.0f), math::Quaternion::IDENTITY,
                                              V3(1.0f, 1.0f, 1.0f));
        arch::Object* made = storey().createObject(snapshot);
        application().endCommandGroup();
        frame();
        return made;
    }
    // An object standing on the top face of the carrier object.
    arch::Object* objectOn(arch::Object* carrier, const V3& size)
    {
        // Made at the origin first and placed by the constraint afterwards, in a second command
        // group. A test that counts undo steps should take its starting count after this call.
        arch::Object* made = object(V2(0.0f, 0.0f), size);
        application().beginCommandGroup("carry", false);
        // A transform without offset sets the object directly on the face: on a box 1 high
        // standing at 0, its bottom comes to 1.
        const math::Transform3 onTop(V3(0.0f, 0.0f, 0.0f), math::Quaternion::IDENTITY, V3(1.0f, 1.0f, 1.0f));
        made->setConstraints2(
            std::vector<arch::ObjectConstraint2>{arch::ObjectConstraint2(carrier, "Top_sideOut", onTop)});
        application().endCommandGroup();
        frame();
        return made;
    }
    arch::Comment* comment(const V3& position, const std::string& text = "note")
    {
        application().beginCommandGroup("comment", false);
        arch::CommentSnapshot snapshot;
        snapshot.position = position;
        snapshot.text = text;
        // The three colour channels differ, so a mix-up of their order would show in a value read
        // back.
        snapshot.color = math::Vector4<float>(0.2f, 0.4f, 0.6f, 1.0f);
        arch::Comment* made = storey().createComment(snapshot);
        application().endCommandGroup();
        frame();
        return made;
    }
    arch::Plan* plan(float opacity)
    {
        arch::PlanSnapshot snapshot;
        // The snapshot carries the plan's id, so a new one is taken from the architecture for each
        // plan.
        snapshot.id = site().architecture()->newId();
        snapshot.echelle = V2(4.0f, 3.0f);
        snapshot.opacity = opacity;
        // Goes through the current storey's node, unlike the other makers, and opens no command
        // group here.
        arch::Plan* made = site().currentStoreyNode()->createPlan(snapshot, false);
        frame();
        return made;
    }

    // Replaces the selection through the selection tool's model, without a
    // frame: the menu hears of it at the next frame.
    void selectWithoutFrame(const std::vector<const arch::Element*>& elements)
    {
        core::SelectionModel& model = selectionTool().selectionModel();
        // Clearing first makes this a replacement: an empty list leaves nothing selected, and
        // elements from an earlier call do not stay.
        model.clearSelection();
        for (const arch::Element* element : elements)
            model.selectElement(entityOf(element), false);
    }
    void select(const std::vector<const arch::Element*>& elements)
    {
        selectWithoutFrame(elements);
        // The menu has heard of the new selection by the time this returns, so a test that clears
        // the listener afterwards sees only what its own next steps cause.
        frame();
    }
    void inMode(core::EEditionModeState state)
    {
        application().setEditionModeState(state);
        // Lets the scene run once in the new state before the test goes on.
        frame();
    }

    picktest::RecordingPickScene picks;
    // Destroyed before the pick scene and the base scene, since members go in reverse order and
    // the base goes last. It can therefore leave the menu before the base scene is taken down.
    RecordingMenuListener listener;

private:
    engine3D::IPickScene* mPreviousPicks = nullptr;
};
} // namespace contextualmenutest
