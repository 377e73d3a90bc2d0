#pragma once

#include "Core/DatabaseManager/CatalogueLanguages.h"

#include <cstdint>
#include <string>

namespace core
{
// One achievement: its definition from the trophy table and the user's progress.
struct TrophyInformation
{
    std::string id;
    int32_t reward = 0;               // points granted on unlock
    int32_t rewardedPoints = 0;       // of the reward, already added to the total
    int32_t serverRewardedPoints = 0; // of the reward, already credited on the account
    int32_t order = 0;                // display order
    int32_t threshold = 0;            // the count at which the trophy unlocks
    LocalizedNames names;             // indexed as kLanguages
    LocalizedNames descriptions;
    int32_t count = 0;
    bool unlocked = false;
    bool serverUnlocked = false;
};
} // namespace core
