#pragma once

#include <cstdint>

namespace engine3D
{
class Camera;
class Renderable;

// A rectangle of a viewport, in device pixels.
struct ViewportRect
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// A drawable scene: render layers into which renderables register
// themselves, a camera, and one call that draws a frame. A renderable's
// 16-bit render flags select layers through each layer's mask; bit 15 is
// its visibility and selects no layer.
class Scene
{
public:
    virtual ~Scene();

    virtual void setCamera(Camera* camera);
    // Draws one frame into the rectangle.
    virtual void render(const ViewportRect& viewport) = 0;
    virtual void setLightScatteringEnabled(bool enabled);
    virtual void setSAOEnabled(bool enabled);
    virtual void setMSAASamples(int32_t samples);
    virtual int32_t getRenderLayerCount() const = 0;
    virtual uint16_t getRenderLayerMask(int32_t layer) const = 0;
    // Lists the renderable in every layer whose mask shares a bit with flags.
    virtual void addRenderable(Renderable* renderable, uint16_t flags) = 0;
    // Takes one entry of the renderable out of every layer whose mask shares
    // a bit with flags.
    virtual void removeRenderable(Renderable* renderable, uint16_t flags) = 0;

    // The colour, RGBA, the scene's picture is cleared to before a frame.
    void setClearColor(float red, float green, float blue, float alpha);
    const float* getClearColor() const { return mClearColor; }

private:
    float mClearColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};
} // namespace engine3D
