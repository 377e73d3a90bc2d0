#pragma once

namespace arch
{
// Where an object may stand, for the whole model: x and y within
// [-SITE_HALF_WIDTH, SITE_HALF_WIDTH], z within [0, SITE_HEIGHT] (metres).
constexpr float SITE_HALF_WIDTH = 50.0f;
constexpr float SITE_HEIGHT = 50.0f;
} // namespace arch
