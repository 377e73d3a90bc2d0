#pragma once

namespace core
{
// What the scene entities ask of the thumbnail manager. The default answers
// that no capture is running.
class IThumbnailManager
{
public:
    virtual ~IThumbnailManager() = default;

    // The kind of capture under way; 0 while none runs. An observable value:
    // an implementation reads it with dependency recording.
    virtual int getCapturingMode() const { return 0; }
};
} // namespace core
