#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace core
{
// What the scene entities and the projects ask of the manager of scene
// captures (thumbnails, plan images, screenshots). An implementation reads
// the mode from an observable value, so that a binding asking it follows it.
class IThumbnailManager
{
public:
    virtual ~IThumbnailManager() = default;

    // The capture running now; 0 while none runs.
    virtual int32_t getCapturingMode() const { return 0; }
    // Sets the capture mode the entities read (the developer tools' switch).
    virtual void setCapturingMode(int32_t /*mode*/) {}
    // Renders the project thumbnail view at width x height and fills the
    // buffer with its pixels, 4 bytes each; leaves it empty when nothing
    // could be drawn.
    virtual void renderThumbnail(std::vector<unsigned char>& /*pixels*/, int /*width*/, int /*height*/) {}
    // Writes a screenshot of the current view to the file; true when written.
    virtual bool takeScreenshot(const std::string& /*path*/) { return false; }
    // Writes the plan image of the current storey (the printed picture) to
    // the file; true when written.
    virtual bool saveViewImage(const std::string& /*path*/) { return false; }
};
} // namespace core
