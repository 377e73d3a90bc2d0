#include "FakeAutoRoomContext.h"
#include "ModelSession.h"
#include "OpeningChecks.h"
#include "PlatformTestSupport.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchorSide.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/Storey.h"
#include "Core/AutoRoomCreation/AutoRoomCreation.h"
#include "Core/Tools/MergeSolverService.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using V2 = math::Vector2<float>;

// A project edited at random as the drawing tools edit it: walls drawn
// between points of a 4 m grid, sharing the control points they start or end
// on; doors and windows placed or dropped along a wall, turned along it (one
// the tool would not keep, its placement not valid, is not kept);
// control points moved; rooms made automatically from a list's control
// points, with the merge solver; edits undone and redone. Every edit is one
// undo step.
class RoomCreationEditor
{
public:
    explicit RoomCreationEditor(uint32_t seed) : mRandom(seed)
    {
        mSession.create();
        mSession.architecture.setMergeService(&mSolver);
        mContext.storey = &storey();
    }
    ~RoomCreationEditor() { mSession.architecture.setMergeService(nullptr); }
    RoomCreationEditor(const RoomCreationEditor&) = delete;
    RoomCreationEditor& operator=(const RoomCreationEditor&) = delete;

    arch_test::ModelSession& session() { return mSession; }
    arch::Storey& storey() { return mSession.storey(); }

    // Makes one edit and answers what it did; `roomMade` tells whether it
    // was a room creation, whose undo the caller checks.
    std::string step(bool& roomMade)
    {
        roomMade = false;
        switch (pick(9))
        {
        case 0:
        case 1:
            return drawWalls();
        case 2:
        case 3:
            return addOpening();
        case 4:
        case 5:
            roomMade = true;
            return makeRoom();
        case 6:
            return moveControlPoint();
        case 7:
            if (!mSession.history.canUndo())
                return "nothing to undo";
            mSession.undo();
            return "undo";
        default:
            if (!mSession.history.canRedo())
                return "nothing to redo";
            mSession.redo();
            return "redo";
        }
    }

    // A list through the points, each node on the control point already
    // there, if any.
    std::string drawWalls(const std::vector<V2>& points)
    {
        std::string done = "walls";
        mSession.inGroup([&]() {
            arch::NodeList* list = storey().createNodeList();
            for (const V2& p : points)
            {
                list->appendNode(arch_test::drawNode(storey(), p, controlPointAt(p)));
                done += " " + text(p);
            }
        });
        return done;
    }

    // A room, or a terrain, made from the control points at the points
    // (the first one at each), strict or not.
    std::string makeRoom(const std::vector<V2>& at, bool strict, bool terrain)
    {
        std::vector<arch::ControlPoint*> points;
        for (const V2& p : at)
            points.push_back(storey().controlPoint(controlPointAt(p)));
        return makeRoom(points, strict, terrain);
    }

    // The first control point at `from` moved to `to`, merged with nothing.
    std::string moveControlPoint(const V2& from, const V2& to)
    {
        arch::ControlPoint* moved = storey().controlPoint(controlPointAt(from));
        if (!moved)
            return "no control point at " + text(from);
        return moveControlPoint(*moved, to);
    }

    // A door or a window at the point, turned by the yaw, dropped as the
    // object tool drops it or placed as the placing tool places it; one the
    // tool would not keep is not kept.
    std::string addOpening(const std::string& type, const V2& at, float yaw, bool dropped)
    {
        const math::Transform3 place(math::Vector3<float>(at.x, at.y, type == "door" ? 0.0f : 0.9f),
                                     math::Quaternion::fromAxisAngle(math::Vector3<float>(0, 0, 1), yaw),
                                     math::Vector3<float>(1, 1, 1));
        bool kept = true;
        mSession.inGroup([&]() {
            arch::Object* object = dropped
                                       ? arch_test::dropObject(storey(), type, place, 0.6f, arch::ConstraintSurface())
                                       : arch_test::placeObject(storey(), type, place, 0.6f);
            if (object && !object->isPlacementValid(object->constraints2()))
            {
                storey().destroyObject(object);
                kept = false;
            }
        });
        return type + (dropped ? " dropped" : " placed") + " at " + text(at) + (kept ? "" : ", not kept");
    }

private:
    size_t pick(size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(mRandom); }
    V2 point() { return V2(float(pick(5)), float(pick(5))); }
    static std::string text(const V2& p)
    {
        std::ostringstream out;
        out << "(" << p.x << "," << p.y << ")";
        return out.str();
    }
    arch::Id controlPointAt(const V2& p)
    {
        for (const auto& entry : storey().controlPoints())
            if (entry.second->position().xy() == p)
                return entry.first;
        return arch::Id::INVALID;
    }

    // A wall, or a list of two walls, from and to grid points.
    std::string drawWalls()
    {
        std::vector<V2> points{point()};
        points.push_back(point());
        if (points[0] == points[1])
            return "nothing drawn";
        const bool two = pick(2) == 0;
        const V2 third = point();
        if (two && third != points[0] && third != points[1])
            points.push_back(third);
        return drawWalls(points);
    }

    std::string addOpening()
    {
        std::vector<arch::Node*> starts;
        for (arch::Node* node : storey().nodes())
            if (node->nodeList() && node->nextNode() && node->nextNode() != node)
                starts.push_back(node);
        if (starts.empty())
            return "no wall for an opening";
        const arch::Node* start = starts[pick(starts.size())];
        const V2 a = start->position();
        const V2 b = start->nextNode()->position();
        const V2 at = a + (b - a) * (0.2f + 0.1f * float(pick(7)));
        const bool door = pick(3) == 0;
        const float yaw = std::atan2(b.y - a.y, b.x - a.x) + (pick(2) == 1 ? float(M_PI) : 0.0f);
        const bool dropped = pick(2) == 0;
        return addOpening(door ? "door" : "window", at, yaw, dropped);
    }

    std::string makeRoom()
    {
        const std::vector<arch::NodeList*> lists = storey().nodeLists();
        if (lists.empty())
            return "no list for a room";
        const arch::NodeList* list = lists[pick(lists.size())];
        std::vector<arch::ControlPoint*> points;
        list->collectControlPoints(points);
        const bool strict = pick(2) == 0;
        return makeRoom(points, strict, false);
    }

    std::string makeRoom(const std::vector<arch::ControlPoint*>& points, bool strict, bool terrain)
    {
        std::vector<arch::Id> ids;
        std::string done = "room from";
        for (const arch::ControlPoint* p : points)
        {
            if (!p)
                return "no control point for a room";
            ids.push_back(p->getId());
            done += " " + text(p->position().xy());
        }
        mSession.inGroup(
            [&]() { AutoRoomCreation::createRoomsFromControlPoints(ids, strict, "", "", terrain, !terrain); });
        return done + (strict ? ", strict" : "") + (terrain ? ", terrain" : "");
    }

    std::string moveControlPoint()
    {
        if (storey().controlPoints().empty())
            return "no control point to move";
        auto entry = storey().controlPoints().begin();
        std::advance(entry, pick(storey().controlPoints().size()));
        return moveControlPoint(*entry->second, point());
    }

    std::string moveControlPoint(arch::ControlPoint& moved, const V2& to)
    {
        const V2 from = moved.position().xy();
        mSession.inGroup([&]() { moved.setPosition(to); });
        return "moved " + text(from) + " to " + text(to);
    }

    std::mt19937 mRandom;
    arch_test::ModelSession mSession;
    core::MergeSolverService mSolver{mSession.architecture};
    core_test::FakeAutoRoomContext mContext;
    testsupport::TestPlatform mPlatform;
};

// The faults after the step, empty when none: a door or window off its
// wall or without a record; after a room creation, its undo not giving back
// the project as it was (ids aside, within 0.1 mm), and the project not
// saving the same bytes once reopened.
std::string faultsAfter(RoomCreationEditor& editor, bool roomMade, const std::string& before)
{
    std::string faults = arch_test::openingFaults(editor.storey());
    if (!faults.empty() || !roomMade)
        return faults;
    editor.session().undo();
    const testing::AssertionResult same = arch_test::sameBytes(
        arch_test::canonicalBytes(before), arch_test::canonicalBytes(editor.session().save()), 1e-4);
    if (!same)
        return std::string("undone, the project differs: ") + same.message();
    faults = arch_test::openingFaults(editor.storey());
    if (!faults.empty())
        return "undone: " + faults;
    editor.session().redo();
    return arch_test::reloadFault(editor.session().save());
}

// Seeds whose runs once ended with a window or door on no record or beside
// every wall after a room was made (the records in use on the walls taken
// over were dropped with them; or a door or window the room moved had no
// record on those walls and was never checked: seeds 629 and 680), a door
// hung on a wall it crosses when another wall collapsed under one of its
// records, or an empty list left behind by the room creation; or whose saved
// project reopened with seven walls 0.2 m higher (a ring passing a place
// twice gave one new wall the default height: seed 335). HD_ROOM_EDITS_SEED
// and HD_ROOM_EDITS_STEPS run one seed by hand.
TEST(RoomCreationRandomEdits, EveryStepLeavesItsOpeningsInTheirWalls)
{
    struct Run
    {
        uint32_t seed;
        int steps;
    };
    std::vector<Run> runs{{28, 40},  {86, 40},  {338, 40}, {434, 40},  {875, 40},
                          {909, 40}, {335, 70}, {629, 80}, {680, 140}, {1506, 70}};
    if (const char* seed = std::getenv("HD_ROOM_EDITS_SEED"))
    {
        const char* steps = std::getenv("HD_ROOM_EDITS_STEPS");
        runs = {{static_cast<uint32_t>(std::strtoul(seed, nullptr, 10)), steps ? std::atoi(steps) : 40}};
    }
    for (const Run& run : runs)
    {
        RoomCreationEditor editor(run.seed);
        std::string done;
        for (int i = 0; i < run.steps; ++i)
        {
            const std::string before = editor.session().save();
            bool roomMade = false;
            done += "\n  " + editor.step(roomMade);
            const std::string faults = faultsAfter(editor, roomMade, before);
            ASSERT_EQ("", faults) << "seed " << run.seed << ", step " << i << ":" << done;
        }
    }
}

// The wall sides of the storey that are not as high as the walls drawn
// (2.5 m), one line each; empty when every side is.
std::string heightFaults(const arch::Storey& storey)
{
    std::ostringstream faults;
    for (const arch::Node* node : storey.nodes())
        for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
            for (arch::ENodeAnchorSide side : {arch::eNodeAnchorSideLeft, arch::eNodeAnchorSideRight})
            {
                const arch::NodeAnchorSide* wallSide = node->anchorSide(anchor, side);
                if (wallSide && std::fabs(wallSide->height() - 2.5f) > 1e-4f)
                    faults << "node " << node->getId().value() << " at (" << node->position().x << ","
                           << node->position().y << "), anchor " << anchor << ", side " << side << ": "
                           << wallSide->height() << " m high\n";
            }
    return faults.str();
}

// One edit of a fixed run: what it did; `roomMade` as for a random step.
using Step = std::function<std::string(RoomCreationEditor&, bool& roomMade)>;

Step walls(std::vector<V2> points)
{
    return [points](RoomCreationEditor& editor, bool&) { return editor.drawWalls(points); };
}
Step room(std::vector<V2> at, bool strict, bool terrain = false)
{
    return [at, strict, terrain](RoomCreationEditor& editor, bool& roomMade) {
        roomMade = true;
        return editor.makeRoom(at, strict, terrain);
    };
}
Step move(V2 from, V2 to)
{
    return [from, to](RoomCreationEditor& editor, bool&) { return editor.moveControlPoint(from, to); };
}

// Two triangles meeting at (2,2) on two control points, then the step: a
// ring there passes (2,2) twice, and its side (0,2)-(4,4) runs where no
// wall of the ring passes.
std::vector<Step> bowTie(Step then)
{
    return {walls({V2(0, 0), V2(2, 2), V2(4, 2)}), walls({V2(4, 2), V2(4, 4)}), walls({V2(4, 4), V2(2, 3), V2(0, 2)}),
            walls({V2(0, 2), V2(0, 0)}),           move(V2(2, 3), V2(2, 2)),     then};
}

// States the random runs once reached, as fixed edits. Every wall is drawn
// 2.5 m high, so every wall side stays 2.5 m high, in the project and
// reopened; besides, every step passes the random run's checks.
TEST(RoomCreationRandomEdits, FixedStepsLeaveTheirOpeningsInTheirWallsAndTheWallsTheirHeight)
{
    struct Run
    {
        const char* name;
        std::vector<Step> steps;
    };
    const std::vector<Run> runs{
        // A room then sets its walls' height over its whole contour; a
        // terrain keeps each side as the room creation made it.
        {"a room on a ring passing a place twice", bowTie(room({V2(4, 2), V2(4, 4)}, false))},
        {"a terrain on a ring passing a place twice", bowTie(room({V2(4, 2), V2(4, 4)}, false, true))},
    };
    for (const Run& run : runs)
    {
        RoomCreationEditor editor(0);
        std::string done;
        for (const Step& step : run.steps)
        {
            const std::string before = editor.session().save();
            bool roomMade = false;
            done += "\n  " + step(editor, roomMade);
            std::string faults = faultsAfter(editor, roomMade, before) + heightFaults(editor.storey());
            if (faults.empty())
            {
                arch_test::ModelSession reopened;
                const arch::Storey* storey = reopened.open(editor.session().save());
                faults = storey ? heightFaults(*storey) : "the saved bytes do not open";
                if (!faults.empty())
                    faults = "reopened: " + faults;
            }
            EXPECT_EQ("", faults) << run.name << ":" << done;
            if (!faults.empty())
                break;
        }
    }
}
} // namespace
