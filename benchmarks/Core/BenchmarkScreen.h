#pragma once

#include "Platform/PlatformSpecificationsQtPlatforms.h"

namespace benchsupport
{
// A screen of 96 dots per inch at pixel ratio 1, so that figures do not
// depend on the machine's display.
class BenchmarkScreen : public platform::PlatformSpecificationsQtPlatforms
{
public:
    double devicePixelRatio() override { return 1.0; }

protected:
    void computeDpi() override { mDpi = 96.0; }
};
} // namespace benchsupport
