#pragma once

#include <cstdint>
#include <vector>

namespace engine3D
{
// A single-sample framebuffer of its own (RGBA8 colour, depth and stencil)
// that a picture of a scene is drawn into and read back from. Pictures taken
// this way never depend on the window's framebuffer, whose pixels are
// undefined where the window is covered or minimised, and never reach the
// screen.
//
// The constructor makes the framebuffer and binds it; the destructor binds
// again whatever framebuffer was bound before and deletes its GL objects.
// The GL context must be current throughout.
class CaptureFramebuffer
{
public:
    CaptureFramebuffer(int32_t width, int32_t height);
    ~CaptureFramebuffer();
    CaptureFramebuffer(const CaptureFramebuffer&) = delete;
    CaptureFramebuffer& operator=(const CaptureFramebuffer&) = delete;

    // Whether the driver took the framebuffer; a picture drawn into an
    // incomplete one would be garbage, so callers draw nothing then.
    bool isComplete() const { return mComplete; }
    int32_t getWidth() const { return mWidth; }
    int32_t getHeight() const { return mHeight; }
    // Binds the framebuffer again (a pass may have bound another one).
    void bind() const;
    // The whole picture, RGBA rows from top to bottom; false (pixels empty)
    // when the framebuffer is incomplete or GL reports an error.
    bool readPixels(std::vector<unsigned char>& pixels) const;

private:
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mPrevious = 0;
    uint32_t mFramebuffer = 0;
    uint32_t mColour = 0;
    uint32_t mDepthStencil = 0;
    bool mComplete = false;
};
} // namespace engine3D
