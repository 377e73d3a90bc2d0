#pragma once

#include "Core/Application/ISceneManager.h"

#include <string>
#include <vector>

namespace core_test
{
// A scene manager that records what it is told, in order.
class FakeSceneManager : public core::ISceneManager
{
public:
    void updateApplicationEditionModeState(core::EEditionModeState state, float, int) override
    {
        states.push_back(state);
    }
    void addRecentTexture(const std::string& name) override { recentTextures.push_back(name); }
    void entityAddedToScene(core::Entity* entity) override { added.push_back(entity); }
    void entityRemovedFromScene(core::Entity* entity) override { removed.push_back(entity); }
    core::Entity* objectTranslateGrip() const override { return translateGrip; }

    std::vector<core::EEditionModeState> states;
    std::vector<std::string> recentTextures;
    std::vector<core::Entity*> added;
    std::vector<core::Entity*> removed;
    core::Entity* translateGrip = nullptr;
};
} // namespace core_test
