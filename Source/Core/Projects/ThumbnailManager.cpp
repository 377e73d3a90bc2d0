/*
 * Draws the current site's model at a requested pixel size into an off-screen framebuffer, then
 * hands the pixels back or stores them as an image file. The thumbnail, plan and screenshot
 * operations each set the capturing mode and choose a camera placement, then go through
 * renderCapture, which leaves its result in mPixels. readCapture gives that result out once, and
 * writeCapture takes it from there to a file. The storey, modes and camera values an operation
 * changes belong to the running application, so the order in which they are set, used and put back
 * matters.
 */
#include "Core/Projects/ThumbnailManager.h"

#include "Architecture/Architecture.h"
#include "Core/Application/Application.h"
#include "Core/Application/IArchitectureSiteManager.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/ArchitectureScene.h"
#include "Engine3D/Camera.h"
#include "Engine3D/CaptureFramebuffer.h"
#include "Engine3D/RenderDriver.h"
#include "Engine3D/RenderTarget.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/Viewport.h"
#include "Math/AABB3.h"
#include "Math/Transform3.h"
#include "Platform/FileHelper.h"
#include "Utilities/Log.h"
#include "Utilities/PathUtils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace core
{
namespace
{
// Registers the most recently constructed manager without owning it; null before the first one and
// after the registered one is destroyed.
ThumbnailManager* gInstance = nullptr;

constexpr float kPi = 3.14159265358979f;
// Encoder quality of every stored image.
constexpr int kImageQuality = 70;
// A storey no wider or deeper than this has no shape worth fitting.
constexpr float kMinimumExtent = 0.5f;
// Plan images look at the storey from this height above its centre.
constexpr float kPlanEyeHeight = 100.0f;

using V3 = ThumbnailManager::V3;

bool writeImageFile(const unsigned char* pixels, int width, int height, const std::string& path)
{
    // Pixels are four bytes each with no padding between rows, hence the stride of width * 4.
    return platform::FileHelper::saveImageToFile(pixels, width, height, width * 4, path, width, height,
                                                 platform::FileHelper::ePixelTypeRgba, false, kImageQuality);
}

// A box with a shape: not empty, no NaN.
bool isValidBox(const math::AABB3& box)
{
    return !box.isEmpty() && !box.hasNaN();
}

// Only the plan extents count, and both must exceed the minimum: a storey 8 by 0.4 has no area
// here, while a completely flat one of 8 by 6 has.
bool hasArea(const math::AABB3& box)
{
    return isValidBox(box) && std::fabs(box.maximum.x - box.minimum.x) > kMinimumExtent &&
           std::fabs(box.maximum.y - box.minimum.y) > kMinimumExtent;
}

// The current site's model, or null.
arch::Architecture* currentArchitecture(const Application* application)
{
    IArchitectureSiteManager* sites = application ? application->architectureSiteManager() : nullptr;
    ArchitectureSite* site = sites ? sites->architectureSite() : nullptr;
    return site ? site->architecture() : nullptr;
}

// Sets the edition mode for the picture when it differs: the scene draws in
// it, while the tools and the interface stay as the user left them.
void setEditionMode(Application& application, EEditionModeState state)
{
    if (application.getEditionModeState() != state)
        application.setEditionModeStateForCapture(state);
}

// Puts the scene's clear colour back when it goes: a capture may clear to
// white, and the edition mode's change slot gives the scene the colour of
// each mode an operation passes through.
class ClearColourKeeper
{
public:
    // The scene is held by plain pointer and must outlive the keeper; without a scene both
    // constructor and destructor do nothing.
    explicit ClearColourKeeper(const Application& application) : mScene(application.architectureScene())
    {
        if (mScene)
            std::copy_n(mScene->getClearColor(), 4, mColour.begin());
    }
    ~ClearColourKeeper()
    {
        if (mScene)
            mScene->setClearColor(mColour[0], mColour[1], mColour[2], mColour[3]);
    }
    // A copy would write the saved colour a second time, at a moment its owner did not choose.
    ClearColourKeeper(const ClearColourKeeper&) = delete;
    ClearColourKeeper& operator=(const ClearColourKeeper&) = delete;

private:
    engine3D::Scene* mScene;
    std::array<float, 4> mColour{};
};
} // namespace

ThumbnailManager::ThumbnailManager()
{
    gInstance = this;
}

ThumbnailManager::~ThumbnailManager()
{
    // A manager constructed later may have taken the registration over; destroying the older one
    // must not clear it.
    if (gInstance == this)
        gInstance = nullptr;
}

ThumbnailManager* ThumbnailManager::instance()
{
    return gInstance;
}

// The writer replaces writeImageFile until an empty one is set. It receives the temporary path,
// not the final one, and must leave its file there, because writeCapture renames that file
// afterwards.
void ThumbnailManager::setImageWriter(ImageWriter writer)
{
    mImageWriter = std::move(writer);
}

// Draws one picture with the current camera and puts zoom, position and viewport size back. The
// caller sets the capturing mode beforehand, since it decides the background. The result says
// whether a frame was drawn; whether its pixels could also be read is kept in mPixelsRead, so
// callers still have to check readCapture.
bool ThumbnailManager::renderCapture(const V3& position, float zoom, int width, int height)
{
    // Dropping the previous capture before any early return keeps a failed capture from handing
    // out an older picture.
    mPixels.clear();
    mPixelsRead = false;
    Application* application = Application::instance();
    if (!currentArchitecture(application))
        return false;
    CameraManager* cameras = CameraManager::instance();
    engine3D::Camera* camera = cameras ? cameras->currentCamera() : nullptr;
    // A scene of another type gives null here and is refused below with the other absent parts.
    auto* scene = dynamic_cast<engine3D::ArchitectureScene*>(application->architectureScene());
    engine3D::RenderTarget* target = application->renderTarget();
    engine3D::Viewport* viewport = target && target->getViewportCount() > 0 ? target->getViewport(0) : nullptr;
    if (!camera || !scene || !viewport || width <= 0 || height <= 0)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "ThumbnailManager::renderCapture: nothing to draw a %d x %d picture with", width, height);
        return false;
    }

    // This update comes before the camera is read, so anything it changes there is part of the
    // values saved for restoring.
    application->update(0.0f);
    const float previousZoom = cameras->getOrthoZoom();
    const V3 previousPosition = cameras->getPosition();
    cameras->setPosition(position);
    camera->setAspectRatio(static_cast<float>(width) / static_cast<float>(height));
    cameras->setOrthoZoomUnclamped(zoom);

    const int32_t mode = mCapturingMode.value();
    const ClearColourKeeper clearColour(*application);
    // A 3D screenshot keeps the scene's own clear colour; thumbnails and plans get a white
    // background.
    if (mode == eCapturingModeThumbnail || mode == eCapturingModePlan)
        scene->setClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    const int viewportWidth = viewport->getWidth();
    const int viewportHeight = viewport->getHeight();
    viewport->resize(width, height);
    // Runs again now that camera, clear colour and viewport all have the capture's values, so the
    // frame is drawn from that state.
    application->update(0.0f);

    bool drawn = false;
    // The inner braces destroy the framebuffer before pop, while the pushed driver state is still
    // in force.
    engine3D::RenderDriver::push();
    {
        // The frame goes into a framebuffer of the capture's own: the
        // scene's multisampled picture is resolved into it by the blit, and
        // neither the drawing nor the read-back touches the window.
        engine3D::CaptureFramebuffer framebuffer(width, height);
        // An incomplete framebuffer skips only the drawing: the restoring below still runs, and
        // the function returns false.
        if (framebuffer.isComplete())
        {
            const engine3D::ViewportRect rect{0, 0, width, height};
            scene->render(rect);
            // Bound only after the scene has rendered, because the blit and the read-back are what
            // must work on this framebuffer.
            framebuffer.bind();
            scene->blit(rect);
            mPixelsRead = framebuffer.readPixels(mPixels);
            drawn = true;
        }
    }
    engine3D::RenderDriver::pop();

    viewport->resize(viewportWidth, viewportHeight);
    cameras->setOrthoZoom(previousZoom);
    cameras->setPosition(previousPosition);
    // The scene's own buffers were drawn at the capture's size: the view's
    // next frame draws its picture anew rather than showing them.
    application->requestRepaint();
    return drawn;
}

// Moves the pixels out, so a second call returns false until another capture succeeds. On false
// the caller's vector is left as it was.
bool ThumbnailManager::readCapture(std::vector<unsigned char>& pixels)
{
    if (!mPixelsRead)
        return false;
    pixels = std::move(mPixels);
    // A moved-from vector has unspecified contents, so it is emptied explicitly.
    mPixels.clear();
    mPixelsRead = false;
    return true;
}

// Pure geometry, with no camera touched: the target is the box's centre, and the eye lies on a
// fixed direction at a distance that grows with the box. The field of view is in radians.
void ThumbnailManager::frameThumbnailCamera(const math::AABB3& box, float aspectRatio, float fieldOfView, V3& eye,
                                            V3& target)
{
    // The view angle is scaled linearly by the aspect ratio and serves as the horizontal angle; it
    // must stay below pi, where the tangent of its half changes sign.
    const float f = fieldOfView * aspectRatio;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // An empty box has no centre; the NaN target makes the eye NaN too, as the eye is computed
    // from it.
    target = box.isEmpty() ? V3(nan, nan, nan) : box.center();
    // (0, 1, 0) turned by 30 degrees about +X, then by 210 degrees about +Z:
    // the eye lies 30 degrees above the centre's horizontal plane, on the
    // side of positive x and negative y.
    const float elevation = kPi / 6.0f;
    const float azimuth = 7.0f * kPi / 6.0f;
    const V3 raised(0.0f, std::cos(elevation), std::sin(elevation));
    // With raised = (0, 0.866, 0.5), sin 210° = -0.5 and cos 210° = -0.866, this gives about
    // (0.433, -0.75, 0.5), still of length 1, so distance below is the true distance from the
    // target.
    const V3 direction(-raised.y * std::sin(azimuth), raised.y * std::cos(azimuth), raised.z);
    const float width = std::fabs(box.maximum.x - box.minimum.x);
    const float depth = std::fabs(box.maximum.y - box.minimum.y);
    // The first term fits the width into the angle, the second moves the eye back by half the
    // depth. A box 10 by 10 with f at 90 degrees gives 10 / 2 + 5 = 10.
    const float distance = width / (2.0f * std::tan(f / 2.0f)) + depth * 0.5f;
    eye = target + direction * distance;
}

// Frames with the current camera's field of view and also turns the camera to the result. Without
// a camera manager only the computed points are returned.
void ThumbnailManager::frameThumbnailCamera(const math::AABB3& box, float aspectRatio, V3& eye, V3& target)
{
    CameraManager* cameras = CameraManager::instance();
    engine3D::Camera* camera = cameras ? cameras->currentCamera() : nullptr;
    const float fieldOfView = camera ? camera->getFieldOfView() : engine3D::Camera::kDefaultFieldOfView;
    frameThumbnailCamera(box, aspectRatio, fieldOfView, eye, target);
    if (!cameras)
        return;
    math::Transform3 look = cameras->getCameraTransform();
    look.lookAt(eye, target, V3(0.0f, 0.0f, 1.0f));
    cameras->setCameraTransform(look);
    // The eye is read back from the node, so the caller captures from the position the camera node
    // actually holds.
    eye = cameras->cameraNode()->worldTransform.get().position;
}

// Fits the storey's proportions into the target size. An empty or NaN box keeps the 100 by 100
// default above the origin; a valid box without area, or a target without size, keeps that size
// but is centred on the box.
ThumbnailManager::PlanImageLayout ThumbnailManager::planImageLayout(const math::AABB3& box, int targetWidth,
                                                                    int targetHeight)
{
    PlanImageLayout layout;
    layout.position = V3(0.0f, 0.0f, kPlanEyeHeight);
    layout.width = 100;
    layout.height = 100;
    layout.zoom = 10.0f;
    if (!isValidBox(box))
        return layout;
    layout.position = box.center() + V3(0.0f, 0.0f, kPlanEyeHeight);
    if (!hasArea(box) || targetWidth <= 0 || targetHeight <= 0)
        return layout;
    const float width = std::fabs(box.maximum.x - box.minimum.x);
    const float depth = std::fabs(box.maximum.y - box.minimum.y);
    const float ratio = width / depth;
    const float targetW = static_cast<float>(targetWidth);
    const float targetH = static_cast<float>(targetHeight);
    // The tighter side decides. For an 800 by 600 target, a storey 20 by 10 has ratio 2 against
    // 1.33 and becomes 800 by 400; one 10 by 20 has ratio 0.5 and becomes 300 by 600.
    if (ratio > targetW / targetH)
    {
        layout.width = targetWidth;
        layout.height = static_cast<int>(targetW / ratio);
    }
    else
    {
        layout.width = static_cast<int>(targetH * ratio);
        layout.height = targetHeight;
    }
    // A sliver of a storey would round to no pixels at all.
    layout.width = std::max(layout.width, 1);
    layout.height = std::max(layout.height, 1);
    // The zoom is a view width, as takeScreenshot passes getOrthoWidth for it: a storey 12 wide
    // gets 13.2, which leaves a margin around it.
    layout.zoom = 1.1f * width;
    return layout;
}

// Stays in the folder of the final file, so the later rename does not cross file systems:
// "pictures/plan.png" gives "pictures/plan_tmp.png". The name is cut at its first dot, and a name
// without a dot is kept whole.
std::string ThumbnailManager::temporaryImagePath(const std::string& path)
{
    const std::string folder = utilities::directoryName(path);
    const std::string name = utilities::fileName(path);
    // A bare file name stays beside itself rather than at the root.
    const std::string prefix = folder.empty() && path.find('/') == std::string::npos ? std::string() : folder + "/";
    return prefix + name.substr(0, name.find('.')) + "_tmp." + utilities::fileExtension(path);
}

// Leaves pixels empty on failure. The current storey, edition mode, capturing mode and camera
// state are changed for the picture and put back before returning.
void ThumbnailManager::renderThumbnail(std::vector<unsigned char>& pixels, int width, int height)
{
    pixels.clear();
    Application* application = Application::instance();
    arch::Architecture* architecture = currentArchitecture(application);
    if (!architecture || width <= 0 || height <= 0)
        return;

    // The storey below the top one, which is the roof's.
    const int count = static_cast<int>(architecture->storeyDescs().size());
    // Three storeys give index 1, two give 0, and a single storey is shown itself.
    const int storey = count >= 2 ? count - 2 : 0;
    const int previousStorey = Application::currentStoreyIndex();
    const bool storeyChanged = storey != previousStorey;
    if (storeyChanged)
        Application::setCurrentStoreyIndex(storey);

    CameraManager* cameras = CameraManager::instance();
    engine3D::Camera* camera = cameras ? cameras->currentCamera() : nullptr;
    bool captured = false;
    if (cameras && camera)
    {
        // Made before the edition mode changes and destroyed at the end of this block, after the
        // mode has gone back, so the saved colour has the last word.
        const ClearColourKeeper clearColour(*application);
        const int32_t previousMode = mCapturingMode.value();
        const EEditionModeState previousEdition = application->getEditionModeState();
        setEditionMode(*application, eEditionModeState3D);
        // The storey and mode are already switched, so this update precedes reading the box of the
        // storey to be drawn.
        application->update(0.0f);
        math::AABB3 box = architecture->currentStoreyAABB();
        // An empty or tiny storey would give NaN or a camera almost on top of it; a 10 by 10 box
        // around the origin stands in.
        if (!hasArea(box))
            box = math::AABB3(V3(-5.0f, -5.0f, 0.0f), V3(5.0f, 5.0f, 2.0f));

        const PerspectiveCameraState previousState = cameras->getPerspectiveCameraState();
        cameras->setPerspectiveCameraState(ThumbnailCamera);
        const float aspectRatio = static_cast<float>(width) / static_cast<float>(height);
        camera->setAspectRatio(aspectRatio);
        const float farPlane = camera->getFarPlane();
        // The framing distance grows with the storey, so the far plane is doubled for the capture
        // to keep distant parts from being clipped.
        camera->setFarPlane(farPlane * 2.0f);

        V3 eye;
        V3 target;
        frameThumbnailCamera(box, aspectRatio, eye, target);
        setCapturingMode(eCapturingModeThumbnail);
        cameras->setThumbnailView(eye, target);
        captured = renderCapture(eye, 0.0f, width, height);

        setCapturingMode(previousMode);
        setEditionMode(*application, previousEdition);
        camera->setFarPlane(farPlane);
        // Modes and far plane are back before this update; the perspective camera state follows
        // last.
        application->update(0.0f);
        cameras->setPerspectiveCameraState(previousState);
    }
    if (captured)
        readCapture(pixels);
    // Outside the camera block, so the user's storey returns even when there was no camera to
    // capture with.
    if (storeyChanged)
        Application::setCurrentStoreyIndex(previousStorey);
}

// Stores a plan of the current storey, fitted to the render target's size. Unlike the thumbnail it
// does not change storeys.
bool ThumbnailManager::saveViewImage(const std::string& path)
{
    Application* application = Application::instance();
    if (!application)
        return false;
    bool captured = false;
    PlanImageLayout layout;
    {
        const ClearColourKeeper clearColour(*application);
        const int32_t previousMode = mCapturingMode.value();
        const EEditionModeState previousEdition = application->getEditionModeState();
        setEditionMode(*application, eEditionModeState2D);

        const arch::Architecture* architecture = currentArchitecture(application);
        const engine3D::RenderTarget* target = application->renderTarget();
        // Without a model the empty box yields the default layout, and renderCapture then refuses.
        layout = planImageLayout(architecture ? architecture->currentStoreyAABB() : math::AABB3(),
                                 target ? target->getWidth() : 0, target ? target->getHeight() : 0);
        setCapturingMode(eCapturingModePlan);
        captured = renderCapture(layout.position, layout.zoom, layout.width, layout.height);

        setCapturingMode(previousMode);
        setEditionMode(*application, previousEdition);
        application->update(0.0f);
    }
    if (!captured)
        return false;
    // The file is written once the user's modes are back. The null operation keeps writeCapture
    // from logging, so a failure shows only in the result.
    return writeCapture(path, layout.width, layout.height, nullptr);
}

// Captures the view as the user has it, at the render target's size. The edition mode is only
// read, so no clear colour keeper is needed beyond the one in renderCapture.
bool ThumbnailManager::takeScreenshot(const std::string& path)
{
    Application* application = Application::instance();
    CameraManager* cameras = CameraManager::instance();
    const engine3D::RenderTarget* target = application ? application->renderTarget() : nullptr;
    if (!application || !cameras || !target)
        return false;
    const int32_t previousMode = mCapturingMode.value();
    // A 2D view is captured as a plan and so gets the white background.
    setCapturingMode(application->getEditionModeState() != eEditionModeState2D ? eCapturingModeScreenshot3D
                                                                                : eCapturingModePlan);
    const int width = target->getWidth();
    const int height = target->getHeight();
    const bool captured = renderCapture(cameras->getPosition(), cameras->getOrthoWidth(), width, height);

    setCapturingMode(previousMode);
    application->update(0.0f);
    if (!captured)
        return false;
    return writeCapture(path, width, height, "ThumbnailManager::takeScreenshot");
}

// Consumes the pending capture, even when writing fails. Width and height must be those given to
// renderCapture, as the pixel buffer carries no size of its own. A null operation silences the
// log.
bool ThumbnailManager::writeCapture(const std::string& path, int width, int height, const char* operation)
{
    std::vector<unsigned char> pixels;
    if (!readCapture(pixels))
        return false;
    const std::string temporary = temporaryImagePath(path);
    const bool encoded = mImageWriter ? mImageWriter(pixels.data(), width, height, temporary)
                                      : writeImageFile(pixels.data(), width, height, temporary);
    if (!encoded)
    {
        if (operation)
            utilities::log(eLogLevelError, __FILE__, __LINE__, "%s: platform::FileHelper::saveImageToFile error",
                           operation);
        // A failed encoder may have left a partial file behind; the file at the final path has not
        // been touched yet.
        platform::FileHelper::deleteFile(temporary);
        return false;
    }
    // One rename over the previous file: were it deleted first, a failed
    // rename would leave neither the old picture nor the new one.
    if (!platform::FileHelper::replaceFile(temporary, path))
    {
        if (operation)
            utilities::log(eLogLevelError, __FILE__, __LINE__, "%s: platform::FileHelper::rename error", operation);
        platform::FileHelper::deleteFile(temporary);
        return false;
    }
    return true;
}
} // namespace core
