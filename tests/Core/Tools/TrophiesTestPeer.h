#pragma once

#include "Core/Trophies/Trophies.h"

namespace core
{
// Lets the trophies count without an account (the tool tests' share of the
// trophy tests' peer).
class TrophiesTestPeer
{
public:
    static void enable(Trophies& trophies) { trophies.mEnabled = true; }
};
} // namespace core
