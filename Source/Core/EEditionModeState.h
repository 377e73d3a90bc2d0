#pragma once

namespace core
{
// The application's edition mode: the plan, the 3D view, the 3D-print preview
// and the passages between them. The values are stored and compared as
// numbers, so their order is fixed.
enum EEditionModeState
{
    eEditionModeState2D = 0,
    eEditionModeState3D = 1,
    eEditionModeStatePrint3D = 2,
    eEditionModeStateTransition2DTo3D = 3,
    eEditionModeStateTransition3DTo2D = 4,
    eEditionModeStateTransition2DToPrint3D = 5,
    eEditionModeStateTransition3DToPrint3D = 6,
    eEditionModeStateTransitionPrint3DTo2D = 7,
};
} // namespace core
