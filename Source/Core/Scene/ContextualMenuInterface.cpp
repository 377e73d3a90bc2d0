/*
 * Works out what the menu for the current selection offers: which entries are available, how its
 * switches stand and which values its editors show. The methods ending in Binding compute these
 * from the selected entities, mostly from the first one, and give a neutral value when nothing
 * fits. A changed selection goes through announceSelection, which tells the listeners and marks
 * the properties dirty; update brings the properties up to date, and the change slots pass single
 * changes on to the listeners. The copy buffer at the end is independent of the selection.
 */
#include "Core/Scene/ContextualMenuInterface.h"

#include "Architecture/Architecture.h"
#include "Architecture/Comment.h"
#include "Architecture/ControlPoint.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/Plan.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Architecture/StoreyDesc.h"
#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/Application/IArchitectureSiteManager.h"
#include "Core/CommandGroupController.h"
#include "Core/Developer/DeveloperModule.h"
#include "Core/Entities/CommentEntity.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/PlanEntity.h"
#include "Core/Entities/RoomEntity.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/WallEntity.h"
#include "Core/Scene/ContextualMenuInterfaceListener.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Tools/SelectionTool.h"
#include "Core/Tools/ToolManager.h"
#include "Engine3D/SceneNode.h"
#include "Utilities/Profiler.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace core
{
namespace
{
// The menu constructed last, not owned. The destructor clears it just when it still points to the
// menu being destroyed, so an older menu going away does not unset a newer one.
ContextualMenuInterface* gContextualMenuInterface = nullptr;

// The wall top while no wall height drag runs: below every altitude, so that
// it neither raises a reference altitude nor matches an element's top.
constexpr float kNoWallTop = std::numeric_limits<float>::lowest();

// Without an application the plan is shown.
EEditionModeState currentEditionMode()
{
    const Application* application = Application::instance();
    return application ? application->getEditionModeState() : eEditionModeState2D;
}

// Entities that are null or have no wall count as hidden, and a room without wall entities has no
// visible wall.
bool hasVisibleWall(const RoomEntity& room)
{
    std::vector<WallEntity*> walls;
    room.wallEntities(walls);
    return std::any_of(walls.begin(), walls.end(), [](const WallEntity* entity) {
        const arch::Wall* wall = entity ? entity->wall() : nullptr;
        return wall && wall->isVisible();
    });
}

// Constraint types whose object may be lifted in the 3D view; a roof object
// may be lifted in any view.
bool isAltitudeChangeableIn3D(arch::EConstraintType type)
{
    // The roof type falls to the default and gives false here;
    // isChangingObjectAltitudeAvailableBinding accepts it before it asks.
    switch (type)
    {
    case arch::ConstraintTypeWallCollision:
    case arch::ConstraintTypeWallSideOriented:
    case arch::ConstraintTypeWall:
    case arch::ConstraintTypeWallAttached:
    case arch::ConstraintTypeFlyingAllowed:
        return true;
    default:
        return false;
    }
}
} // namespace

ContextualMenuInterface::ContextualMenuInterface()
{
    gContextualMenuInterface = this;
    // Without an application at this moment the menu is constructed all the same, but the
    // constructor registers it nowhere.
    if (Application* application = Application::instance())
        application->addListener(this);
}

ContextualMenuInterface::~ContextualMenuInterface()
{
    if (Application* application = Application::instance())
    {
        application->removeListener(this);
        // Another menu may have been set at the application in the meantime; that one must stay.
        if (application->contextualMenuInterface() == this)
            application->setContextualMenuInterface(nullptr);
    }
    if (gContextualMenuInterface == this)
        gContextualMenuInterface = nullptr;
    // A listener that outlives the menu would otherwise call it (or
    // removeListener on it) after it is gone.
    const std::vector<ContextualMenuInterfaceListener*> listeners = std::move(mListeners);
    // From here on the member list is empty, so a listener that calls removeListener while it is
    // being told finds nothing to erase and the loop over the local list stays valid.
    mListeners.clear();
    for (ContextualMenuInterfaceListener* listener : listeners)
        listener->contextualMenuDestroyed(this);
}

ContextualMenuInterface* ContextualMenuInterface::instance()
{
    return gContextualMenuInterface;
}

void ContextualMenuInterface::requestRepaint()
{
    if (Application* application = Application::instance())
        application->requestRepaint();
}

// Listeners ------------------------------------------------------------------

void ContextualMenuInterface::addListener(ContextualMenuInterfaceListener* listener)
{
    // Duplicates are not filtered: a listener added twice is called twice and has to be removed
    // twice.
    mListeners.push_back(listener);
}

// Takes out the first matching entry; an unknown listener changes nothing, so a late or repeated
// removal does no harm.
void ContextualMenuInterface::removeListener(ContextualMenuInterfaceListener* listener)
{
    const auto found = std::find(mListeners.begin(), mListeners.end(), listener);
    if (found != mListeners.end())
        mListeners.erase(found);
}

bool ContextualMenuInterface::hasListener(const ContextualMenuInterfaceListener* listener) const
{
    return std::find(mListeners.begin(), mListeners.end(), listener) != mListeners.end();
}

void ContextualMenuInterface::notify(ListenerOperation operation)
{
    // The round runs over a copy, so listeners may add or remove listeners while being told. One
    // removed during the round is still called by it and must live until the round ends; one added
    // is first called in the next round.
    const std::vector<ContextualMenuInterfaceListener*> listeners = mListeners;
    for (ContextualMenuInterfaceListener* listener : listeners)
        (listener->*operation)(this);
}

// Selection analysis ---------------------------------------------------------

const std::vector<ElementEntity*>& ContextualMenuInterface::selectedElementEntities() const
{
    // Lets the method return a reference even without a tool. The other result is the selection
    // model's own list, so a caller that needs it across a change of the selection has to copy it,
    // as announceSelection does.
    static const std::vector<ElementEntity*> kNothing;
    selections();
    const ToolManager* tools = ToolManager::instance();
    const SelectionTool* tool = tools ? tools->selectionTool() : nullptr;
    return tool ? tool->selectionModel().elementEntitySelectionsList() : kNothing;
}

// Null for an empty selection, and also when the first entry itself is null. Methods that use the
// result unchecked have first seen a definite type from commonElementType, which turns down null
// entries.
ElementEntity* ContextualMenuInterface::firstSelectedEntity() const
{
    const std::vector<ElementEntity*>& selected = selectedElementEntities();
    return selected.empty() ? nullptr : selected.front();
}

int ContextualMenuInterface::commonElementType() const
{
    // Starts with all bits set and keeps those that every selected element has: type masks 0110
    // and 0010 leave 0010, so bit 1 is the common type. An empty selection keeps all bits and
    // would pass for the highest type, which is why callers ask hasSelection first.
    uint32_t mask = ~0u;
    for (const ElementEntity* entity : selectedElementEntities())
    {
        if (!entity || entity->kind() != Entity::eKindElement)
            return kNoCommonElementType;
        const arch::Element* element = entity->element();
        // An entity without an element clears the mask, and with it any common type of the whole
        // selection.
        mask &= element ? element->typeMask() : 0u;
    }
    // Searched from the top, so of several common types the one with the highest number wins. The
    // loop begins at eElementTypeComment; a type numbered above it would not be found.
    for (int bit = arch::eElementTypeComment; bit >= 0; --bit)
        if ((mask & (1u << bit)) != 0)
            return bit;
    return kNoCommonElementType;
}

bool ContextualMenuInterface::selectionIsAll(int elementType) const
{
    // The count has to be asked as well: with nothing selected commonElementType alone would
    // answer eElementTypeComment.
    return hasSelection() != 0 && commonElementType() == elementType;
}

// Null as soon as one link is missing between the application and the current storey's node.
arch::Storey* ContextualMenuInterface::currentStorey() const
{
    const Application* application = Application::instance();
    const IArchitectureSiteManager* sites = application ? application->architectureSiteManager() : nullptr;
    const ArchitectureSite* site = sites ? sites->architectureSite() : nullptr;
    const StoreyNode* node = site ? site->currentStoreyNode() : nullptr;
    return node ? node->storey() : nullptr;
}

// Reads the selection tool's model; without a tool manager or tool the result is an empty
// selection rather than an error.
SelectionModel::Selections ContextualMenuInterface::selectionsBinding() const
{
    const ToolManager* tools = ToolManager::instance();
    const SelectionTool* tool = tools ? tools->selectionTool() : nullptr;
    return tool ? tool->selectionModel().selections() : SelectionModel::Selections();
}

// Returns the number of selected entities, not merely whether there are some. Ids whose entities
// do not exist yet are not counted, which matters to the comparison in update.
int ContextualMenuInterface::hasSelection() const
{
    return static_cast<int>(selectedElementEntities().size());
}

// The first selected entity answers for the whole selection; no object there means no scaling.
bool ContextualMenuInterface::computeIsScaling() const
{
    const ElementEntity* first = firstSelectedEntity();
    const ObjectEntity* object = first ? first->asObjectEntity() : nullptr;
    return object && object->isScaling();
}

bool ContextualMenuInterface::isScaling() const
{
    return computeIsScaling();
}

// This and the next two methods tie an edit flag to the selection: a flag still set after the
// selection is gone reads as false.
bool ContextualMenuInterface::isChangingWallDimension() const
{
    return hasSelection() != 0 && mIsChangingWallDimension.get();
}

bool ContextualMenuInterface::isChangingWallThickness() const
{
    return hasSelection() != 0 && mIsChangingWallThickness;
}

bool ContextualMenuInterface::isChangingOpacity() const
{
    return hasSelection() != 0 && mIsChangingOpacity;
}

// Availability ---------------------------------------------------------------

bool ContextualMenuInterface::isScalingAvailableBinding() const
{
    return selectionIsAll(arch::eElementTypeObject);
}

bool ContextualMenuInterface::isResetDimensionsAvailableBinding() const
{
    return selectionIsAll(arch::eElementTypeObject);
}

bool ContextualMenuInterface::isCopyObjectAvailableBinding() const
{
    return selectionIsAll(arch::eElementTypeObject);
}

bool ContextualMenuInterface::isResetMaterialsAvailableBinding() const
{
    // These tests must come before the next step, which uses the first entity without a null
    // check: a non-empty selection with a common type has no null entries.
    if (hasSelection() == 0 || commonElementType() != arch::eElementTypeObject ||
        currentEditionMode() != eEditionModeState3D)
        return false;
    const ObjectEntity* object = firstSelectedEntity()->asObjectEntity();
    // An object with no drawn sub entities has nothing whose materials could be reset, so the
    // entry is left out.
    return object && !object->drawnSubEntities().empty();
}

bool ContextualMenuInterface::isMirroringAvailableBinding() const
{
    if (hasSelection() == 0 || commonElementType() != arch::eElementTypeObject)
        return false;
    const ObjectEntity* entity = firstSelectedEntity()->asObjectEntity();
    // An object that draws nothing gets no mirror entry. As in the method above, just the first
    // selected object is examined, even when several are selected.
    if (!entity || entity->drawnSubEntities().empty())
        return false;
    const arch::Object* object = entity->getObject();
    // Roof objects are excluded here, although they are the ones whose altitude may be changed in
    // any view.
    return object && object->constraintType() != arch::ConstraintTypeRoof;
}

bool ContextualMenuInterface::isChangingObjectAltitudeAvailableBinding() const
{
    // Like every other entry, none for a mixed selection.
    if (hasSelection() == 0 || commonElementType() != arch::eElementTypeObject)
        return false;
    const ObjectEntity* entity = firstSelectedEntity()->asObjectEntity();
    const arch::Object* object = entity ? entity->getObject() : nullptr;
    if (!object)
        return false;
    const arch::EConstraintType type = object->constraintType();
    // Has to come before the view test: the roof type is not in the 3D list and would otherwise be
    // refused.
    if (type == arch::ConstraintTypeRoof)
        return true;
    return isAltitudeChangeableIn3D(type) && currentEditionMode() == eEditionModeState3D;
}

// Offered in the plan view alone, for walls and rooms; without an application the view counts as
// the plan, so the entry stays possible.
bool ContextualMenuInterface::isWallDimensionAvailableBinding() const
{
    if (hasSelection() == 0 || currentEditionMode() != eEditionModeState2D)
        return false;
    const int type = commonElementType();
    return type == arch::eElementTypeWall || type == arch::eElementTypeRoom;
}

bool ContextualMenuInterface::isRenameAvailableBinding() const
{
    return hasSelection() != 0 && currentEditionMode() == eEditionModeState2D &&
           commonElementType() == arch::eElementTypeRoom;
}

bool ContextualMenuInterface::isVisibleAvailableBinding() const
{
    return selectionIsAll(arch::eElementTypeWall);
}

bool ContextualMenuInterface::isAddControlPointAvailableBinding() const
{
    return selectionIsAll(arch::eElementTypeWall);
}

// Narrower than isAddControlPointAvailableBinding: that one shows the entry for any selection of
// walls, this one lets it be used when the first wall is long enough for another point.
bool ContextualMenuInterface::isAddControlPointEnabledBinding() const
{
    if (hasSelection() == 0 || commonElementType() != arch::eElementTypeWall)
        return false;
    const WallEntity* entity = firstSelectedEntity()->asWallEntity();
    const arch::Wall* wall = entity ? entity->wall() : nullptr;
    const arch::ControlPoint* start = wall ? wall->getControlPoint(0) : nullptr;
    const arch::ControlPoint* end = wall ? wall->getControlPoint(1) : nullptr;
    if (!start || !end)
        return false;
    const math::Vector2<float> a = start->planPosition();
    const math::Vector2<float> b = end->planPosition();
    // The length is measured in the plan, between the wall's two ends. It must exceed the spacing:
    // a wall of exactly kMinimumControlPointSpacing does not get another point.
    return std::hypot(b.x - a.x, b.y - a.y) > kMinimumControlPointSpacing;
}

// Walls and rooms follow the same rule, that there must be something visible to thicken: a wall
// must be visible itself, a room needs at least one visible wall. The view does not matter.
bool ContextualMenuInterface::isChangingWallThicknessAvailableBinding() const
{
    if (hasSelection() == 0)
        return false;
    const int type = commonElementType();
    const ElementEntity* first = firstSelectedEntity();
    if (type == arch::eElementTypeWall)
    {
        const WallEntity* entity = first->asWallEntity();
        const arch::Wall* wall = entity ? entity->wall() : nullptr;
        return wall && wall->isVisible();
    }
    if (type == arch::eElementTypeRoom)
    {
        const RoomEntity* entity = first->asRoomEntity();
        return entity && hasVisibleWall(*entity);
    }
    return false;
}

// A wall needs the 3D view and must be visible. A room is refused in the plan view and otherwise
// needs a visible ceiling or a visible wall, so a room with all its walls hidden can still be
// raised by its ceiling.
bool ContextualMenuInterface::isWallHeightAvailableBinding() const
{
    if (hasSelection() == 0)
        return false;
    const int type = commonElementType();
    const ElementEntity* first = firstSelectedEntity();
    if (type == arch::eElementTypeWall)
    {
        // A wall of a room is offered too: the entry edits its room.
        const WallEntity* entity = first->asWallEntity();
        const arch::Wall* wall = entity ? entity->wall() : nullptr;
        return wall && wall->isVisible() && currentEditionMode() == eEditionModeState3D;
    }
    if (type == arch::eElementTypeRoom)
    {
        if (currentEditionMode() == eEditionModeState2D)
            return false;
        const RoomEntity* entity = first->asRoomEntity();
        const arch::Room* room = entity ? entity->room() : nullptr;
        return room && (room->isCeilingVisible() || hasVisibleWall(*entity));
    }
    return false;
}

bool ContextualMenuInterface::isCeilingVisibleAvailableBinding() const
{
    return selectionIsAll(arch::eElementTypeRoom);
}

bool ContextualMenuInterface::isChangingCommentTextAvailableBinding() const
{
    return selectionIsAll(arch::eElementTypeComment);
}

bool ContextualMenuInterface::isChangingCommentColorAvailableBinding() const
{
    return selectionIsAll(arch::eElementTypeComment);
}

bool ContextualMenuInterface::isOpacityAvailableBinding() const
{
    return selectionIsAll(arch::eElementTypePlan);
}

// Switch states --------------------------------------------------------------

bool ContextualMenuInterface::isMirroredBinding() const
{
    const ElementEntity* first = firstSelectedEntity();
    const ObjectEntity* entity = first ? first->asObjectEntity() : nullptr;
    const arch::Object* object = entity ? entity->getObject() : nullptr;
    // The mirrored state is read from the sign of the x scale and not stored apart; a scale of
    // zero counts as not mirrored.
    return object && object->transform().scale.x < 0.0f;
}

// Asks the first selected entity without a test for a common type; isVisibleAvailableBinding is
// what restricts the switch to a selection of walls.
bool ContextualMenuInterface::isVisible2Binding() const
{
    const ElementEntity* first = firstSelectedEntity();
    const WallEntity* entity = first ? first->asWallEntity() : nullptr;
    const arch::Wall* wall = entity ? entity->wall() : nullptr;
    return wall && wall->isVisible();
}

bool ContextualMenuInterface::isCeilingVisible2Binding() const
{
    // Unlike the wall switch above, this one is off for a mixed selection, even when a room with a
    // visible ceiling comes first.
    if (hasSelection() == 0 || commonElementType() != arch::eElementTypeRoom)
        return false;
    const RoomEntity* entity = firstSelectedEntity()->asRoomEntity();
    return entity && entity->isCeilingVisible.get();
}

// Editor values --------------------------------------------------------------

float ContextualMenuInterface::wallThicknessBinding() const
{
    // The first entity decides, also in a mixed selection. Zero stands for no value: nothing
    // selected, neither wall nor room, or an entity that has lost its element.
    const ElementEntity* first = firstSelectedEntity();
    if (!first)
        return 0.0f;
    if (const WallEntity* entity = first->asWallEntity())
    {
        const arch::Wall* wall = entity->wall();
        return wall ? wall->getThickness() : 0.0f;
    }
    if (const RoomEntity* entity = first->asRoomEntity())
    {
        const arch::Room* room = entity->room();
        return room ? room->getThickness() : 0.0f;
    }
    return 0.0f;
}

// The rooms whose height an edit of this entity concerns: the room itself, or for a wall each room
// that touches one of its stacked chunks, named once and in the order found. An empty list is what
// the callers below take as a free wall. The pointers are not owned.
std::vector<arch::Room*> ContextualMenuInterface::heightRooms(const ElementEntity& entity)
{
    std::vector<arch::Room*> rooms;
    if (const RoomEntity* roomEntity = entity.asRoomEntity())
    {
        if (arch::Room* room = roomEntity->room())
            rooms.push_back(room);
        return rooms;
    }
    const WallEntity* wallEntity = entity.asWallEntity();
    const arch::Wall* wall = wallEntity ? wallEntity->wall() : nullptr;
    if (!wall)
        return rooms;
    // The selected chunk may be a slab under the room's floor, which bounds
    // no room itself: the whole stack is asked.
    for (const arch::Wall* chunk : wall->getAllWallChunks())
        for (arch::Room* room : chunk->getRooms())
            if (std::find(rooms.begin(), rooms.end(), room) == rooms.end())
                rooms.push_back(room);
    return rooms;
}

// A room's height comes first, also when a wall of that room is selected, so wall and room show
// the same number. A free wall shows the sum of its stack: chunks of 0.3 and 2.5 give 2.8.
float ContextualMenuInterface::wallHeightBinding() const
{
    const ElementEntity* first = firstSelectedEntity();
    if (!first)
        return 0.0f;
    const std::vector<arch::Room*> rooms = heightRooms(*first);
    if (!rooms.empty())
        return rooms.front()->getHeight();
    const WallEntity* entity = first->asWallEntity();
    const arch::Wall* wall = entity ? entity->wall() : nullptr;
    float height = 0.0f;
    if (wall)
        for (const arch::Wall* chunk : wall->getAllWallChunks())
            height += chunk->getHeight();
    return height;
}

// A free wall is held by the smaller of its own maximum and the menu's bound; with no wall at hand
// the menu's bound stands alone.
float ContextualMenuInterface::maximumWallHeightBinding() const
{
    // A room's height moves the levels above it out of the way: only the
    // menu's bound limits it.
    const ElementEntity* first = firstSelectedEntity();
    if (!first || !heightRooms(*first).empty())
        return kMaximumWallHeight;
    const WallEntity* entity = first->asWallEntity();
    const arch::Wall* wall = entity ? entity->wall() : nullptr;
    return wall ? std::min(wall->getMaxHeight(), kMaximumWallHeight) : kMaximumWallHeight;
}

float ContextualMenuInterface::wallTopAltitudeBinding() const
{
    const ElementEntity* first = firstSelectedEntity();
    // The altitude exists just while the height is being modified; at other times kNoWallTop keeps
    // it out of comparisons.
    if (!first || !mIsModifyingWallHeight.get())
        return kNoWallTop;
    const std::vector<arch::Room*> rooms = heightRooms(*first);
    if (!rooms.empty())
    {
        const arch::Room* room = rooms.front();
        const arch::NodeList* contour = room->contour();
        // A room without a contour is taken to stand at altitude 0.
        const float floor = contour ? contour->altitude() : 0.0f;
        // The slab on top belongs to the room's top: a floor at 0, a height of 2.5 and a slab of
        // 0.3 give 2.8, not 2.5.
        return floor + room->getHeight() + room->topSlabThickness();
    }
    if (const WallEntity* entity = first->asWallEntity())
        if (const arch::Wall* wall = entity->wall())
            return wall->getAltitude() + wall->getHeight();
    // Reached by a selection that is neither a room nor a wall, and by a wall entity without its
    // wall.
    return kNoWallTop;
}

// The altitude of the highest storey not above the dragged wall top. With storeys at 0, 2.8 and
// 5.6 a top of 3.0 gives 2.8, and a top of exactly 2.8 gives 2.8 as well. A top below the first
// storey gives 0.
float ContextualMenuInterface::wallTopSnappedAltitudeBinding() const
{
    const float top = wallTopAltitude();
    // The exact comparison is sound because kNoWallTop is handed on unchanged and never calculated
    // with.
    if (top == kNoWallTop)
        return kNoWallTop;
    const Application* application = Application::instance();
    const IArchitectureSiteManager* sites = application ? application->architectureSiteManager() : nullptr;
    const ArchitectureSite* site = sites ? sites->architectureSite() : nullptr;
    const arch::Architecture* architecture = site ? site->architecture() : nullptr;
    if (!architecture)
        return 0.0f;
    float snapped = 0.0f;
    for (const arch::Architecture::StoreyDesc* desc : architecture->storeyDescs())
    {
        // Leaving at the first storey above the top relies on the descriptions being in ascending
        // order of altitude; in any other order a matching storey further on would be missed.
        if (desc->mAltitude > top)
            break;
        snapped = desc->mAltitude;
    }
    return snapped;
}

float ContextualMenuInterface::objectAltitudeBinding() const
{
    const ElementEntity* first = firstSelectedEntity();
    const ObjectEntity* entity = first ? first->asObjectEntity() : nullptr;
    const arch::Object* object = entity ? entity->getObject() : nullptr;
    if (!object)
        return 0.0f;
    // Shown relative to the lowest altitude the object may take, not to the ground: a bottom at
    // 1.2 with a range that starts at 0.2 reads as 1.0.
    return object->getWorldBottom() - object->getAllowedAltitudeRange().first;
}

float ContextualMenuInterface::maximumObjectAltitudeBinding() const
{
    const ElementEntity* first = firstSelectedEntity();
    const ObjectEntity* entity = first ? first->asObjectEntity() : nullptr;
    const arch::Object* object = entity ? entity->getObject() : nullptr;
    if (!object)
        return kMaximumObjectAltitudeWithoutObject;
    const std::pair<float, float> range = object->getAllowedAltitudeRange();
    // A range whose two ends are equal leaves no room to move and is replaced by an assumed height
    // above its lower end.
    const float high = range.second == range.first ? range.first + kAssumedAltitudeRange : range.second;
    // The object's own height is taken off so that its top stays within the range: a range of 0 to
    // 2.5 and an object 1.0 high leave 1.5. An object taller than the range gives 0 instead of a
    // negative maximum.
    return std::max(0.0f, (high - range.first) - object->getWorldHeight());
}

std::string ContextualMenuInterface::nameBinding() const
{
    const ElementEntity* first = firstSelectedEntity();
    const RoomEntity* entity = first ? first->asRoomEntity() : nullptr;
    // Without a room in first place the name is empty, the same answer an unnamed room would give.
    return entity ? entity->roomName() : std::string();
}

std::string ContextualMenuInterface::commentTextBinding() const
{
    const ElementEntity* first = firstSelectedEntity();
    const CommentEntity* entity = first ? first->asCommentEntity() : nullptr;
    const arch::Comment* comment = entity ? entity->comment() : nullptr;
    return comment ? comment->getText() : std::string();
}

math::Vector4<float> ContextualMenuInterface::commentColorBinding() const
{
    const ElementEntity* first = firstSelectedEntity();
    const CommentEntity* entity = first ? first->asCommentEntity() : nullptr;
    const arch::Comment* comment = entity ? entity->comment() : nullptr;
    // Opaque white stands in when the first entity is no comment or has lost it.
    return comment ? comment->getColor() : math::Vector4<float>(1.0f, 1.0f, 1.0f, 1.0f);
}

// Projects the world position of the comment's scene node to the screen. Without a node or an
// application the result is (0, 0), which is also a possible screen position, so it does not by
// itself tell that there is no comment.
math::Vector2<float> ContextualMenuInterface::commentScreenPositionBinding() const
{
    const ElementEntity* first = firstSelectedEntity();
    const CommentEntity* entity = first ? first->asCommentEntity() : nullptr;
    engine3D::SceneNode* node = entity ? entity->sceneNode.get() : nullptr;
    const Application* application = Application::instance();
    if (!node || !application)
        return math::Vector2<float>(0.0f, 0.0f);
    return application->projectToScreen(node->worldTransform.get().position);
}

// Gathers the control points of all selected walls and rooms, not just of the first, then projects
// them. Other kinds of elements add nothing and null points are dropped, so the result may be
// shorter than the list gathered.
std::vector<math::Vector2<float>> ContextualMenuInterface::gripScreenPointsBinding() const
{
    std::vector<math::Vector2<float>> points;
    const Application* application = Application::instance();
    if (!application)
        return points;
    std::vector<arch::ControlPoint*> controlPoints;
    for (const ElementEntity* entity : selectedElementEntities())
    {
        const WallEntity* wallEntity = entity ? entity->asWallEntity() : nullptr;
        const RoomEntity* roomEntity = entity ? entity->asRoomEntity() : nullptr;
        // An entity is asked as a wall first; the room branch is taken when that yields no wall.
        if (const arch::Wall* wall = wallEntity ? wallEntity->wall() : nullptr)
            wall->getControlPoints(controlPoints);
        else if (const arch::Room* room = roomEntity ? roomEntity->room() : nullptr)
            room->getControlPoints(controlPoints);
    }
    for (const arch::ControlPoint* point : controlPoints)
        if (point)
            points.push_back(application->projectToScreen(point->position()));
    return points;
}

float ContextualMenuInterface::opacityBinding() const
{
    const ElementEntity* first = firstSelectedEntity();
    const PlanEntity* entity = first ? first->asPlanEntity() : nullptr;
    // The two fallbacks differ: no plan entity in first place gives 0, a plan entity without its
    // plan gives 1, fully opaque.
    if (!entity)
        return 0.0f;
    const arch::Plan* plan = entity->plan();
    return plan ? plan->opacity() : 1.0f;
}

// Change slots ---------------------------------------------------------------

void ContextualMenuInterface::onSelectionDebugTextChanged()
{
    // Like the slots that follow, this passes no value along: notify hands each listener the menu,
    // and the listener reads the new state from it.
    notify(&ContextualMenuInterfaceListener::selectionDebugTextChanged);
}

void ContextualMenuInterface::onIsScalingAvailableChanged()
{
    notify(&ContextualMenuInterfaceListener::isScalingAvailableChanged);
}

void ContextualMenuInterface::onIsWallDimensionAvailableChanged()
{
    notify(&ContextualMenuInterfaceListener::isWallDimensionAvailableChanged);
}

void ContextualMenuInterface::onIsMirroringAvailableChanged()
{
    notify(&ContextualMenuInterfaceListener::isMirroringAvailableChanged);
}

void ContextualMenuInterface::onIsMirroredChanged()
{
    notify(&ContextualMenuInterfaceListener::isMirroredChanged);
}

void ContextualMenuInterface::onIsVisibleAvailableChanged()
{
    notify(&ContextualMenuInterfaceListener::isVisibleAvailableChanged);
}

void ContextualMenuInterface::isVisible2Changed()
{
    // The listener's method goes without the 2 of the slot's name; the same holds for the ceiling
    // slot further down.
    notify(&ContextualMenuInterfaceListener::isVisibleChanged);
}

void ContextualMenuInterface::onIsChangingWallThicknessAvailableChanged()
{
    notify(&ContextualMenuInterfaceListener::isChangingWallThicknessAvailableChanged);
}

void ContextualMenuInterface::onWallThicknessChanged()
{
    notify(&ContextualMenuInterfaceListener::wallThicknessChanged);
}

void ContextualMenuInterface::onIsWallHeightAvailableChanged()
{
    // Reported under the listener's isChangingWallHeightAvailable name, although the property here
    // is mIsWallHeightAvailable; a search for one name does not find the other.
    notify(&ContextualMenuInterfaceListener::isChangingWallHeightAvailableChanged);
}

void ContextualMenuInterface::onWallHeightChanged()
{
    notify(&ContextualMenuInterfaceListener::wallHeightChanged);
}

void ContextualMenuInterface::onMaximumWallHeightChanged()
{
    notify(&ContextualMenuInterfaceListener::maximumWallHeightChanged);
}

void ContextualMenuInterface::onIsChangingObjectAltitudeAvailableChanged()
{
    notify(&ContextualMenuInterfaceListener::isChangingObjectAltitudeAvailableChanged);
}

void ContextualMenuInterface::onObjectAltitudeChanged()
{
    notify(&ContextualMenuInterfaceListener::objectAltitudeChanged);
}

void ContextualMenuInterface::onMaximumObjectAltitudeChanged()
{
    notify(&ContextualMenuInterfaceListener::maximumObjectAltitudeChanged);
}

void ContextualMenuInterface::onIsResetDimensionsAvailableChanged()
{
    notify(&ContextualMenuInterfaceListener::isResetDimensionsAvailableChanged);
}

void ContextualMenuInterface::onIsResetMaterialsAvailableChanged()
{
    notify(&ContextualMenuInterfaceListener::isResetMaterialsAvailableChanged);
}

void ContextualMenuInterface::onIsRenameAvailableChanged()
{
    notify(&ContextualMenuInterfaceListener::isRenameAvailableChanged);
}

void ContextualMenuInterface::onNameChanged()
{
    notify(&ContextualMenuInterfaceListener::nameChanged);
}

void ContextualMenuInterface::onIsChangingCommentTextAvailableChanged()
{
    notify(&ContextualMenuInterfaceListener::isChangingCommentTextAvailableChanged);
}

void ContextualMenuInterface::onCommentTextChanged()
{
    notify(&ContextualMenuInterfaceListener::commentTextChanged);
}

void ContextualMenuInterface::onCommentScreenPositionChanged()
{
    notify(&ContextualMenuInterfaceListener::commentScreenPositionChanged);
}

void ContextualMenuInterface::onGripScreenPointsChanged()
{
    notify(&ContextualMenuInterfaceListener::gripScreenPointsChanged);
}

void ContextualMenuInterface::onIsChangingCommentColorAvailableChanged()
{
    notify(&ContextualMenuInterfaceListener::isChangingCommentColorAvailableChanged);
}

void ContextualMenuInterface::onCommentColorChanged()
{
    notify(&ContextualMenuInterfaceListener::commentColorChanged);
}

void ContextualMenuInterface::onIsCeilingVisibleAvailableChanged()
{
    notify(&ContextualMenuInterfaceListener::isCeilingVisibleAvailableChanged);
}

void ContextualMenuInterface::isCeilingVisible2Changed()
{
    notify(&ContextualMenuInterfaceListener::isCeilingVisibleChanged);
}

void ContextualMenuInterface::onIsAddControlPointAvailableChanged()
{
    notify(&ContextualMenuInterfaceListener::isAddControlPointAvailableChanged);
}

void ContextualMenuInterface::onIsAddControlPointEnabledChanged()
{
    notify(&ContextualMenuInterfaceListener::isAddControlPointEnabledChanged);
}

void ContextualMenuInterface::onIsOpacityAvailableChanged()
{
    // Here too the listener's name differs from the property's: mIsOpacityAvailable is reported as
    // isChangingOpacityAvailable.
    notify(&ContextualMenuInterfaceListener::isChangingOpacityAvailableChanged);
}

void ContextualMenuInterface::onOpacityChanged()
{
    notify(&ContextualMenuInterfaceListener::opacityChanged);
}

void ContextualMenuInterface::onIsCopyObjectAvailableChanged()
{
    notify(&ContextualMenuInterfaceListener::isCopyObjectAvailableChanged);
}

// Selection changes and the frame --------------------------------------------

void ContextualMenuInterface::onSelectionsChanged()
{
    // The reset comes first, because announceSelection compares the scaling state and calls
    // listeners, who should not meet an edit of the previous selection.
    resetAllModifications();
    announceSelection();
}

// Compares without regard to order: equal sizes and each entity found in the old list. That is
// enough as long as neither list names an entity twice. Just the pointers are compared, so
// entities that no longer exist do no harm in the old list.
bool ContextualMenuInterface::isPreviousSelection(const std::vector<ElementEntity*>& selected) const
{
    return selected.size() == mPreviousSelection.size() &&
           std::all_of(selected.begin(), selected.end(), [this](const ElementEntity* entity) {
               return std::find(mPreviousSelection.begin(), mPreviousSelection.end(), entity) !=
                      mPreviousSelection.end();
           });
}

void ContextualMenuInterface::announceSelection()
{
    // A copy, not the reference: the listeners called below may change the selection while this
    // method still needs the list.
    const std::vector<ElementEntity*> selected = selectedElementEntities();
    if (!isPreviousSelection(selected))
    {
        notify(&ContextualMenuInterfaceListener::hasSelectionChanged);
        // Stored after the listeners were told, so during hasSelectionChanged the menu still holds
        // the list from before.
        mPreviousSelection = selected;
    }

    const Application* application = Application::instance();
    const DeveloperModule* developer = application ? application->developerModule() : nullptr;
    // Told even when the selected entities are the same as before, but in developer mode alone,
    // since no one else sees the text.
    if (developer && developer->isDeveloperModeActive())
        notify(&ContextualMenuInterfaceListener::selectionDebugTextChanged);

    // With nothing selected the properties are not marked dirty here; hasSelectionChanged is what
    // tells the listeners that the selection is gone.
    if (selected.empty())
        return;
    mIsScalingAvailable.setDirty();
    const bool scaling = computeIsScaling();
    // The scaling state is a plain value rather than a dirty property, so the comparison that
    // keeps unchanged states quiet is done by hand.
    if (scaling != mIsScaling)
    {
        mIsScaling = scaling;
        notify(&ContextualMenuInterfaceListener::isScalingChanged);
    }
    mIsWallDimensionAvailable.setDirty();
    mIsMirroringAvailable.setDirty();
    mIsMirrored.setDirty();
    mIsVisibleAvailable.setDirty();
    mIsVisible2.setDirty();
    mIsVisible2.get();
    // The type is spelled out because the properties have different types and a bare braced list
    // could not be deduced. A property left out of this method would not be renewed by a change of
    // selection.
    for (utilities::PropertyDirty* property : std::initializer_list<utilities::PropertyDirty*>{
             &mIsChangingWallThicknessAvailable, &mWallThickness, &mIsWallHeightAvailable, &mWallHeight,
             &mMaximumWallHeight, &mIsChangingObjectAltitudeAvailable, &mObjectAltitude, &mMaximumObjectAltitude,
             &mIsResetDimensionsAvailable, &mIsResetMaterialsAvailable, &mIsRenameAvailable, &mName,
             &mIsChangingCommentTextAvailable, &mCommentText, &mCommentScreenPosition, &mGripScreenPoints,
             &mIsChangingCommentColorAvailable, &mCommentColor, &mIsCeilingVisibleAvailable, &mIsCeilingVisible2,
             &mIsAddControlPointAvailable, &mIsAddControlPointEnabled, &mIsOpacityAvailable, &mOpacity,
             &mIsCopyObjectAvailable})
        property->setDirty();
}

void ContextualMenuInterface::update()
{
    utilities::ProfileScope scope("ContextualMenuInterface::update");
    // Must run before the count below, so that a selection changed since the last frame is already
    // taken in when the entities are compared.
    mSelections.update();
    // The same ids can come to name more or fewer entities: a wall just drawn
    // is selected before its entity shows, and the selected entities then
    // grow with no change of the ids. hasSelection counts the entities, so a
    // new count is told; without it the panel stayed hidden under a selected
    // wall. (Entities replaced one for one, as an edit rebuilds them, are not
    // told: the panel's fields would lose the keyboard.)
    if (selectedElementEntities().size() != mPreviousSelection.size())
        announceSelection();
    // The same properties that announceSelection marks dirty, with the debug text in addition. A
    // new property belongs in both places: marked dirty there, brought up to date here.
    for (utilities::PropertyDirty* property : std::initializer_list<utilities::PropertyDirty*>{
             &mSelectionDebugText, &mIsScalingAvailable, &mIsWallDimensionAvailable, &mIsMirroringAvailable,
             &mIsMirrored, &mIsVisibleAvailable, &mIsVisible2, &mIsChangingWallThicknessAvailable, &mWallThickness,
             &mIsWallHeightAvailable, &mWallHeight, &mMaximumWallHeight, &mIsResetDimensionsAvailable,
             &mIsResetMaterialsAvailable, &mIsRenameAvailable, &mName, &mIsChangingCommentTextAvailable,
             &mCommentText, &mCommentScreenPosition, &mGripScreenPoints, &mIsChangingCommentColorAvailable,
             &mCommentColor, &mIsCeilingVisibleAvailable, &mIsCeilingVisible2, &mIsAddControlPointAvailable,
             &mIsAddControlPointEnabled, &mIsChangingObjectAltitudeAvailable, &mObjectAltitude,
             &mMaximumObjectAltitude, &mIsOpacityAvailable, &mOpacity, &mIsCopyObjectAvailable})
        property->update();
}

// The copy buffer ------------------------------------------------------------

std::string ContextualMenuInterface::getCopyObjectTypeName() const
{
    // The first copied object names the whole buffer; an empty name means that nothing has been
    // copied.
    return mCopiedObjects.empty() ? std::string() : mCopiedObjects.front().typeName;
}

std::string ContextualMenuInterface::getCopyOpeningTypeName() const
{
    // Objects and openings share one buffer, so this answers for whatever was copied last,
    // whichever kind it is.
    return getCopyObjectTypeName();
}

std::vector<arch::ObjectSnapshot> ContextualMenuInterface::getCopiedObjects() const
{
    // Returned by value: the caller's list stays as it is when something else is copied later.
    return mCopiedObjects;
}

std::vector<std::map<std::string, std::string>> ContextualMenuInterface::getCopiedMaterialNames() const
{
    // Kept in a list apart from the objects; getCopyObject pairs the first entry here with the
    // first object, so both lists have to keep the same order.
    return mCopiedMaterialNames;
}

void ContextualMenuInterface::getCopyObject(arch::ObjectSnapshot& snapshot,
                                            std::map<std::string, std::string>& materialNames) const
{
    // The snapshot is overwritten in either case, with a default one when the buffer is empty, so
    // nothing of the caller's earlier content remains.
    snapshot = mCopiedObjects.empty() ? arch::ObjectSnapshot() : mCopiedObjects.front();
    // Unlike the snapshot, the map is left untouched when there are no copied names; a caller that
    // needs to tell the difference passes in an empty one.
    if (!mCopiedMaterialNames.empty())
        materialNames = mCopiedMaterialNames.front();
}

void ContextualMenuInterface::getCopyOpening(arch::ObjectSnapshot& snapshot,
                                             std::map<std::string, std::string>& materialNames) const
{
    getCopyObject(snapshot, materialNames);
}
} // namespace core
