#pragma once

#include <string>
#include <vector>

namespace engine3D
{
class Camera;
class RenderTarget;
class ViewportListener;

// A rectangle of a render target drawn with one camera and clear colour. Its
// listeners hear when its size or its camera changes.
class Viewport
{
public:
    Viewport() = default;
    Viewport(const Viewport&) = delete;
    Viewport& operator=(const Viewport&) = delete;

    // Stores the size and, when it changed, gives the camera the new aspect
    // ratio and tells every listener, inside a render-driver push and pop.
    void setSize(int newWidth, int newHeight);
    void resize(int newWidth, int newHeight) { setSize(newWidth, newHeight); }
    // setSize, unless the viewport follows its render target's size.
    void setRequestedSize(int newWidth, int newHeight);
    // Switching to following takes the render target's size at once.
    void setFollowRenderTargetSize(bool follow);
    bool followsRenderTargetSize() const { return followRenderTargetSize; }

    // Lower-left corner in device pixels, y counted from the bottom; nobody
    // is told.
    void setPosition(int newX, int newY)
    {
        x = newX;
        y = newY;
    }
    int getX() const { return x; }
    int getY() const { return y; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }

    // Gives the camera (not owned, may be null) the aspect ratio and tells
    // every listener.
    void setCamera(Camera* newCamera);
    Camera* getCamera() const { return camera; }

    void setName(const std::string& newName) { name = newName; }
    const std::string& getName() const { return name; }

    void setClearColour(float red, float green, float blue, float alpha);
    const float* getClearColour() const { return clearColour; }

    RenderTarget* getRenderTarget() const { return renderTarget; }
    // Set by RenderTarget::addViewport.
    void setRenderTarget(RenderTarget* target) { renderTarget = target; }

    // A camera is set and neither side is 0.
    bool isValid() const;

    // Makes the viewport current in GL: its clear colour (only when the
    // render driver's record holds another) and its rectangle.
    void apply();

    // Listeners are not owned and are told in the order added; the same
    // listener added twice is told twice. removeListener erases the first
    // occurrence.
    void addListener(ViewportListener* listener);
    void removeListener(ViewportListener* listener);
    const std::vector<ViewportListener*>& getListeners() const { return listeners; }

    // width / height, or 1 when either is 0.
    float getAspectRatio() const;

private:
    std::vector<ViewportListener*> listeners;
    RenderTarget* renderTarget = nullptr;
    Camera* camera = nullptr;
    std::string name;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    float clearColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    bool followRenderTargetSize = false;
};
} // namespace engine3D
