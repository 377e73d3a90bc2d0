// Scene captures on the scene tests' harness (the recording GL table): the
// framing and sizing rules, the framebuffer a capture draws into and reads
// from, the view each capture leaves behind, and how the image files are
// replaced.

#include "ProjectFixture.h"

#include "Core/Camera/CameraManager.h"
#include "Core/Developer/DeveloperModule.h"
#include "Core/Projects/ThumbnailManager.h"
#include "Core/Sites/ArchitectureSiteManager.h"
#include "Core/SkinManager/SkinManager.h"
#include "Engine3D/Camera.h"
#include "Engine3D/Scene.h"
#include "Engine3D/Viewport.h"
#include "Math/AABB3.h"

#include <GL/glew.h>
#include <QImageReader>
#include <QString>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace scenecaptures
{
using core::ThumbnailManager;
using V3 = ThumbnailManager::V3;

// The result of readFile is not looked at. The string starts empty and the tests compare it with
// contents they know, so a failed read shows up as a failed comparison.
std::string readAll(const std::string& path)
{
    std::string bytes;
    platform::FileHelper::readFile(path, bytes);
    return bytes;
}

// What every capture promises to leave as it found it.
struct ViewState
{
    // The snapshot holds copies, so a state taken before a capture stays as it was while the
    // capture changes the cameras and the scene. A value added here must also be read in
    // viewStateOf, compared in operator== and printed in operator<<, or a change to it goes
    // unnoticed or unexplained.
    int32_t capturingMode = 0;
    int32_t editionMode = 0;
    int32_t perspectiveState = 0;
    V3 position;
    float orthoZoom = 0.0f;
    float farPlane = 0.0f;
    std::array<float, 4> clearColour{};
    int viewportWidth = 0;
    int viewportHeight = 0;
    int storey = 0;

    // The floats are compared exactly, so a capture has to put back the very values it found; one
    // recomputed with a rounding error counts as a changed view.
    bool operator==(const ViewState& o) const
    {
        return capturingMode == o.capturingMode && editionMode == o.editionMode &&
               perspectiveState == o.perspectiveState && position == o.position && orthoZoom == o.orthoZoom &&
               farPlane == o.farPlane && clearColour == o.clearColour && viewportWidth == o.viewportWidth &&
               viewportHeight == o.viewportHeight && storey == o.storey;
    }
};

// googletest finds this operator through the namespace of ViewState and prints both states with it
// when an EXPECT_EQ fails. Without it the message would show raw bytes.
std::ostream& operator<<(std::ostream& out, const ViewState& s)
{
    return out << "mode " << s.capturingMode << ", edition " << s.editionMode << ", perspective "
               << s.perspectiveState << ", position (" << s.position.x << ", " << s.position.y << ", "
               << s.position.z << "), zoom " << s.orthoZoom << ", far " << s.farPlane << ", clear ("
               << s.clearColour[0] << ", " << s.clearColour[1] << ", " << s.clearColour[2] << ", "
               << s.clearColour[3] << "), viewport " << s.viewportWidth << " x " << s.viewportHeight << ", storey "
               << s.storey;
}

// Gathers the state from its separate owners: the capture manager, the application, the camera
// manager, the scene and the viewport. The camera manager's instance and its current camera are
// dereferenced here, so a started harness must be alive.
ViewState viewStateOf(core::Application& application)
{
    ViewState state;
    const core::CameraManager& cameras = *core::CameraManager::instance();
    state.capturingMode = application.thumbnailManager()->getCapturingMode();
    state.editionMode = application.getEditionModeState();
    state.perspectiveState = cameras.getPerspectiveCameraState();
    state.position = cameras.getPosition();
    state.orthoZoom = cameras.getOrthoZoom();
    state.farPlane = cameras.currentCamera()->getFarPlane();
    // Copying the four components keeps a later change of the scene's colour from altering a
    // snapshot already taken.
    std::copy_n(application.architectureScene()->getClearColor(), 4, state.clearColour.begin());
    state.viewportWidth = application.viewport()->getWidth();
    state.viewportHeight = application.viewport()->getHeight();
    state.storey = core::Application::currentStoreyIndex();
    return state;
}

// The three operations as their callers make them; each returns whether it
// produced its picture.
struct Operation
{
    const char* name;
    // The path is where an operation puts its image file; the thumbnail goes to memory and ignores
    // it.
    std::function<bool(ThumbnailManager&, const std::string&)> run;
};

// The order matters: the tests below pair readSize and clearInCapture with these entries by index,
// so a new operation needs a value at the same place in those arrays.
const Operation kOperations[] = {
    {"thumbnail",
     [](ThumbnailManager& manager, const std::string&) {
         // The vector starts empty, so bytes found in it afterwards show that a picture was
         // rendered. The 64 x 48 asked for here is the read-back size that
         // DrawsAndReadsInItsOwnFramebuffer expects.
         std::vector<unsigned char> pixels;
         manager.renderThumbnail(pixels, 64, 48);
         return !pixels.empty();
     }},
    {"plan image", [](ThumbnailManager& manager, const std::string& path) { return manager.saveViewImage(path); }},
    {"screenshot", [](ThumbnailManager& manager, const std::string& path) { return manager.takeScreenshot(path); }},
};

// A started application with a current site holding one wall, and the
// application's own capture manager.
struct CaptureHarness : scenetest::SceneManagerHarness
{
    explicit CaptureHarness(bool withSite = true)
    {
        if (withSite)
            scenetest::drawWallAlongX(application(), createSite(), "SceneCaptures::wall");
        else
            // The engine set-up leaves the empty site it wrote the new-project
            // template from.
            core::ArchitectureSiteManager::instance()->clear();
        // The frame comes after the site is drawn or cleared, so a test starts from an application
        // that has already run one frame in that state.
        frame();
    }
    // Fetched from the installed instance on each call; the last test checks that the application
    // hands out this same object.
    ThumbnailManager& manager() { return *ThumbnailManager::instance(); }
    std::string path(const std::string& name) { return environment().home() + "/" + name; }
};

// An enumeration as the recording table writes it ("0x8D40").
std::string hexName(GLenum value)
{
    // The prefix is written by hand because std::showbase together with std::uppercase would give
    // 0X, which would not match the recorded text. Uppercase then affects the digits alone, as in
    // 0x8CA9 for GL_DRAW_FRAMEBUFFER.
    std::ostringstream out;
    out << "0x" << std::hex << std::uppercase << value;
    return out.str();
}

// The draw framebuffer at each recorded call that writes pixels, and the read
// framebuffer of each read-back.
struct FramebufferUse
{
    // Name and arguments of the drawing calls made while framebuffer 0, the window's, was bound
    // for drawing.
    std::vector<std::string> writesToWindow;
    // The read framebuffer, a colon and the arguments: reading 64 x 48 pixels from framebuffer 3
    // gives an entry that starts with "3: 0, 0, 64, 48".
    std::vector<std::string> readBacks;
};

// Replays the recorded calls in order and keeps track of the two bindings, since a drawing or
// reading call does not itself say which framebuffer it works on.
FramebufferUse framebufferUse(const std::vector<rendertest::GLCall>& calls)
{
    FramebufferUse use;
    // The replay assumes that the window's framebuffer is bound for both uses when the recording
    // starts, so the calls have to be cleared at a moment when that holds.
    std::string draw = "0";
    std::string read = "0";
    for (const rendertest::GLCall& call : calls)
    {
        if (call.name == "glBindFramebuffer")
        {
            // The recorded arguments are the target and the framebuffer's name, as in "0x8D40, 3".
            const size_t comma = call.args.find(", ");
            const std::string target = call.args.substr(0, comma);
            const std::string name = call.args.substr(comma + 2);
            // GL_FRAMEBUFFER sets both bindings at once, while the draw and read targets set one
            // each. That is why two separate conditions follow each other and not an else.
            if (target == hexName(GL_FRAMEBUFFER) || target == hexName(GL_DRAW_FRAMEBUFFER))
                draw = name;
            if (target == hexName(GL_FRAMEBUFFER) || target == hexName(GL_READ_FRAMEBUFFER))
                read = name;
        }
        else if (call.name == "glClear" || call.name == "glDrawElements" || call.name == "glDrawArrays" ||
                 call.name == "glBlitFramebuffer")
        {
            // A blit writes to the draw framebuffer, so it is judged by that binding like a clear
            // or a draw. A capture that starts to draw through another GL entry point needs that
            // name added to the condition above, or its writes are not seen here.
            if (draw == "0")
                use.writesToWindow.push_back(call.name + "(" + call.args + ")");
        }
        else if (call.name == "glReadPixels")
        {
            use.readBacks.push_back(read + ": " + call.args);
        }
    }
    return use;
}
} // namespace scenecaptures

using scenecaptures::CaptureHarness;
using scenecaptures::kOperations;
using scenecaptures::V3;
using core::ThumbnailManager;

// Recomputes the eye from the box and compares distance and direction separately, so that a
// failure tells a wrong zoom from a wrong angle. The box's height plays no part in the distance,
// only its width in x and its depth in y.
TEST(SceneCaptures, FramesTheThumbnailCameraFromAboveTheFrontRightCorner)
{
    const struct
    {
        math::AABB3 box;
        float fieldOfView;
        float aspectRatio;
    } cases[] = {
        {math::AABB3(V3(-5.0f, -5.0f, 0.0f), V3(5.0f, 5.0f, 2.0f)), engine3D::Camera::kDefaultFieldOfView, 1.5f},
        {math::AABB3(V3(2.0f, -1.0f, 0.0f), V3(22.0f, 9.0f, 3.0f)), 0.8f, 1.0f},
        {math::AABB3(V3(0.0f, 0.0f, 0.0f), V3(1.0f, 30.0f, 2.5f)), 1.0f, 0.5f},
    };
    // A unit vector: 30 degrees above the horizon, and 30 degrees from the negative y axis towards
    // positive x. Its parts are cos 30 sin 30, -cos 30 cos 30 and sin 30.
    const V3 direction(0.4330127f, -0.75f, 0.5f);
    for (const auto& c : cases)
    {
        V3 eye;
        V3 target;
        ThumbnailManager::frameThumbnailCamera(c.box, c.aspectRatio, c.fieldOfView, eye, target);
        const V3 centre = (c.box.minimum + c.box.maximum) * 0.5f;
        EXPECT_NEAR(target.x, centre.x, 1e-5f);
        EXPECT_NEAR(target.y, centre.y, 1e-5f);
        EXPECT_NEAR(target.z, centre.z, 1e-5f);
        // The field of view is scaled by the aspect ratio before the tangent is taken. For the
        // second box, 20 wide and 10 deep, f is 0.8 and the distance is 20 / (2 tan 0.4) + 5,
        // about 28.65.
        const float f = c.fieldOfView * c.aspectRatio;
        const float distance = std::fabs(c.box.maximum.x - c.box.minimum.x) / (2.0f * std::tan(f / 2.0f)) +
                               std::fabs(c.box.maximum.y - c.box.minimum.y) * 0.5f;
        const V3 offset = eye - target;
        const float length = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
        // The tolerance grows with the distance, as the rounding error of single precision does.
        EXPECT_NEAR(length, distance, 1e-5f * distance);
        EXPECT_NEAR(offset.x / length, direction.x, 1e-5f);
        EXPECT_NEAR(offset.y / length, direction.y, 1e-5f);
        EXPECT_NEAR(offset.z / length, direction.z, 1e-5f);
    }
    // The empty storey's box is centred one metre up.
    V3 eye;
    V3 target;
    ThumbnailManager::frameThumbnailCamera(math::AABB3(V3(-5.0f, -5.0f, 0.0f), V3(5.0f, 5.0f, 2.0f)), 1.0f, 1.0f,
                                           eye, target);
    // Half of the height 2 gives 1. These numbers are exact in binary, so the target can be
    // compared without a tolerance.
    EXPECT_EQ(target, V3(0.0f, 0.0f, 1.0f));

    // A box whose minimum lies above its maximum has no centre.
    ThumbnailManager::frameThumbnailCamera(math::AABB3(V3(1.0f, 0.0f, 0.0f), V3(0.0f, 1.0f, 1.0f)), 1.0f, 1.0f, eye,
                                           target);
    // The box is inverted in x alone, yet the target must be NaN in all three components. A
    // default-constructed box has to give the same result.
    EXPECT_TRUE(std::isnan(target.x) && std::isnan(target.y) && std::isnan(target.z));
    ThumbnailManager::frameThumbnailCamera(math::AABB3(), 1.0f, 1.0f, eye, target);
    EXPECT_TRUE(std::isnan(target.x) && std::isnan(target.y) && std::isnan(target.z));
}

TEST(SceneCaptures, FitsThePlanImageToTheStoreyAndTheTarget)
{
    const struct
    {
        math::AABB3 box;
        int targetWidth;
        int targetHeight;
        // The camera stands 100 above the centre of the box, not above its top: a box from 0 to
        // 2.5 is centred at 1.25, which gives 101.25.
        V3 position;
        int width;
        int height;
        // The zoom is the box's width plus a tenth, also where the height limits the image: 20
        // gives 22, and the box 10 wide and 20 deep gives 11.
        float zoom;
    } cases[] = {
        // Wider than the target: as wide as the target.
        {math::AABB3(V3(0.0f, 0.0f, 0.0f), V3(20.0f, 10.0f, 2.5f)), 1000, 800, V3(10.0f, 5.0f, 101.25f), 1000, 500,
         22.0f},
        // Deeper than the target: as high as it.
        {math::AABB3(V3(-5.0f, -10.0f, 0.0f), V3(5.0f, 10.0f, 3.0f)), 1000, 800, V3(0.0f, 0.0f, 101.5f), 400, 800,
         11.0f},
        // The target's own shape.
        {math::AABB3(V3(0.0f, 0.0f, 0.0f), V3(5.0f, 4.0f, 0.0f)), 1000, 800, V3(2.5f, 2.0f, 100.0f), 1000, 800,
         5.5f},
        // No extent worth fitting: the default size and zoom, over the centre.
        {math::AABB3(V3(0.0f, 0.0f, 0.0f), V3(0.5f, 10.0f, 2.0f)), 1000, 800, V3(0.25f, 5.0f, 101.0f), 100, 100,
         10.0f},
        {math::AABB3(V3(0.0f, 0.0f, 0.0f), V3(8.0f, 0.4f, 2.0f)), 1000, 800, V3(4.0f, 0.2f, 101.0f), 100, 100,
         10.0f},
        // No storey box at all: the origin.
        {math::AABB3(), 1000, 800, V3(0.0f, 0.0f, 100.0f), 100, 100, 10.0f},
    };
    for (const auto& c : cases)
    {
        // The image keeps the box's proportions inside the target. A box of 20 x 10 takes the full
        // width 1000 and so 500 in height; one of 10 x 20 takes the full height 800 and so 400 in
        // width.
        const ThumbnailManager::PlanImageLayout layout =
            ThumbnailManager::planImageLayout(c.box, c.targetWidth, c.targetHeight);
        EXPECT_EQ(layout.width, c.width) << c.width << " x " << c.height;
        EXPECT_EQ(layout.height, c.height) << c.width << " x " << c.height;
        EXPECT_FLOAT_EQ(layout.zoom, c.zoom) << c.width << " x " << c.height;
        EXPECT_EQ(layout.position, c.position) << c.width << " x " << c.height;
    }
}

TEST(SceneCaptures, EncodesIntoATemporaryFileBesideTheImage)
{
    // The name is cut at its first dot and the extension is taken from the last, so shot.1.jpg
    // becomes shot_tmp.jpg. Dots in folder names do not count. The folder stays the same, which
    // lets the later rename stay within one file system.
    const struct
    {
        const char* path;
        const char* temporary;
    } cases[] = {
        {"/home/u/shots/shot.1.jpg", "/home/u/shots/shot_tmp.jpg"},
        {"/home/u.v/plan.png", "/home/u.v/plan_tmp.png"},
        {"/shot.jpg", "/shot_tmp.jpg"},
        // A bare name stays in the working folder rather than at the root.
        {"shot.jpg", "shot_tmp.jpg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThumbnailManager::temporaryImagePath(c.path), c.temporary) << c.path;
}

// The picture is drawn into and read from a framebuffer of the capture's
// own: the window's framebuffer is neither drawn into (no flash on screen)
// nor read (undefined where the window is covered or minimised), and it is
// bound again afterwards.
TEST(SceneCaptures, DrawsAndReadsInItsOwnFramebuffer)
{
    CaptureHarness harness;
    rendertest::RecordingGL& gl = harness.started.gl;
    // In the order of kOperations. The plan image's 100 x 100 is the layout's default size: a
    // fitted image would be 1000 wide or 800 high.
    const std::string readSize[] = {"0, 0, 64, 48", "0, 0, 100, 100", "0, 0, 1000, 800"};
    for (size_t i = 0; i < std::size(kOperations); ++i)
    {
        // Clearing here gives each operation its own recording. The binding check at the end of
        // the previous round ensures that the replay's starting point, framebuffer 0, is right.
        gl.calls.clear();
        EXPECT_TRUE(kOperations[i].run(harness.manager(), harness.path("capture.png"))) << kOperations[i].name;
        const scenecaptures::FramebufferUse use = scenecaptures::framebufferUse(gl.calls);
        // googletest evaluates the streamed message only when the check fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(use.writesToWindow.empty()) << kOperations[i].name << ": " << use.writesToWindow.front();
        ASSERT_EQ(use.readBacks.size(), 1u) << kOperations[i].name;
        // rfind with position 0 tests the start of the text alone; a result of 0 would mean that
        // the pixels came from framebuffer 0.
        EXPECT_NE(use.readBacks[0].rfind("0: ", 0), 0u) << kOperations[i].name << ": " << use.readBacks[0];
        EXPECT_NE(use.readBacks[0].find(readSize[i]), std::string::npos) << use.readBacks[0];
        EXPECT_EQ(gl.value(GL_FRAMEBUFFER_BINDING), 0.0) << kOperations[i].name;
        EXPECT_EQ(gl.count("glGenFramebuffers"), gl.count("glDeleteFramebuffers")) << kOperations[i].name;
    }
}

// A capture in a mode with a white background clears to white; a 3D
// screenshot keeps the scene's colour. Either way the view is as it was.
TEST(SceneCaptures, LeavesTheViewAsItFoundIt)
{
    CaptureHarness harness;
    core::Application& application = harness.application();
    rendertest::RecordingGL& gl = harness.started.gl;
    const struct
    {
        core::EEditionModeState edition;
        // One colour per entry of kOperations, written the way the recording table prints the
        // arguments of glClearColor.
        const char* clearInCapture[3];
    } cases[] = {
        {core::eEditionModeState2D, {"1, 1, 1, 1", "1, 1, 1, 1", "1, 1, 1, 1"}},
        {core::eEditionModeState3D, {"1, 1, 1, 1", "1, 1, 1, 1", "0.25, 0.5, 0.75, 1"}},
    };
    for (const auto& c : cases)
    {
        harness.frameIn(c.edition);
        harness.frame();
        // Set after the mode has been entered, so that entering it cannot replace the colour. The
        // components differ from each other and from white, and they are exact in binary, so they
        // print as written.
        application.architectureScene()->setClearColor(0.25f, 0.5f, 0.75f, 1.0f);
        for (size_t i = 0; i < std::size(kOperations); ++i)
        {
            // A fresh snapshot per operation puts a change down to the operation that made it.
            const scenecaptures::ViewState before = scenecaptures::viewStateOf(application);
            gl.calls.clear();
            EXPECT_TRUE(kOperations[i].run(harness.manager(), harness.path("capture.jpg")))
                << kOperations[i].name << " in edition mode " << c.edition;
            EXPECT_EQ(scenecaptures::viewStateOf(application), before)
                << kOperations[i].name << " in edition mode " << c.edition;
            // A capture may set the clear colour more than once, so the expected one is looked for
            // among all the recorded values.
            const std::vector<std::string> clears = gl.argsOf("glClearColor");
            EXPECT_NE(std::find(clears.begin(), clears.end(), c.clearInCapture[i]), clears.end())
                << kOperations[i].name << " in edition mode " << c.edition;
        }
    }
}

TEST(SceneCaptures, WithoutASiteNothingIsDrawnOrWritten)
{
    CaptureHarness harness(false);
    const std::string existing = harness.path("existing.jpg");
    // These bytes are no image at all; the test needs just contents it can recognise afterwards.
    ASSERT_TRUE(platform::FileHelper::writeBytes(existing, "previous picture"));
    for (const scenecaptures::Operation& operation : kOperations)
    {
        const scenecaptures::ViewState before = scenecaptures::viewStateOf(harness.application());
        harness.started.gl.calls.clear();
        // Both kinds of target are tried: a file that must survive and a name that must not come
        // into being. The snapshot from before both runs is compared after the second.
        EXPECT_FALSE(operation.run(harness.manager(), existing)) << operation.name;
        EXPECT_FALSE(operation.run(harness.manager(), harness.path("new.jpg"))) << operation.name;
        EXPECT_EQ(harness.started.gl.count("glReadPixels"), 0) << operation.name;
        EXPECT_EQ(scenecaptures::readAll(existing), "previous picture") << operation.name;
        EXPECT_FALSE(platform::FileHelper::fileExists(harness.path("new.jpg"))) << operation.name;
        EXPECT_FALSE(platform::FileHelper::fileExists(harness.path("existing_tmp.jpg"))) << operation.name;
        EXPECT_EQ(scenecaptures::viewStateOf(harness.application()), before) << operation.name;
    }
}

// The application's two picture operations go to the installed manager; the
// new image replaces the old one in one rename, so that a failure leaves the
// old one whole.
TEST(SceneCaptures, TheApplicationReplacesImagesWholeOrNotAtAll)
{
    CaptureHarness harness;
    core::Application& application = harness.application();
    const std::string shot = harness.path("shot.1.jpg");
    ASSERT_TRUE(platform::FileHelper::writeBytes(shot, "previous picture"));
    EXPECT_TRUE(application.takeScreenshot(shot));
    // The bytes of this successful capture are the reference for the failures below, which must
    // leave them untouched.
    const std::string written = scenecaptures::readAll(shot);
    ASSERT_GE(written.size(), 2u);
    // FF D8 is the marker that begins a JPEG stream.
    EXPECT_EQ(written.substr(0, 2), "\xff\xd8") << "a JPEG";
    EXPECT_EQ(QImageReader(QString::fromStdString(shot)).size(), QSize(1000, 800));
    EXPECT_FALSE(platform::FileHelper::fileExists(harness.path("shot_tmp.jpg")));

    const std::string plan = harness.path("plan.jpg");
    application.takePrintImageAsScreenshot(plan);
    // The expected size is worked out from the storey's current box with the same target as the
    // screenshot, so the check holds whatever extent the wall gives the storey.
    const ThumbnailManager::PlanImageLayout layout = ThumbnailManager::planImageLayout(
        harness.sceneManager().architectureSiteManager()->architecture()->currentStoreyAABB(), 1000, 800);
    EXPECT_EQ(QImageReader(QString::fromStdString(plan)).size(), QSize(layout.width, layout.height));

    const struct
    {
        const char* fault;
        // The writer receives the pixels, the width, the height and the temporary path, and
        // reports whether it succeeded. Replacing it lets a test fail one chosen step of the
        // capture.
        ThumbnailManager::ImageWriter writer;
        const char* error;
    } faults[] = {
        {"the encoder fails", [](const unsigned char*, int, int, const std::string&) { return false; },
         "ThumbnailManager::takeScreenshot: platform::FileHelper::saveImageToFile error"},
        // A folder where the new file should be: the rename over the old file fails.
        {"the rename fails",
         [](const unsigned char*, int, int, const std::string& temporary) {
             // Creating the folder succeeds, so the capture carries on to the rename, and a folder
             // cannot be renamed over a regular file.
             return platform::FileHelper::mkPath(temporary);
         },
         "ThumbnailManager::takeScreenshot: platform::FileHelper::rename error"},
    };
    for (const auto& f : faults)
    {
        harness.manager().setImageWriter(f.writer);
        EXPECT_FALSE(application.takeScreenshot(shot)) << f.fault;
        EXPECT_EQ(scenecaptures::readAll(shot), written) << f.fault;
        // The two faults log different messages, so a count of one shows that the capture stopped
        // at the intended step and reported it once.
        EXPECT_EQ(harness.environment().countLogged(eLogLevelError, f.error), 1) << f.fault;
    }
    harness.manager().setImageWriter(nullptr);
}

TEST(SceneCaptures, TheProjectThumbnailComesFromTheInstalledManager)
{
    projecttest::ProjectHarness harness;
    ASSERT_NE(dynamic_cast<ThumbnailManager*>(harness.application().thumbnailManager()), nullptr);
    scenetest::drawWallAlongX(harness.application(), *harness.site, "SceneCaptures::thumbnail");
    core::Project& record = harness.addProject("Captured");
    // The archive is saved first because the thumbnail is read back below as an entry of the file
    // at this path.
    ASSERT_TRUE(record.saveArchive(false, record.getFilePath()));
    harness.application().skinManager()->thumbnailRatio.set(1.5f);
    ASSERT_TRUE(record.saveThumbnail());
    // The entry's name ends in bmp, but its bytes are a PNG, as the checks that follow rely on.
    const std::string png = projecttest::entryBytes(record.getFilePath(), "project.proto.bmp");
    // The signature takes 8 bytes, the first chunk's length and type 4 each, and the width and
    // height 4 each: 24 bytes hold everything read here.
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    // PNG stores its integers with the highest byte first. The cast to uint8_t has to come before
    // the widening: where char is signed, a byte of 0x80 or more would otherwise spread its sign
    // over the upper bits.
    const auto bigEndian = [&png](size_t at) {
        return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
               (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
    };
    // The bytes 00 00 02 14 give 2 * 256 + 20 = 532. With the ratio 1.5 set above, the height is
    // 532 / 1.5 = 354.67, stored as 355.
    EXPECT_EQ(bigEndian(16), 532u);
    EXPECT_EQ(bigEndian(20), 355u);
}

TEST(SceneCaptures, TheDeveloperSwitchReachesTheInstalledManager)
{
    CaptureHarness harness;
    core::Application& application = harness.application();
    EXPECT_EQ(application.thumbnailManager(), ThumbnailManager::instance());
    // The developer module takes a plain number; 2 has to arrive in the manager as the plan mode
    // and read back from the module as 2.
    application.developerModule()->setCapturingModeInMainView(2);
    EXPECT_EQ(ThumbnailManager::instance()->getCapturingMode(), ThumbnailManager::eCapturingModePlan);
    EXPECT_EQ(application.developerModule()->capturingModeInMainView(), 2);
    application.developerModule()->setCapturingModeInMainView(0);
}
