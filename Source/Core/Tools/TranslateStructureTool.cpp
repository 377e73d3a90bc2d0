/*
 * Wraps the translation of control points and node lists in one undoable step. begin opens a
 * command group and a validity frame and notes which objects are already invalid; end keeps the
 * step when nothing became invalid, after trying to make rooms from the moved points, and finish
 * abandons it. A non-null mCommandGroup marks a drag under way, so end and finish do nothing
 * without one. Moved elements are held by id and looked up in the storey again at each use.
 */
#include "Core/Tools/TranslateStructureTool.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchor.h"
#include "Architecture/NodeAnchorSide.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Architecture/Structure.h"
#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/Application/IArchitectureSiteManager.h"
#include "Core/Application/ISelectionTool.h"
#include "Core/AutoRoomCreation/AutoRoomCreation.h"
#include "Core/Camera/CameraManager.h"
#include "Core/CommandGroupController.h"
#include "Core/Entities/Entity.h"
#include "Core/Entities/RoomEntity.h"
#include "Core/Scene/SceneManager.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Tools/MergeSolver.h"
#include "Core/Tools/TracerGesture.h"
#include "Engine3D/Camera.h"
#include "Math/Constants.h"
#include "Utilities/Log.h"
#include "Utilities/VectorSearch.h"

#include <algorithm>
#include <set>

namespace core
{
TranslateStructureTool::TranslateStructureTool(ISelectionTool* owner,
                                               const std::vector<arch::ControlPoint*>& controlPoints,
                                               const std::vector<arch::Structure*>& structures)
    : mOwner(owner), mMergeSolver(std::make_unique<MergeSolver>())
{
    // Ids are kept instead of pointers, so an element that has left the storey is skipped at
    // lookup.
    for (const arch::ControlPoint* controlPoint : controlPoints)
        if (controlPoint)
            mControlPointIds.push_back(controlPoint->getId());
    std::vector<arch::NodeList*> lists;
    for (const arch::Structure* structure : structures)
    {
        if (!structure)
            continue;
        lists.clear();
        structure->getNodeLists(lists);
        // A list shared by two structures is recorded once, so it is not handled twice.
        for (const arch::NodeList* list : lists)
            if (list && !utilities::contains(mNodeListIds, list->getId()))
                mNodeListIds.push_back(list->getId());
    }
}

TranslateStructureTool::~TranslateStructureTool() = default;

arch::Storey* TranslateStructureTool::storey() const
{
    // The storey found by begin wins, so a drag keeps working on the one whose validity frame it
    // opened.
    if (mStorey)
        return mStorey;
    ArchitectureSite* site = TracerGesture::currentSite();
    StoreyNode* node = site ? site->currentStoreyNode() : nullptr;
    return node ? node->storey() : nullptr;
}

std::vector<arch::NodeList*> TranslateStructureTool::movedNodeLists() const
{
    std::vector<arch::NodeList*> lists;
    if (arch::Storey* current = storey())
        for (arch::Id id : mNodeListIds)
            if (arch::NodeList* list = current->nodeList(id))
                lists.push_back(list);
    return lists;
}

bool TranslateStructureTool::begin(const math::Vector3<float>& point, const math::Vector2<int32_t>& /*position*/)
{
    Application* application = Application::instance();
    // end and finish leave mStorey set. Without this reset storey() would return the previous
    // drag's storey instead of the current one.
    mStorey = nullptr;
    mStorey = storey();
    if (application)
        mCommandGroup = application->beginCommandGroup("TranslateStructureTool::begin", true);
    mStartPoint = point;
    mInvalidObjectsAtBegin.clear();
    if (mStorey)
    {
        mStorey->beginValidityFrame();
        // Remembered so that end leaves the mark on objects that were invalid before the drag.
        for (const arch::Object* object : mStorey->objects())
            if (!object->isValid())
                mInvalidObjectsAtBegin.push_back(object->getId());
    }
    // Starting from the grabbed point keeps the offset from going negative. Grabbing at z 2.4 with
    // lists at 0 and 1 gives an offset of 2.4; grabbing at 0.5 with one list at 1 gives 0.
    float lowest = point.z;
    for (const arch::NodeList* list : movedNodeLists())
        lowest = std::min(lowest, list->altitude());
    mGrabOffset = math::Vector3<float>(0.0f, 0.0f, point.z - lowest);
    mTranslation = math::Vector3<float>(0.0f, 0.0f, 0.0f);
    mMergeSolver->open();
    return true;
}

bool TranslateStructureTool::end(const math::Vector3<float>& /*point*/)
{
    // Without a drag under way there is nothing to keep, and the group open
    // now belongs to somebody else.
    if (!mCommandGroup)
        return false;
    arch::Storey* current = mStorey;
    // Read before the merge solver closes and the loop below rewrites the marks, so that the
    // outcome of the drag itself is not lost.
    const bool hadNewInvalid = current && current->hasNewInvalidElements();
    mMergeSolver->close();
    if (current)
        for (arch::Object* object : current->objects())
            if (!utilities::contains(mInvalidObjectsAtBegin, object->getId()))
                object->setValid(true);

    // Room creation runs inside the still open command group, so it is kept or cancelled together
    // with the move.
    createRoomIfClosed();

    // Both readings must be clear: the one taken before the marks were reset and a new one that
    // follows room creation.
    const bool kept = !hadNewInvalid && !(current && current->hasNewInvalidElements());
    // The group closes while the validity frame is still open, and mCommandGroup is cleared last
    // because closeOwnGroup compares against it. finish keeps the same order.
    closeOwnGroup(kept);
    if (current)
        current->endValidityFrame();
    mCommandGroup = nullptr;
    return kept;
}

void TranslateStructureTool::closeOwnGroup(bool keep)
{
    Application* application = Application::instance();
    if (!application)
        return;
    if (application->commandGroupController().currentCommandGroup() != mCommandGroup)
    {
        // A group opened inside ours and left open belongs to another
        // operation; closing through it would end or undo the wrong one.
        utilities::log(eLogLevelWarning, __FILE__, __LINE__,
                       "TranslateStructureTool: its command group is not the innermost one; left open");
        return;
    }
    if (keep)
        application->endCommandGroup();
    else
        application->cancelCommandGroup();
}

void TranslateStructureTool::finish()
{
    // Only the group this tool opened is abandoned: before begin and after
    // end the open group is the selection tool's or another tool's.
    if (!mCommandGroup)
        return;
    mMergeSolver->close();
    closeOwnGroup(false);
    if (mStorey)
        mStorey->endValidityFrame();
    mCommandGroup = nullptr;
}

void TranslateStructureTool::createRoomIfClosed()
{
    const std::vector<arch::NodeList*> lists = movedNodeLists();
    // One moved list that already belongs to a room is enough to skip creation. Whether the points
    // enclose anything is not tested here; they are simply handed to AutoRoomCreation.
    bool roomless = true;
    for (const arch::NodeList* list : lists)
        if (list->room())
            roomless = false;
    if (!roomless)
        return;
    bool allInvisible = true;
    bool forTerrain = true;
    // The order matters for forTerrain: the next anchor's left side comes last, so on the last
    // node of the last list it decides when present.
    static const std::pair<arch::ENodeAnchor, arch::ENodeAnchorSide> kSides[] = {
        {arch::eNodeAnchorPrev, arch::eNodeAnchorSideRight},
        {arch::eNodeAnchorNext, arch::eNodeAnchorSideRight},
        {arch::eNodeAnchorPrev, arch::eNodeAnchorSideLeft},
        {arch::eNodeAnchorNext, arch::eNodeAnchorSideLeft},
    };
    std::vector<arch::Node*> nodes;
    for (const arch::NodeList* list : lists)
    {
        nodes.clear();
        list->nodes(nodes);
        for (const arch::Node* node : nodes)
            for (const auto& key : kSides)
            {
                const arch::NodeAnchor* anchor = node->anchor(key.first);
                const arch::NodeAnchorSide* side = node->anchorSide(key.first, key.second);
                if (!anchor || !side)
                    continue;
                // A visible side counts only on a linked anchor; one such side makes the final
                // argument true. With no sides examined, that argument is false and forTerrain
                // stays true.
                if (anchor->linkedAnchor() && side->isVisible())
                    allInvisible = false;
                // The last side examined decides.
                forTerrain = side->isForTerrain();
            }
    }
    AutoRoomCreation::createRoomsFromControlPoints(mControlPointIds, true, std::string(), std::string(), forTerrain,
                                                   !allInvisible);
}

bool TranslateStructureTool::isWhole3DMove() const
{
    Application* application = Application::instance();
    if (!application || application->getEditionModeState() == eEditionModeState2D)
        return false;
    const Entity* pressed = mOwner ? mOwner->pressedEntity() : nullptr;
    if (!pressed)
        return false;
    // kind() is a set of bits, so each grip is tested with a mask. A move grip settles the answer;
    // a translate grip also needs the comparison below.
    if (pressed->kind() & Entity::eKindMoveGrip)
        return true;
    if (!(pressed->kind() & Entity::eKindTranslateGrip))
        return false;
    arch::Storey* current = storey();
    if (!current)
        return false;
    // Sets make order and repeats irrelevant: two nodes sharing a control point count once.
    std::set<const arch::ControlPoint*> moved;
    for (arch::Id id : mControlPointIds)
        if (const arch::ControlPoint* controlPoint = current->controlPoint(id))
            moved.insert(controlPoint);
    std::set<const arch::ControlPoint*> ofLists;
    std::vector<arch::Node*> nodes;
    for (const arch::NodeList* list : movedNodeLists())
    {
        nodes.clear();
        list->nodes(nodes);
        for (const arch::Node* node : nodes)
            if (node->controlPoint())
                ofLists.insert(node->controlPoint());
    }
    // The sets must match both ways. For lists over points A, B and C, moving all three gives
    // true; moving A and B alone, or A, B, C and an outside point D, gives false.
    return moved == ofLists;
}
} // namespace core
