#pragma once

#include <functional>
#include <vector>

namespace engine3D
{
class Viewport;

// The window-sized drawing surface: its size in device pixels and the
// viewports that draw into it.
class RenderTarget
{
public:
    // Told the new size after the viewports (the scene manager's background
    // rebuilds its geometry).
    using SizeCallback = std::function<void(int width, int height)>;

    RenderTarget() = default;
    virtual ~RenderTarget() = default;
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // True when every viewport is valid and neither side is 0.
    virtual bool isValid();

    // Stores the size and, when it changed, resizes the following viewports
    // and tells the background, all inside one render-driver push and pop.
    void setSize(int width, int height);
    int getWidth() const { return width; }
    int getHeight() const { return height; }

    // The viewport at index, below the number of viewports.
    Viewport* getViewport(size_t index) const { return viewports[index]; }
    size_t getViewportCount() const { return viewports.size(); }
    // Appends the viewport (not owned) and makes it draw into this target; a
    // following viewport takes the target's size at once.
    void addViewport(Viewport* viewport);

    // Null-safe: an empty callback is not called.
    void setBackgroundSizeCallback(SizeCallback callback) { backgroundSizeCallback = std::move(callback); }

protected:
    // Resizes every following viewport, in list order.
    virtual void onSizeChanged(int newWidth, int newHeight);

private:
    std::vector<Viewport*> viewports;
    int width = 0;
    int height = 0;
    SizeCallback backgroundSizeCallback;
};
} // namespace engine3D
