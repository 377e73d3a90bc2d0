#pragma once

#include "Core/Application/IToolManager.h"
#include "Core/Entities/ElementEntityInstanciationListener.h"
#include "Core/Tools/StateMachine.h"

#include <array>
#include <functional>
#include <memory>

namespace core
{
class PipetteTool;
class SelectionTool;
class Tool;

// The owner of the eight editing tools and of two state machines: the 2D
// tool machine, whose state is the index of the current tool (0 the inactive
// tool, 1 the selection tool, 2 to 7 the tracers and the pipette), and the
// 3D tool machine, whose state is the catalogue browser shown in the view
// (0 none, 1 to 4). It follows the current storey node and hands every
// element entity that joins or leaves it to all tools, in state order.
class ToolManager : public ElementEntityInstanciationListener, public IToolManager
{
public:
    static constexpr int kToolCount = 8;
    static constexpr int kToolState3DCount = 5;
    using Tools = std::array<std::unique_ptr<Tool>, kToolCount>;
    // Builds the eight tools in state order; it runs once the manager is the
    // instance, so a tool's constructor may reach the manager.
    using ToolsCreator = std::function<Tools()>;

    explicit ToolManager(const ToolsCreator& createTools);
    // The eight tools in state order: the inactive tool, the selection tool,
    // the room tracer drawing terrains, the room tracer drawing rooms, the
    // wall tracer, the wire and comment tracers and the pipette.
    static Tools createTools();
    ~ToolManager() override;
    ToolManager(const ToolManager&) = delete;
    ToolManager& operator=(const ToolManager&) = delete;

    // Null before construction and after destruction.
    static ToolManager* instance();

    int toolState() const override { return mToolStateMachine.state(); }
    // Finishes the current tool (every time), requests the state and tells
    // the application when the state changed.
    void setToolState(int state) override;
    int toolState3D() const override { return mToolState3DMachine.state(); }
    // Requests the browser state and tells the application when it changed.
    void setToolState3D(int state) override;
    // Closes the browser, then clears the selection in any case.
    void resetToolState3D() override;

    // The tool of the current state, or null while there is none.
    Tool* currentTool() const;
    Tool* tool(int state) const;
    // The tool of state 1, when it is a selection tool.
    SelectionTool* selectionTool() const;
    // The tool of state 7, when it is a pipette.
    PipetteTool* pipetteTool() const;

    // The pipette's last pick; nothing without a pipette.
    std::string pipetteMaterial() const override;
    std::array<float, 2> pipetteOverlayColorIndexes() const override;
    std::array<float, 3> pipetteOverlayColorValue() const override;

    void entityAdded(ElementEntity* entity) override { onEntityAdded(entity); }
    void entityRemoved(ElementEntity* entity) override { onEntityRemoved(entity); }
    void onEntityAdded(ElementEntity* entity);
    void onEntityRemoved(ElementEntity* entity);

private:
    void setUpToolStateMachine();
    void setUpToolState3DMachine();
    // Opening a browser finishes the current tool and makes the default one
    // current.
    void onBrowserEntered(int32_t previous);

    StateMachine<ToolManager> mToolStateMachine;
    StateMachine<ToolManager> mToolState3DMachine;
    int mDefaultToolState = 1;
    Tools mTools;
};
} // namespace core
