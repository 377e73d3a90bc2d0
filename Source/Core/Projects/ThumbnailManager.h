#pragma once

#include "Core/Application/IThumbnailManager.h"
#include "Math/Vector3.h"
#include "Utilities/BasicProperty.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace math
{
struct AABB3;
}

namespace core
{
// Takes every picture of the scene the program stores: the project thumbnail
// (a 3D view framed on a storey), the plan image for printing (a top view
// fitted to the picture) and screenshots of the view as the user sees it.
// Each draws one frame of the ordinary scene at the picture's size into a
// framebuffer of its own and reads it back from there; the window's
// framebuffer is neither read nor drawn into.
//
// While a picture is taken the capturing mode names its kind; the entities
// read it in their bindings and leave out editing decorations (grips, the
// selection, the 2D grid ...), so the frame drawn already has the picture's
// look. Every operation leaves the view as it found it.
//
// One instance, made and deleted by the application's engine set-up and
// tear-down; GUI thread only, between frames, with the GL context current.
class ThumbnailManager : public IThumbnailManager
{
public:
    using V3 = math::Vector3<float>;

    enum CapturingMode : int32_t
    {
        eCapturingModeNone = 0,
        eCapturingModeThumbnail = 1,
        eCapturingModePlan = 2,
        eCapturingModeScreenshot3D = 3,
    };

    // Where a plan image looks from and how large it is.
    struct PlanImageLayout
    {
        V3 position;
        int width = 0;
        int height = 0;
        float zoom = 0.0f;
    };

    // Writes RGBA rows (top row first) of the size into the image file at the
    // path, in the format its extension names; true when written.
    using ImageWriter =
        std::function<bool(const unsigned char* pixels, int width, int height, const std::string& path)>;

    ThumbnailManager();
    ~ThumbnailManager() override;
    ThumbnailManager(const ThumbnailManager&) = delete;
    ThumbnailManager& operator=(const ThumbnailManager&) = delete;

    // The live instance, or null.
    static ThumbnailManager* instance();

    // Read with dependency recording.
    int32_t getCapturingMode() const override { return mCapturingMode.get(); }
    // A changed value marks every binding that read it dirty.
    void setCapturingMode(int32_t mode) override { mCapturingMode.set(mode); }
    void onCapturingModeChanged() {}

    // Draws one frame from the position with the orthographic zoom at
    // width x height pixels and keeps its pixels for the operation that asked
    // (readCapture). False when no site with an architecture is current or
    // the engine cannot draw; the camera, clear colour and viewport are as
    // before afterwards, except the orthographic zoom, which comes back
    // through the clamping setter, and the camera's aspect ratio.
    bool renderCapture(const V3& position, float zoom, int width, int height);
    // The pixels of the last capture, RGBA rows from the top; false when the
    // last capture drew nothing or could not be read back.
    bool readCapture(std::vector<unsigned char>& pixels);

    // The thumbnail view of the box: eye and target, looking down 30 degrees
    // from the side of positive x and negative y, far enough for the box's x
    // extent to fill the horizontal field of view (the vertical field of
    // view times the aspect ratio). An empty box gives a NaN target and eye.
    static void frameThumbnailCamera(const math::AABB3& box, float aspectRatio, float fieldOfView, V3& eye,
                                     V3& target);
    // The same with the current camera's field of view; the camera's node
    // then looks from the eye at the target, and eye is the node's world
    // position.
    void frameThumbnailCamera(const math::AABB3& box, float aspectRatio, V3& eye, V3& target);
    // The plan image of a storey box on a render target of that size: the
    // storey fills the target's shape, its centre seen from 100 m above.
    static PlanImageLayout planImageLayout(const math::AABB3& box, int targetWidth, int targetHeight);
    // The file an image is encoded into before it replaces the one at the
    // path: "<folder>/<name up to its first '.'>_tmp.<extension>".
    static std::string temporaryImagePath(const std::string& path);

    // Renders the project thumbnail of the storey below the top one at
    // width x height pixels into the buffer (RGBA rows from the top); leaves
    // it empty when nothing could be drawn.
    void renderThumbnail(std::vector<unsigned char>& pixels, int width, int height) override;
    // Writes the plan image of the current storey to the path; true when
    // written. The previous file stays whole until the new one replaces it.
    bool saveViewImage(const std::string& path) override;
    // Writes the view as the user sees it, at the render target's size, to the
    // path; true when written. The previous file stays whole until the new
    // one replaces it.
    bool takeScreenshot(const std::string& path) override;

    // Replaces the image encoder (an empty one restores the platform's).
    void setImageWriter(ImageWriter writer);

private:
    // Encodes the last capture into the temporary file and puts it in the
    // path's place; logs under the operation's name when asked to.
    bool writeCapture(const std::string& path, int width, int height, const char* operation);

    utilities::BasicProperty<int32_t, ThumbnailManager, &ThumbnailManager::onCapturingModeChanged> mCapturingMode{
        this, eCapturingModeNone};
    std::vector<unsigned char> mPixels;
    bool mPixelsRead = false;
    ImageWriter mImageWriter;
};
} // namespace core
