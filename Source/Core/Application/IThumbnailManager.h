#pragma once

#include <cstdint>

namespace core
{
// What the scene entities ask of the manager of scene captures (thumbnails,
// plan images, screenshots). An implementation reads the mode from an
// observable value, so that a binding asking it follows it.
class IThumbnailManager
{
public:
    virtual ~IThumbnailManager() = default;

    // The capture running now; 0 while none runs.
    virtual int32_t getCapturingMode() const { return 0; }
    // Sets the capture mode the entities read (the developer tools' switch).
    virtual void setCapturingMode(int32_t /*mode*/) {}
};
} // namespace core
