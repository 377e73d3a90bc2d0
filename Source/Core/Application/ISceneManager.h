#pragma once

#include "Core/EEditionModeState.h"

namespace core
{
// What the application asks of the scene manager every frame. The default
// does nothing.
class ISceneManager
{
public:
    virtual ~ISceneManager() = default;

    // The scene's frame step in the edition mode, dt seconds after the last.
    virtual void updateApplicationEditionModeState(EEditionModeState /*state*/, float /*dt*/, int /*flags*/) {}
};
} // namespace core
