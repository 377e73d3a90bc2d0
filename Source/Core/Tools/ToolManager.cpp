/*
 * Switches between the editing tools and the catalogue browsers. Both setters work alike: they
 * read the state, put the request to a state machine, read the state again and notify the
 * application when the two differ. The machines are linked one way: entering a browser makes the
 * default tool current, while changing the tool leaves the browser alone. The transition tables
 * must be filled before the machines start.
 */
#include "Core/Tools/ToolManager.h"

#include "Core/Application/Application.h"
#include "Core/Scene/SelectionModel.h"
#include "Core/Tools/CommentTracer.h"
#include "Core/Tools/InactiveTool.h"
#include "Core/Tools/PipetteTool.h"
#include "Core/Tools/SelectionTool.h"
#include "Core/Tools/Tool.h"
#include "Core/Tools/WireTracer.h"
#include "Core/Tools/RoomTracer.h"
#include "Core/Tools/WallTracer.h"

namespace core
{
namespace
{
ToolManager* gToolManager = nullptr;
} // namespace

ToolManager::ToolManager(const ToolsCreator& createTools)
{
    gToolManager = this;
    if (createTools)
        mTools = createTools();
    setUpToolStateMachine();
    setUpToolState3DMachine();
    // Neither the default tool state nor browser state 0 has an enter callback, so starting only
    // sets the states, and the application is not notified of them.
    mToolStateMachine.start(this, mDefaultToolState);
    mToolState3DMachine.start(this, 0);
}

ToolManager::~ToolManager()
{
    // If a later manager has become the instance meanwhile, its pointer must stay.
    if (gToolManager == this)
        gToolManager = nullptr;
    // The tools go while both machines still run. Each reset empties its slot, so tool() gives
    // null for one already destroyed.
    for (std::unique_ptr<Tool>& owned : mTools)
        owned.reset();
    mToolStateMachine.stop();
    mToolState3DMachine.stop();
}

ToolManager::Tools ToolManager::createTools()
{
    Tools tools;
    // The index is the state number used in the transition table, so moving a tool to another slot
    // changes which state selects it.
    tools[0] = std::make_unique<InactiveTool>();
    tools[1] = std::make_unique<SelectionTool>();
    tools[2] = std::make_unique<RoomTracer>(1);
    tools[3] = std::make_unique<RoomTracer>(0);
    tools[4] = std::make_unique<WallTracer>(0);
    tools[5] = std::make_unique<WireTracer>();
    tools[6] = std::make_unique<CommentTracer>();
    tools[7] = std::make_unique<PipetteTool>();
    return tools;
}

ToolManager* ToolManager::instance()
{
    return gToolManager;
}

void ToolManager::setUpToolStateMachine()
{
    mToolStateMachine.resize(kToolCount);
    // A pair not written here leads back to its start: (0, 4) stays at 0, while (0, 0) and (4, 4)
    // give 1 and (4, 6) gives 6.
    for (int from = 0; from < kToolCount; ++from)
        for (int requested = 0; requested < kToolCount; ++requested)
        {
            // Requesting the current tool again returns to the selection
            // tool; from the inactive tool only the selection tool is
            // reachable.
            if (from == requested)
                mToolStateMachine.transition(from, requested) = mDefaultToolState;
            else if (from != 0 || requested == mDefaultToolState)
                mToolStateMachine.transition(from, requested) = requested;
        }
}

void ToolManager::setUpToolState3DMachine()
{
    mToolState3DMachine.resize(kToolState3DCount);
    for (int state = 1; state < kToolState3DCount; ++state)
        mToolState3DMachine.callbacks(state).enter = &ToolManager::onBrowserEntered;
    for (int from = 0; from < kToolState3DCount; ++from)
        for (int requested = 0; requested < kToolState3DCount; ++requested)
        {
            // Requesting the open browser closes it; (0, 0) stays.
            if (from != requested)
                mToolState3DMachine.transition(from, requested) = requested;
            else if (from != 0)
                mToolState3DMachine.transition(from, requested) = 0;
        }
}

// Runs inside the browser machine's request, once its state has changed, so the application hears
// of a tool change before it hears of the browser. It also runs when one browser replaces another.
void ToolManager::onBrowserEntered(int32_t /*previous*/)
{
    setToolState(mDefaultToolState);
}

Tool* ToolManager::tool(int state) const
{
    return state >= 0 && state < kToolCount ? mTools[size_t(state)].get() : nullptr;
}

Tool* ToolManager::currentTool() const
{
    return tool(toolState());
}

SelectionTool* ToolManager::selectionTool() const
{
    return dynamic_cast<SelectionTool*>(tool(1));
}

PipetteTool* ToolManager::pipetteTool() const
{
    return dynamic_cast<PipetteTool*>(tool(kToolStatePipette));
}

std::string ToolManager::pipetteMaterial() const
{
    const PipetteTool* pipette = pipetteTool();
    return pipette ? pipette->lastPickedMaterial() : std::string();
}

std::array<float, 2> ToolManager::pipetteOverlayColorIndexes() const
{
    const PipetteTool* pipette = pipetteTool();
    return pipette ? pipette->lastPickedPictures() : IToolManager::pipetteOverlayColorIndexes();
}

std::array<float, 3> ToolManager::pipetteOverlayColorValue() const
{
    const PipetteTool* pipette = pipetteTool();
    return pipette ? pipette->lastPickedOverlayColor() : IToolManager::pipetteOverlayColorValue();
}

void ToolManager::setToolState(int state)
{
    const int before = toolState();
    // The old tool must drop its operation while it is still current. With tool 4 current,
    // setToolState(4) finishes it, the table gives 1 and the application is told 1.
    if (Tool* current = currentTool())
        current->finish();
    mToolStateMachine.requestState(state);
    const int after = toolState();
    if (after != before)
        if (Application* application = Application::instance())
            application->notifySelectedToolChanged(after);
}

void ToolManager::setToolState3D(int state)
{
    const int before = toolState3D();
    mToolState3DMachine.requestState(state);
    const int after = toolState3D();
    if (after != before)
        if (Application* application = Application::instance())
            application->notifySelectedBrowserChanged(after);
}

void ToolManager::resetToolState3D()
{
    // State 0 has no enter callback, so closing a browser leaves the current tool as it is.
    setToolState3D(0);
    if (SelectionTool* selection = selectionTool())
        selection->selectionModel().clearSelection();
}

void ToolManager::onEntityAdded(ElementEntity* entity)
{
    for (const std::unique_ptr<Tool>& owned : mTools)
        if (owned)
            owned->entityAdded(entity);
}

void ToolManager::onEntityRemoved(ElementEntity* entity)
{
    for (const std::unique_ptr<Tool>& owned : mTools)
        if (owned)
            owned->entityRemoved(entity);
}
} // namespace core
