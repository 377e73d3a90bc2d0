/*
 * Runs a table-driven state machine through short text scripts and compares the exact order of its
 * callbacks with an expected string, then checks how tools answer input events. For each machine
 * case a new Owner gets its transition table and planned requests first. Its script then starts
 * and drives the machine, whose callbacks write into the same journal as the script's own steps.
 * Nested and postponed transitions therefore show up as positions in one line of text. The tool
 * tests call the handlers directly, with no machine involved.
 */
#include "Core/Tools/InactiveTool.h"
#include "Core/Tools/StateMachine.h"

#include "Engine3D/GUIDragAndDropEvent.h"
#include "Engine3D/GUIGestureEvent.h"
#include "Engine3D/GUIGestureRotateEvent.h"
#include "Engine3D/GUIMouseEvent.h"
#include "Engine3D/GUITouchEvent.h"

#include "ScriptSteps.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
// An owner that journals its callbacks and, when told to, requests states
// from inside them.
struct Owner
{
    using Machine = core::StateMachine<Owner>;

    // The machine needs its three states before their callbacks can be assigned. It passes a
    // callback only the other state or the update value, so the state itself is baked in as a
    // template argument.
    Owner()
    {
        machine.resize(3);
        machine.callbacks(0) = {&Owner::onEnter<0>, &Owner::onUpdate<0>, &Owner::onExit<0>};
        machine.callbacks(1) = {&Owner::onEnter<1>, &Owner::onUpdate<1>, &Owner::onExit<1>};
        machine.callbacks(2) = {&Owner::onEnter<2>, &Owner::onUpdate<2>, &Owner::onExit<2>};
    }

    template <int32_t state>
    void onEnter(int32_t previous)
    {
        log("enter " + std::to_string(state) + " from " + std::to_string(previous));
        // A lookup with find leaves states without a planned request out of the map, and such
        // states log no "returns" entry.
        const auto request = requestOnEnter.find(state);
        if (request == requestOnEnter.end())
            return;
        machine.requestState(request->second);
        // Written after the nested request so that its place shows when that request ran: with {1,
        // 2}, entering 1 logs "exit 1 to 2, enter 2 from 1" before "enter 1 returns".
        log("enter " + std::to_string(state) + " returns");
    }
    template <int32_t state>
    void onUpdate(int32_t value)
    {
        log("update " + std::to_string(value));
        // Indexing adds an empty list for a state without planned requests, so the loop simply
        // does nothing there.
        for (const int32_t requested : requestsOnUpdate[state])
            machine.requestState(requested);
        // Marks the end of the callback: transitions requested in the loop are expected after this
        // entry, which shows that they were queued and not run on the spot.
        log("update returns");
    }
    // On a stop the next state is -1, so stopping from 1 logs "exit 1 to -1".
    template <int32_t state>
    void onExit(int32_t next)
    {
        log("exit " + std::to_string(state) + " to " + std::to_string(next));
    }
    void log(const std::string& line) { journal += (journal.empty() ? "" : ", ") + line; }

    // Steps separated by ";": "start S", "request S", "update V", "stop",
    // "state" (journals the state), "table" (journals the transition table).
    std::string run(const std::string& script)
    {
        testsupport::forEachStep(script, [this](const std::string& verb, std::istream& words) {
            // Steps without a number, such as "stop", leave this at 0 and ignore it.
            int32_t value = 0;
            words >> value;
            if (verb == "start")
                machine.start(this, value);
            else if (verb == "request")
                machine.requestState(value);
            else if (verb == "update")
                machine.update(value);
            else if (verb == "stop")
                machine.stop();
            else if (verb == "state")
                log("state " + std::to_string(machine.state()));
            else if (verb == "table")
                for (const Machine::Transition& t : machine.transitions())
                    log(std::to_string(t.from) + ">" + std::to_string(t.requested) + "=" + std::to_string(t.next));
            else
                ADD_FAILURE() << "unknown step " << verb;
        });
        return journal;
    }

    Machine machine;
    // Keyed by the state being updated. Each queued request is looked up from the state reached by
    // then: {1, 2} from 0 goes to 1 and on to 2, while {2, 1} drops the 2, as 0 has no way there,
    // and still goes to 1.
    std::map<int32_t, std::vector<int32_t>> requestsOnUpdate;
    // One request per entered state, carried out inside the enter callback even while an update's
    // queue is being worked off.
    std::map<int32_t, int32_t> requestOnEnter;
    std::string journal;
};

struct MachineCase
{
    const char* name;
    // Maps a pair of current and requested state to the state actually entered, which may differ
    // from the requested one: {0, 1} to 0 makes the request do nothing.
    std::map<std::pair<int32_t, int32_t>, int32_t> table;
    std::map<int32_t, std::vector<int32_t>> requestsOnUpdate;
    std::map<int32_t, int32_t> requestOnEnter;
    const char* script;
    // Compared as a whole, so a missing, extra or reordered callback fails the case.
    const char* journal;
};
} // namespace

TEST(ToolStateMachine, Transitions)
{
    // A one-way ring 0, 1, 2, 0; the opposite steps, such as 0 to 2, have no entry.
    const std::map<std::pair<int32_t, int32_t>, int32_t> chain = {{{0, 1}, 1}, {{1, 2}, 2}, {{2, 0}, 0}};
    const std::vector<MachineCase> cases = {
        {"start enters with -1", chain, {}, {}, "state; start 0; state", "state -1, enter 0 from -1, state 0"},
        {"a pair without an entry adds one back to its state and calls nothing", chain, {}, {},
         "start 0; request 2; state; table", "enter 0 from -1, state 0, 0>1=1, 1>2=2, 2>0=0, 0>2=0"},
        {"a table value equal to the current state calls nothing", {{{0, 1}, 0}}, {}, {}, "start 0; request 1; state",
         "enter 0 from -1, state 0"},
        {"a transition exits, then enters", chain, {}, {}, "start 0; request 1; request 2; state",
         "enter 0 from -1, exit 0 to 1, enter 1 from 0, exit 1 to 2, enter 2 from 1, state 2"},
        {"stop exits with -1 and leaves no state", chain, {}, {}, "start 1; stop; state",
         "enter 1 from -1, exit 1 to -1, state -1"},
        {"a stopped machine calls nothing", chain, {}, {}, "start 0; stop; request 1; update 3; stop; state",
         "enter 0 from -1, exit 0 to -1, state -1"},
        {"a machine never started calls nothing", chain, {}, {}, "request 1; update 3; stop; state", "state -1"},
        {"requests from an update run after it returns, in arrival order", chain, {{0, {1, 2}}}, {},
         "start 0; update 7; state",
         "enter 0 from -1, update 7, update returns, exit 0 to 1, enter 1 from 0, exit 1 to 2, enter 2 from 1, "
         "state 2"},
        {"a queued request that leads nowhere is dropped", chain, {{0, {2, 1}}}, {}, "start 0; update 7; state",
         "enter 0 from -1, update 7, update returns, exit 0 to 1, enter 1 from 0, state 1"},
        {"a request from an enter callback runs at once", chain, {}, {{1, 2}}, "start 0; request 1; state",
         "enter 0 from -1, exit 0 to 1, enter 1 from 0, exit 1 to 2, enter 2 from 1, enter 1 returns, state 2"},
        {"a request from an enter callback during an update's queue runs at once", chain, {{0, {1}}}, {{1, 2}},
         "start 0; update 1; state",
         "enter 0 from -1, update 1, update returns, exit 0 to 1, enter 1 from 0, exit 1 to 2, enter 2 from 1, "
         "enter 1 returns, state 2"},
    };
    for (const MachineCase& c : cases)
    {
        // A new owner for each case, since the journal, the machine's state and entries added by
        // requests would otherwise carry over.
        Owner owner;
        for (const auto& entry : c.table)
            owner.machine.transition(entry.first.first, entry.first.second) = entry.second;
        owner.requestsOnUpdate = c.requestsOnUpdate;
        owner.requestOnEnter = c.requestOnEnter;
        EXPECT_EQ(owner.run(c.script), c.journal) << c.name;
        // The status goes with the state: 2 while there is none (-1), whether never started or
        // stopped, and 0 otherwise.
        EXPECT_EQ(owner.machine.status(), owner.machine.state() == -1 ? 2 : 0) << c.name;
    }
}

TEST(ToolStateMachine, InactiveToolDeclinesEverything)
{
    core::InactiveTool tool;
    engine3D::GUITouchEvent touch(engine3D::eGUIEventTypeTouchBegan, 1, 1, {3, 4});
    // One event serves all four mouse handlers although its type is a press, because only the
    // refusal is checked.
    engine3D::GUIMouseEvent mouse(engine3D::eGUIEventTypeMousePressed, 1, 1, 0, {3, 4});
    engine3D::GUIGestureRotateEvent rotate(engine3D::eGUIEventTypeGestureRotate, 0, 0, 2, 10, {3, 4});
    engine3D::GUIGestureEvent gesture;
    const std::vector<std::pair<const char*, std::function<bool()>>> handlers = {
        {"touchBegan", [&] { return tool.touchBegan(&touch); }},
        {"touchMoved", [&] { return tool.touchMoved(&touch); }},
        {"touchEnded", [&] { return tool.touchEnded(&touch); }},
        {"gestureRotate", [&] { return tool.gestureRotate(&rotate); }},
        {"gestureRotateEnded", [&] { return tool.gestureRotateEnded(&rotate); }},
        {"mousePressed", [&] { return tool.mousePressed(&mouse); }},
        {"mouseMoved", [&] { return tool.mouseMoved(&mouse); }},
        {"mouseDragged", [&] { return tool.mouseDragged(&mouse); }},
        {"mouseReleased", [&] { return tool.mouseReleased(&mouse); }},
        {"tapped", [&] { return tool.tapped(&gesture); }},
        {"panBegan", [&] { return tool.panBegan(&gesture); }},
        {"panUpdated", [&] { return tool.panUpdated(&gesture); }},
        {"panEnded", [&] { return tool.panEnded(&gesture); }},
    };
    for (const auto& handler : handlers)
        EXPECT_FALSE(handler.second()) << handler.first;
    // These return nothing to check; the calls only have to come back, also with a null entity.
    tool.finish();
    tool.entityAdded(nullptr);
    tool.entityRemoved(nullptr);
}

// The pan handlers get catalogue drags as well as recognised pans: a tool
// reads the gesture's fields only when the event is a gesture.
TEST(ToolStateMachine, PanHandlersTakeDragsAndGestures)
{
    struct PanReader : core::InactiveTool
    {
        bool panUpdated(engine3D::GUILocatedEvent* event) override
        {
            // Null for a drag, so the pointer count is read only behind this check, while the
            // buttons come from the located event that both kinds share.
            const engine3D::GUIGestureEvent* gesture = event->asGestureEvent();
            seen = "buttons " + std::to_string(event->buttons()) +
                   (gesture ? " pointers " + std::to_string(gesture->pointerCount()) : " no gesture");
            return gesture != nullptr;
        }
        std::string seen;
    };
    PanReader tool;
    engine3D::GUIDragAndDropEvent drag(engine3D::eGUIEventTypeDragMoved, {"Object", nullptr}, {5, 6});
    EXPECT_FALSE(tool.panUpdated(&drag));
    EXPECT_EQ(tool.seen, "buttons 0 no gesture");

    engine3D::GUIGestureEvent pan;
    pan.setButtons(engine3D::eGUIMouseButtonRight);
    pan.setPointerCount(1);
    EXPECT_TRUE(tool.panUpdated(&pan));
    EXPECT_EQ(tool.seen, "buttons 2 pointers 1");
}
