/*
 * Checks how sizes and cameras travel from a render target through its viewports to listeners and
 * cameras, and which GL calls that costs. Listeners write into one shared journal, so a single
 * comparison covers who was told, in what order and how deep the render driver's stack was. A
 * recording GL stands in for the real one, and its call list is cleared just before the step under
 * test. The last test follows a pick layer as it registers with one viewport after another.
 */
#include "Engine3D/Viewport.h"

#include "Engine3D/Camera.h"
#include "Engine3D/PickLayer.h"
#include "Engine3D/RenderDriver.h"
#include "Engine3D/RenderTarget.h"
#include "Engine3D/ViewportListener.h"

#include "RecordingGL.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using engine3D::Camera;
using engine3D::RenderDriver;
using engine3D::RenderTarget;

namespace
{
// Writes what it is told into a shared journal, with the depth of the render
// driver's stack at that moment; an optional action runs on a size change.
class JournalListener : public engine3D::ViewportListener
{
public:
    // The journal is held by reference and has to outlive the listener. Here it belongs to the
    // fixture, which is destroyed after the locals of a test body.
    JournalListener(std::string name, std::vector<std::string>& journal) : name(std::move(name)), journal(journal) {}

    void onViewportSizeChanged(int width, int height) override
    {
        // The entry is written before the optional action runs, so a listener that removes itself
        // still shows that it was told. The depth is read during the call, which shows whether the
        // bracket is open at that moment.
        journal.push_back(name + " size " + std::to_string(width) + "x" + std::to_string(height) + " depth " +
                          std::to_string(RenderDriver::getStackDepth()));
        if (onSize)
            onSize();
    }
    void onViewportCameraChanged(Camera* camera) override
    {
        journal.push_back(name + (camera ? " camera" : " no camera"));
    }

    // May stay empty; calling an empty std::function throws, hence the test before the call.
    std::function<void()> onSize;

private:
    std::string name;
    std::vector<std::string>& journal;
};

// The fixture shares its name with the class under test and hides it inside the test bodies, so
// those have to write engine3D::Viewport in full.
class Viewport : public ::testing::Test
{
protected:
    rendertest::RecordingGL gl;
    std::vector<std::string> journal;
};

// One resize of the target reaches the two following viewports in the order they were added, each
// telling its own listeners in order, and the background callback comes last. The third viewport
// does not follow and keeps 100x50.
TEST_F(Viewport, TargetResizeTellsFollowingViewportsInsideOneBracket)
{
    RenderTarget target;
    engine3D::Viewport first, second, fixed;
    Camera camera;
    first.setCamera(&camera);
    fixed.setSize(100, 50);
    for (engine3D::Viewport* viewport : {&first, &second, &fixed})
        target.addViewport(viewport);
    // Following is switched on before the listeners are added, so the journal starts with the
    // resize itself.
    first.setFollowRenderTargetSize(true);
    second.setFollowRenderTargetSize(true);
    JournalListener a("a", journal), b("b", journal), c("c", journal), d("d", journal);
    first.addListener(&a);
    first.addListener(&b);
    second.addListener(&c);
    fixed.addListener(&d);
    target.setBackgroundSizeCallback([this](int width, int height) {
        journal.push_back("background " + std::to_string(width) + "x" + std::to_string(height) + " depth " +
                          std::to_string(RenderDriver::getStackDepth()));
    });
    // Drops the calls of the setup, so that the glUseProgram count below belongs to the resize.
    gl.calls.clear();

    target.setSize(800, 600);

    // The target's bracket holds two records, each viewport's adds one.
    EXPECT_EQ(journal, (std::vector<std::string>{"a size 800x600 depth 3", "b size 800x600 depth 3",
                                                 "c size 800x600 depth 3", "background 800x600 depth 2"}));
    // Every record pushed during the resize has been popped again.
    EXPECT_EQ(RenderDriver::getStackDepth(), 0u);
    EXPECT_EQ(second.getWidth(), 800);
    EXPECT_EQ(second.getHeight(), 600);
    EXPECT_EQ(fixed.getWidth(), 100);
    EXPECT_EQ(fixed.getHeight(), 50);
    // The camera of a following viewport gets the new aspect ratio without being set again.
    EXPECT_FLOAT_EQ(camera.getAspectRatio(), 800.0f / 600.0f);
    EXPECT_GT(gl.count("glUseProgram"), 0); // the brackets restored the state

    journal.clear();
    gl.calls.clear();
    // Setting the size it already has does nothing: no listener, no background callback and no GL
    // call. Clearing the callback in between does not make the size count as new.
    target.setSize(800, 600);
    target.setBackgroundSizeCallback(nullptr);
    target.setSize(800, 600);
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(gl.calls.empty());
    target.setSize(640, 480); // without a background callback
    // Three entries are the listeners a, b and c; the cleared callback adds none.
    EXPECT_EQ(journal.size(), 3u);
}

// A requested size takes effect at once while the viewport does not follow its target, and has no
// visible effect while it does.
TEST_F(Viewport, FollowingAndRequestedSizes)
{
    RenderTarget target;
    target.setSize(1024, 768);
    engine3D::Viewport viewport;
    JournalListener listener("v", journal);
    viewport.addListener(&listener);
    target.addViewport(&viewport);
    // Being added to a target of 1024x768 does not resize a viewport by itself.
    EXPECT_EQ(viewport.getWidth(), 0); // not following yet

    viewport.setRequestedSize(300, 200);
    viewport.setFollowRenderTargetSize(true);
    viewport.setFollowRenderTargetSize(true);
    viewport.setRequestedSize(10, 10);
    // Four calls give two entries: 300x200 from the request, then 1024x768 from following.
    // Following again and the request for 10x10 announce nothing. Without a target's bracket
    // around it, the viewport's own gives depth 2.
    EXPECT_EQ(journal, (std::vector<std::string>{"v size 300x200 depth 2", "v size 1024x768 depth 2"}));
    EXPECT_EQ(viewport.getWidth(), 1024);

    RenderTarget small;
    small.setSize(640, 480);
    engine3D::Viewport follower;
    // The other order: following is set before there is a target, and the size is taken over when
    // the viewport is added.
    follower.setFollowRenderTargetSize(true);
    small.addViewport(&follower);
    EXPECT_EQ(follower.getWidth(), 640);
    EXPECT_EQ(follower.getHeight(), 480);
    EXPECT_EQ(follower.getRenderTarget(), &small);
}

// A height of 0 would make width / height a division by zero, so the camera gets 1 instead. The
// size itself is still stored and announced as 640x0, but the viewport is not valid until it has a
// height; 640x320 then gives 2.
TEST_F(Viewport, ZeroHeightGivesAspectOne)
{
    engine3D::Viewport viewport;
    Camera camera;
    viewport.setCamera(&camera);
    JournalListener listener("v", journal);
    viewport.addListener(&listener);
    viewport.setSize(640, 0);
    EXPECT_EQ(camera.getAspectRatio(), 1.0f);
    EXPECT_EQ(journal, std::vector<std::string>{"v size 640x0 depth 2"});
    EXPECT_FALSE(viewport.isValid());
    viewport.setSize(640, 320);
    EXPECT_EQ(camera.getAspectRatio(), 2.0f);
    EXPECT_TRUE(viewport.isValid());
}

// Setting the same camera twice announces it once, and taking it away is announced as well.
TEST_F(Viewport, CameraChangesAreToldOnce)
{
    engine3D::Viewport viewport;
    // Sized before the listener is added, so the journal holds camera entries only.
    viewport.setSize(300, 100);
    JournalListener listener("v", journal);
    viewport.addListener(&listener);
    Camera camera;
    gl.calls.clear();
    viewport.setCamera(&camera);
    viewport.setCamera(&camera);
    viewport.setCamera(nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"v camera", "v no camera"}));
    // The camera took 300 / 100 when it was set and keeps it after being detached.
    EXPECT_EQ(camera.getAspectRatio(), 3.0f);
    EXPECT_TRUE(gl.calls.empty()); // no bracket around a camera change
}

// A listener may remove itself from within its callback, and the ones after it must still be told.
// Adding a listener twice is allowed and means being told twice.
TEST_F(Viewport, ListenersMayLeaveWhileBeingTold)
{
    engine3D::Viewport viewport;
    JournalListener first("first", journal), second("second", journal), third("third", journal);
    for (JournalListener* listener : {&first, &second, &third})
        viewport.addListener(listener);
    viewport.addListener(&third);
    // Removes the second of four entries while the viewport is going through them; the two entries
    // of third behind it must not be skipped.
    second.onSize = [&] { viewport.removeListener(&second); };
    viewport.setSize(10, 20);
    EXPECT_EQ(journal, (std::vector<std::string>{"first size 10x20 depth 2", "second size 10x20 depth 2",
                                                 "third size 10x20 depth 2", "third size 10x20 depth 2"}));
    // One occurrence of third is removed at a time.
    viewport.removeListener(&third);
    EXPECT_EQ(viewport.getListeners(), (std::vector<engine3D::ViewportListener*>{&first, &third}));
}

// The viewport rectangle is sent with each apply, whereas the clear colour is sent by the first
// apply and not repeated by the second.
TEST_F(Viewport, ApplySetsTheClearColourOnlyWhenItChanges)
{
    engine3D::Viewport viewport;
    viewport.setPosition(4, 8);
    viewport.setSize(640, 480);
    viewport.setClearColour(0.2f, 0.4f, 0.6f, 1.0f);
    gl.calls.clear();
    viewport.apply();
    viewport.apply();
    EXPECT_EQ(gl.argsOf("glClearColor"), std::vector<std::string>{"0.2, 0.4, 0.6, 1"});
    EXPECT_EQ(gl.argsOf("glViewport"), (std::vector<std::string>{"4, 8, 640, 480", "4, 8, 640, 480"}));
}
} // namespace

namespace
{
// A pick layer listens to the viewport it is attached to: construction registers it, a move takes
// it from the old list and appends it to the new one, and destruction removes it.
TEST_F(Viewport, PickLayerMovesBetweenViewports)
{
    engine3D::Viewport first, second;
    JournalListener other("other", journal);
    second.addListener(&other);
    const std::vector<engine3D::ViewportListener*> none;
    {
        engine3D::PickLayer layer(&first);
        EXPECT_EQ(layer.getViewport(), &first);
        EXPECT_EQ(first.getListeners(), std::vector<engine3D::ViewportListener*>{&layer});
        gl.calls.clear();
        // Setting the viewport it already has must not open a bracket, so no GL call is recorded.
        layer.setViewport(&first);
        EXPECT_TRUE(gl.calls.empty());

        layer.setViewport(&second);
        EXPECT_EQ(first.getListeners(), none);
        // The layer goes behind the listener that was there first.
        EXPECT_EQ(second.getListeners(), (std::vector<engine3D::ViewportListener*>{&other, &layer}));
        EXPECT_GT(gl.count("glUseProgram"), 0); // moved inside a bracket
        EXPECT_EQ(RenderDriver::getStackDepth(), 0u);
        second.setSize(30, 20); // the layer keeps the empty callbacks
        EXPECT_EQ(journal, std::vector<std::string>{"other size 30x20 depth 2"});

        layer.setViewport(nullptr);
        EXPECT_EQ(second.getListeners(), std::vector<engine3D::ViewportListener*>{&other});
        // Attached once more so that the destructor, at the end of this block, has a registration
        // to remove.
        layer.setViewport(&first);
    }
    // A destroyed layer is no longer told.
    EXPECT_EQ(first.getListeners(), none);
    // A layer may also be built with no viewport at all.
    engine3D::PickLayer unattached(nullptr);
    EXPECT_EQ(unattached.getViewport(), nullptr);
}
} // namespace
