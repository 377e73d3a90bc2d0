#pragma once

#include <string>

namespace arch
{
class Architecture;
}

namespace sampleproject
{
// The scene message of the program's current format around the model: one
// site holding it, the plan's camera at the zoom given, serialised. Shared
// by the sample house and the test projects written the same way.
std::string sceneBytes(const arch::Architecture& architecture, float orthoZoom);
} // namespace sampleproject
