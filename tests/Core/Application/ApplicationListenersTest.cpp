/*
 * Checks how core::Application passes events to its listeners and to the site and project
 * managers. RecordingListener objects write one "name:event" entry per call into a shared journal,
 * and the tests compare the journal with the expected order, including when the list changes while
 * it is being walked. Most applications here are only constructed, not started, so the manager
 * slots are filled by fakes where a test needs them. Listeners and fakes are taken out again
 * before they are destroyed, because they die before the application.
 */
#include "ApplicationFixture.h"
#include "FakeManagers.h"

#include "Math/Quaternion.h"
#include "Math/Transform3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using apptest::ApplicationEnvironment;
using apptest::RecordingListener;
using apptest::StartedApplication;
using core::Application;

namespace
{
// An application (not started) with three recording listeners a, b and c.
struct ListenerFixture
{
    // The order of registration is the order of notification, so a, b, c is the base that every
    // expected journal builds on.
    ListenerFixture()
    {
        for (RecordingListener* listener : {&a, &b, &c})
            application.addListener(listener);
    }
    // Runs before the members are destroyed, while listeners and application both exist. A
    // listener that a case has already removed is removed again here, which the list has to
    // accept.
    ~ListenerFixture()
    {
        for (RecordingListener* listener : {&a, &b, &c})
            application.removeListener(listener);
    }

    // The order of the members matters: the application needs the environment around it, and the
    // listeners refer to the journal, so each is declared after what it uses.
    ApplicationEnvironment environment;
    Application application;
    std::vector<std::string> journal;
    RecordingListener a{"a", journal};
    RecordingListener b{"b", journal};
    RecordingListener c{"c", journal};
};
} // namespace

// Each row changes the list before or during a frame and then runs two frames: the first shows
// what the running walk does with the change, the second what the list has become.
TEST(ApplicationListeners, ChangesDuringAFrameFollowTheListRules)
{
    const struct
    {
        const char* name;
        // Called once, before the first frame. A hook it puts in onFrame runs inside update(),
        // after the listener has written its own entry.
        std::function<void(ListenerFixture&)> arrange;
        // The entries of both frames in one sequence, with no mark between them.
        std::vector<std::string> twoFrames;
        // Whether b is still registered after the second frame.
        bool bStays;
    } cases[] = {
        {"b removes itself",
         [](ListenerFixture& f) { f.b.onFrame = [&f] { f.application.removeListener(&f.b); }; },
         {"a:update", "b:update", "c:update", "a:update", "c:update"},
         false},
        {"a removes the later b",
         [](ListenerFixture& f) { f.a.onFrame = [&f] { f.application.removeListener(&f.b); }; },
         {"a:update", "c:update", "a:update", "c:update"},
         false},
        {"b added twice",
         [](ListenerFixture& f) { f.application.addListener(&f.b); },
         {"a:update", "b:update", "c:update", "b:update", "a:update", "b:update", "c:update", "b:update"},
         true},
        {"b added twice removes itself",
         [](ListenerFixture& f) {
             // The list is now a, b, c, b. One removal drops both entries of b, including the one
             // the walk has yet to reach, so c is the last entry of the first frame.
             f.application.addListener(&f.b);
             f.b.onFrame = [&f] { f.application.removeListener(&f.b); };
         },
         {"a:update", "b:update", "c:update", "a:update", "c:update"},
         false},
        // A notification inside a notification: the outer walk keeps its place.
        {"b removes itself and asks for a repaint",
         [](ListenerFixture& f) {
             // The removal comes first, so the inner repaint walk meets only a and c. The outer
             // walk then goes on with c: it neither skips it because the list got shorter nor
             // starts over.
             f.b.onFrame = [&f] {
                 f.application.removeListener(&f.b);
                 f.application.requestRepaint();
             };
         },
         {"a:update", "b:update", "a:repaint", "c:repaint", "c:update", "a:update", "c:update"},
         false},
        {"a adds b again during the frame",
         [](ListenerFixture& f) {
             // An entry appended during the walk is still reached in the same frame: a, b, c
             // becomes a, b, c, b, and the first frame already ends with a second "b:update".
             f.a.onFrame = [&f] {
                 f.a.onFrame = nullptr;
                 f.application.addListener(&f.b);
             };
         },
         {"a:update", "b:update", "c:update", "b:update", "a:update", "b:update", "c:update", "b:update"},
         true},
        {"removing a stranger, twice",
         [](ListenerFixture& f) {
             static std::vector<std::string> elsewhere;
             RecordingListener stranger("s", elsewhere);
             // The stranger was never added, so neither call may disturb a, b or c.
             f.application.removeListener(&stranger);
             f.application.removeListener(&stranger);
         },
         {"a:update", "b:update", "c:update", "a:update", "b:update", "c:update"},
         true},
    };
    for (const auto& c : cases)
    {
        // A new fixture for each row, so hooks and list changes don't carry over to the next.
        ListenerFixture f;
        c.arrange(f);
        f.application.update(0.016f);
        f.application.update(0.016f);
        EXPECT_EQ(f.journal, c.twoFrames) << c.name;
        EXPECT_EQ(f.application.hasListener(&f.b), c.bStays) << c.name;
    }
}

// Four listeners cover the cases: two that stay, one removed beforehand and one that removes
// itself while the shutdown is being told.
TEST(ApplicationListeners, ShutdownTellsEveryListenerStillRegisteredOnce)
{
    StartedApplication started;
    started.buildEngine();
    std::vector<std::string> journal;
    RecordingListener kept("kept", journal);
    RecordingListener removed("removed", journal);
    RecordingListener leaving("leaving", journal);
    Application& application = *started.application;
    for (RecordingListener* listener : {&kept, &removed, &leaving})
        application.addListener(listener);
    application.removeListener(&removed);
    // Leaves the list when told, as the user interface's object does.
    struct LeavingListener : RecordingListener
    {
        LeavingListener(Application& application, std::vector<std::string>& journal)
            : RecordingListener("last", journal), application(application)
        {
        }
        void onApplicationShutdown() override
        {
            // The entry is written before the removal, so the journal proves that the call
            // arrived.
            RecordingListener::onApplicationShutdown();
            // Changes the list in the middle of the shutdown's walk, which has to survive it.
            application.removeListener(this);
        }
        Application& application;
    } last(application, journal);
    application.addListener(&last);

    started.shutdown();
    // The filter that follows keeps only the ":shutdown" entries, so the number of repaints is
    // free to change.
    EXPECT_FALSE(application.isInitialized());
    // The settings written at shutdown ask for repaints first.
    journal.erase(std::remove_if(journal.begin(), journal.end(),
                                 [](const std::string& entry) { return entry.find(":shutdown") == std::string::npos; }),
                  journal.end());
    EXPECT_EQ(journal, (std::vector<std::string>{"kept:shutdown", "leaving:shutdown", "last:shutdown"}));
    // The shutdown itself doesn't empty the list: last is gone because it left, while kept is
    // still registered. Those that stay have to be removed by their owners.
    EXPECT_FALSE(application.hasListener(&last));
    EXPECT_TRUE(application.hasListener(&kept));
    for (RecordingListener* listener : {&kept, &leaving})
        application.removeListener(listener);
}

// Sends each notification through one shared application and expects exactly the entries listed,
// so a notifier wired to the wrong slot, or to two, fails.
TEST(ApplicationListeners, NotifiersReachTheirSlot)
{
    const struct
    {
        std::function<void(Application&)> send;
        std::vector<std::string> received;
    } cases[] = {
        {[](Application& a) { a.notifyHideMenus(); }, {"a:hideMenus"}},
        {[](Application& a) { a.notifySelectedToolChanged(3); }, {"a:tool:3"}},
        {[](Application& a) { a.notifySelectedBrowserChanged(-1); }, {"a:browser:-1"}},
        {[](Application& a) { a.notifyRoomCreated(); }, {"a:roomCreated"}},
        {[](Application& a) { a.notifyDoorDropped(); }, {"a:doorDropped"}},
        {[](Application& a) { a.notifySofaDropped(); }, {"a:sofaDropped"}},
        {[](Application& a) { a.notifyObjectMoved(); }, {"a:objectMoved"}},
        {[](Application& a) { a.notifyObjectSelected(); }, {"a:objectSelected"}},
        {[](Application& a) { a.notifyObjectsRotated(); }, {"a:objectsRotated"}},
        {[](Application& a) { a.notifyObjectsTranslated(); }, {"a:objectsTranslated"}},
        {[](Application& a) { a.notifyMaterialDropped(); }, {"a:materialDropped"}},
        {[](Application& a) { a.notifyBigRoomCreated(); }, {"a:bigRoomCreated"}},
        {[](Application& a) { a.notifyRoofDropped(); }, {"a:roofDropped"}},
        {[](Application& a) { a.requestRepaint(); }, {"a:repaint"}},
        // An empty feedback text is kept quietly; the display flag is told even unchanged.
        {[](Application& a) { a.setFeedbackText(""); }, {}},
        {[](Application& a) { a.setFeedbackText("Saved"); }, {"a:feedback:Saved"}},
        {[](Application& a) {
             // Two calls in one row, so both values are seen whatever the flag was before.
             a.setFeedbackDisplay(false);
             a.setFeedbackDisplay(true);
         },
         {"a:display:0", "a:display:1"}},
    };
    ApplicationEnvironment environment;
    Application application;
    std::vector<std::string> journal;
    RecordingListener listener("a", journal);
    application.addListener(&listener);
    for (const auto& c : cases)
    {
        // Only the journal is cleared between rows; the application's state carries over, so the
        // feedback text set by one row is still there in the next.
        journal.clear();
        c.send(application);
        // The row is named by its first entry; the test for empty keeps front() from being called
        // on a row that expects nothing.
        EXPECT_EQ(journal, c.received) << (c.received.empty() ? "(nothing)" : c.received.front());
    }
    // The rows leave "Saved" behind, so this shows that the quiet case does store its text and
    // doesn't merely skip the notification.
    application.setFeedbackText("");
    EXPECT_EQ(application.feedbackText(), "");
    application.removeListener(&listener);
}

// Builds camera rotations from known angles and checks that compassOrientation gives the yaw back
// in degrees, whatever the pitch. The second half checks when the heading is sent to listeners.
TEST(ApplicationListeners, CompassFollowsTheCameraHeading)
{
    // The heading of a camera turned by `yaw` about z from looking along +Y,
    // then pitched by `pitch` about its own x axis.
    const auto rotation = [](float yawDegrees, float pitchDegrees) {
        const float yaw = yawDegrees * 3.1415927f / 180.0f;
        const float pitch = pitchDegrees * 3.1415927f / 180.0f;
        // A camera looks along its -Z: first turn -Z onto +Y (90 degrees about x).
        const math::Quaternion toPlan(std::cos(0.7853982f), std::sin(0.7853982f), 0.0f, 0.0f);
        // A quaternion holds half the angle: w is its cosine and the axis part its sine. A yaw of
        // -90 degrees gives about (0.7071, 0, 0, -0.7071), and the fixed turn above uses
        // 0.7853982, half of 90 degrees in radians.
        const math::Quaternion turn(std::cos(yaw / 2), 0.0f, 0.0f, std::sin(yaw / 2));
        const math::Quaternion tilt(std::cos(pitch / 2), std::sin(pitch / 2), 0.0f, 0.0f);
        // Read from right to left: the pitch acts first, in the camera's own frame, and the yaw
        // last, about the plan's z. Another order would tilt about the wrong axis and change the
        // expected heading.
        return turn * toPlan * tilt;
    };
    const struct
    {
        const char* name;
        float yaw;
        float pitch;
        // In degrees, positive towards -X: looking along +X is -90. Looking straight down leaves
        // no view direction in the plan, yet the heading must still be 0.
        float heading;
    } cases[] = {
        {"along +Y", 0.0f, 0.0f, 0.0f},
        {"along +X", -90.0f, 0.0f, -90.0f},
        {"along -X", 90.0f, 0.0f, 90.0f},
        {"along -Y", 180.0f, 0.0f, 180.0f},
        {"straight down", 0.0f, -90.0f, 0.0f},
        {"down the +X side", -90.0f, -45.0f, -90.0f},
    };
    for (const auto& c : cases)
    {
        const math::Quaternion q = rotation(c.yaw, c.pitch);
        // Compared without the sign first, because 180 and -180 are the same heading and rounding
        // decides which one comes out.
        EXPECT_NEAR(std::fabs(Application::compassOrientation(q.w, q.x, q.y, q.z)), std::fabs(c.heading), 0.01f)
            << c.name;
        // For the other headings the sign tells left from right, so it is checked too.
        if (c.heading != 180.0f)
        {
            EXPECT_NEAR(Application::compassOrientation(q.w, q.x, q.y, q.z), c.heading, 0.01f) << c.name;
        }
    }

    // Sent only while a site is current.
    ApplicationEnvironment environment;
    Application application;
    std::vector<std::string> journal;
    RecordingListener listener("a", journal);
    application.addListener(&listener);
    math::Transform3 camera;
    // The pitch of -30 must not show in the result: the heading stays -90.
    camera.rotation = rotation(-90.0f, -30.0f);
    // Three calls with the same camera: with no site manager, with a manager that has no site, and
    // with a site. Only the third may reach the journal, which therefore holds a single entry.
    application.onCameraMoved(camera);
    apptest::FakeSiteManager sites;
    application.setArchitectureSiteManager(&sites);
    application.onCameraMoved(camera);
    sites.hasSite = true;
    application.onCameraMoved(camera);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:compass:-90"}));
    EXPECT_NEAR(application.compassCameraOrientation(), -90.0f, 0.01f);
    // The fake dies before the application, so its slot is emptied first.
    application.setArchitectureSiteManager(nullptr);
    application.removeListener(&listener);
}

// Follows a command group from its opening to its close: the site manager is handed the open
// group, then null, and the modified flag is set at the end only if there is something to modify.
TEST(ApplicationListeners, CommandGroupsReachTheSiteAndTheModifiedFlag)
{
    ApplicationEnvironment environment;
    Application application;
    apptest::FakeSiteManager sites;
    apptest::FakeProjectManager projects;
    apptest::FakeProject project;
    application.setArchitectureSiteManager(&sites);
    application.setProjectManager(&projects);

    // Without a project and a site an edit leaves the flag alone.
    application.beginCommandGroup("ApplicationListeners::edit", false);
    // The site manager is told even though it has no current site; the assertion guards the index
    // below.
    ASSERT_EQ(sites.groups.size(), 1u);
    EXPECT_NE(sites.groups[0], nullptr);
    application.endCommandGroup();
    // Null tells the site manager that no group is open any more.
    EXPECT_EQ(sites.groups.back(), nullptr);
    EXPECT_FALSE(application.isProjectModified());

    // Both conditions are met together here; the test doesn't say what either of them does alone.
    projects.current = &project;
    sites.hasSite = true;
    application.beginCommandGroup("ApplicationListeners::edit", false);
    // Nothing is edited between the two calls, so closing the group is itself enough to set the
    // flag; a caller should open one only for a real change.
    application.endCommandGroup();
    EXPECT_TRUE(application.isProjectModified());
    EXPECT_TRUE(application.isUndoable());

    application.setArchitectureSiteManager(nullptr);
    application.setProjectManager(nullptr);
}
