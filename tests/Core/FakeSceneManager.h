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
    float wallTranslateGripHeight() const override { return gripHeight; }
    // Records the query and appends the volumes set in roofRemove and roofKeep.
    void computeRoofClipVolumes(const math::AABB3& box, bool isGable, bool isFree, bool hasCommandGroup,
                                std::vector<math::ConvexVolume>& toRemove,
                                std::vector<math::ConvexVolume>& toKeep) override
    {
        roofQueries.push_back({box, isGable, isFree, hasCommandGroup});
        toRemove.insert(toRemove.end(), roofRemove.begin(), roofRemove.end());
        toKeep.insert(toKeep.end(), roofKeep.begin(), roofKeep.end());
    }

    struct RoofQuery
    {
        math::AABB3 box;
        bool isGable;
        bool isFree;
        bool hasCommandGroup;
    };

    std::vector<core::EEditionModeState> states;
    std::vector<std::string> recentTextures;
    std::vector<core::Entity*> added;
    std::vector<core::Entity*> removed;
    float gripHeight = 0.0f;
    std::vector<RoofQuery> roofQueries;
    std::vector<math::ConvexVolume> roofRemove;
    std::vector<math::ConvexVolume> roofKeep;
};
} // namespace core_test
