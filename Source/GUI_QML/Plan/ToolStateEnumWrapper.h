#pragma once

#include <QObject>

// The editing tools' states as QML reads them (ToolState.ToolStateWallTraceTool).
// The 3D paint brush shares the wall tracer's value: the tool manager keeps
// the 2D and the 3D state apart.
class ToolStateEnumWrapper : public QObject
{
    Q_OBJECT

public:
    enum ToolState
    {
        ToolStateSelectionTool = 1,
        ToolStateTerrainTraceTool = 2,
        ToolStateRoomTraceTool = 3,
        ToolStateWallTraceTool = 4,
        ToolStateWireTraceTool = 5,
        ToolStateCommentTraceTool = 6,
        ToolStatePaintBrushTool3D = 4,
        ToolStatePipetteTool3D = 7
    };
    Q_ENUM(ToolState)

    // Registers the element "ToolState" of the module "ToolState" 1.0.
    static void registerQmlType();
};
