#pragma once

#include <string>

namespace arch
{
class Architecture;
class Object;
} // namespace arch

namespace sampleproject
{
// The scene message of the program's current format around the model: one
// site holding it, the plan's camera at the zoom given, serialised. Shared
// by the sample house and the test projects written the same way.
std::string sceneBytes(const arch::Architecture& architecture, float orthoZoom);

// Sets a door or window (an object of the wall attachment rule) in the wall
// under it as a drop in the plan does: its record names the wall's node and
// the wall's centre surface, so that the object opens that wall once the
// program loads it. False when no wall holds it.
bool setInWall(arch::Object& object);
} // namespace sampleproject
