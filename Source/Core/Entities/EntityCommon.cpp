/*
 * Answers for the running application through its singleton and falls back to a null scene or the
 * plan mode when there is none.
 */
#include "Core/Entities/EntityCommon.h"

#include "Core/Application/Application.h"

namespace core
{

engine3D::Scene* currentArchitectureScene()
{
    const Application* application = Application::instance();
    return application ? application->architectureScene() : nullptr;
}

EEditionModeState currentEditionMode()
{
    const Application* application = Application::instance();
    return application ? application->getEditionModeState() : eEditionModeState2D;
}

} // namespace core
