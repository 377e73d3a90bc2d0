#pragma once

namespace engine3D
{
class Viewport;
struct ViewportRect;
} // namespace engine3D

namespace qml
{
// The 3D view the render item paces: a scene that draws a frame into its own
// framebuffer and copies it into the window, and the viewport the view's
// input and camera are measured in. Rectangles are device pixels of the
// window, counted from its bottom-left corner.
class ISceneView
{
public:
    virtual ~ISceneView();

    // A scene exists to draw (the engine creates it on the first frame).
    virtual bool hasScene() const = 0;
    // Draws every pass of the scene.
    virtual void render(const engine3D::ViewportRect& rect) = 0;
    // Copies the last drawn picture into the framebuffer bound now.
    virtual void blit(const engine3D::ViewportRect& rect) = 0;
    // The main viewport, or null before the engine exists.
    virtual engine3D::Viewport* viewport() const = 0;
};
} // namespace qml
