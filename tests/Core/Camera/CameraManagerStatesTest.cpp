// The camera manager's state machine: the edition mode to camera state
// mapping, what entering each camera and perspective state does (read as the
// exact sequence of host, listener and platform calls), passage durations
// (and an opening that starts at its passage's end),
// the perspective transforms and the entry into the 3D-print preview.
#include "CameraManagerFixture.h"

#include "Engine3D/Camera.h"
#include "Engine3D/Frustum.h"
#include "Math/Transform3.h"

#include <functional>

using cameratest::CameraManagerFixture;
using cameratest::expectVectorNear;
using cameratest::V3;
using cameratest::viewDirection;
using core::CameraManager;

namespace
{
using Step = std::function<void(CameraManagerFixture&)>;

// Captures the mode by value, because the step runs long after this function has returned.
Step mode(core::EEditionModeState m)
{
    return [m](CameraManagerFixture& f) { f.switchEditionMode(m); };
}

// Takes an int and casts it, so that the tables can list states by number and also try 13, beyond
// the named ones.
Step perspective(int state)
{
    return [state](CameraManagerFixture& f) {
        f.manager->setPerspectiveCameraState(static_cast<core::PerspectiveCameraState>(state));
    };
}

// Runs several steps in order as one. The list is copied into the lambda, so the result stays
// valid after the temporary list in a table row is gone.
Step steps(std::vector<Step> list)
{
    return [list](CameraManagerFixture& f) {
        for (const Step& step : list)
            step(f);
    };
}

// The empty setup: the row starts from a new manager, in the plan and with the orbital mode.
const Step kNothing = [](CameraManagerFixture&) {};

// What a project opened with no view shown asks before its edition mode is read.
const Step kAtItsEnd = [](CameraManagerFixture& f) { f.manager->startNextPassageAtItsEnd(); };

// Advances the fixture by one frame of the given length; 0 still runs a frame, which is what lets
// an opening finish without time passing.
Step frameAfter(int64_t milliseconds)
{
    return [milliseconds](CameraManagerFixture& f) { f.frame(milliseconds); };
}

// Runs the setup, forgets what it caused, then runs the step under test.
void play(CameraManagerFixture& f, const Step& setup, const Step& act)
{
    // The journal is cleared between the two, so the expected text lists what the step under test
    // caused and not what led up to it.
    setup(f);
    f.journal.clear();
    act(f);
}
} // namespace

// The edition mode drives the camera state, and some modes drive the perspective state as well, so
// both are checked together with the calls made on the way.
TEST(CameraManagerStates, EditionModeSelectsCameraState)
{
    using namespace core;
    // The journal text holds the calls in order, separated by spaces, with arguments after a
    // colon: "perspective:10 transiting:1" is the new perspective state followed by whether a
    // passage is running.
    struct Row
    {
        const char* name;
        Step setup;
        Step act;
        const char* journal;
        CameraState camera;
        int perspective;
    };
    // Going to Print3D from the plan shows two changes in a row, the camera state first and then
    // perspective state 10, hence two repaints and two "transiting:1". Leaving Print3D while the
    // camera state is already the right one logs just the perspective half. From the 3D view to
    // Print3D nothing changes, so the journal is empty. Entering the 3D view in first person
    // clears the selection and also resets the browser, except with tool state 4.
    const Row rows[] = {
        {"plan stays plan", kNothing, mode(eEditionModeState2D), "", CameraState2D, 1},
        {"3D edition", kNothing, mode(eEditionModeState3D), "moved repaint perspective:1 transiting:0", CameraState3D,
         1},
        {"Print3D", kNothing, mode(eEditionModeStatePrint3D), "moved repaint perspective:1 transiting:0",
         CameraState3D, 1},
        {"2D to 3D", kNothing, mode(eEditionModeStateTransition2DTo3D), "repaint moved repaint transiting:1",
         CameraStateTransition2DTo3D, 1},
        {"2D to Print3D", kNothing, mode(eEditionModeStateTransition2DToPrint3D),
         "repaint moved repaint transiting:1 repaint clearSelection updateToolsForVisitorMode perspective:10 "
         "transiting:1",
         CameraStateTransition2DTo3D, 10},
        {"3D to 2D", mode(eEditionModeState3D), mode(eEditionModeStateTransition3DTo2D), "repaint transiting:1",
         CameraStateTransition3DTo2D, 1},
        {"3D to Print3D keeps the view", mode(eEditionModeState3D), mode(eEditionModeStateTransition3DToPrint3D), "",
         CameraState3D, 1},
        {"Print3D to 2D", kNothing, mode(eEditionModeStateTransitionPrint3DTo2D),
         "repaint transiting:1 repaint perspective:12 transiting:1", CameraStateTransition3DTo2D, 12},
        {"Print3D to 2D while already leaving the 3D view", mode(eEditionModeStateTransition3DTo2D),
         mode(eEditionModeStateTransitionPrint3DTo2D), "repaint perspective:12 transiting:1",
         CameraStateTransition3DTo2D, 12},
        {"3D back to the plan", mode(eEditionModeState3D), mode(eEditionModeState2D), "moved repaint transiting:0",
         CameraState2D, 1},
        {"first person entering the 3D view", perspective(FPSCamera), mode(eEditionModeState3D),
         "clearSelection setSelectedBrowser:0 updateToolsForVisitorMode moved repaint perspective:2 transiting:0",
         CameraState3D, 2},
        {"first person entering the 3D view with 3D tool state 4",
         steps({perspective(FPSCamera), [](CameraManagerFixture& f) { f.host.toolState = 4; }}),
         mode(eEditionModeState3D),
         "clearSelection updateToolsForVisitorMode moved repaint perspective:2 transiting:0", CameraState3D, 2},
    };
    for (const Row& row : rows)
    {
        CameraManagerFixture f;
        play(f, row.setup, row.act);
        // The whole text is compared, so an added, missing or reordered call fails as well as a
        // wrong one.
        EXPECT_EQ(f.journalText(), row.journal) << row.name;
        EXPECT_EQ(f.manager->getCameraState(), row.camera) << row.name;
        EXPECT_EQ(f.manager->getPerspectiveCameraState(), row.perspective) << row.name;
    }
}

// Here the perspective state is set directly, mostly with the camera in the plan, so the entries
// come from that state alone and not from a change of edition mode.
TEST(CameraManagerStates, PerspectiveStateActions)
{
    struct Row
    {
        const char* name;
        Step setup;
        Step act;
        const char* journal;
        // The preset that belongs to the last state at rest: states 0 to 4 select their own index,
        // while the passages 5 to 12 leave the index where it was, here at the orbital 1.
        int presetIndex;
    };
    // Entering first person in the 3D view also ends the selection tool and updates the tools; in
    // the plan the same call logs the analytics entry and the notification alone.
    const char* const visitFrom3D =
        "analytics:Switch_to_Visit_view finishSelectionTool clearSelection setSelectedBrowser:0 "
        "updateToolsForVisitorMode perspective:2 transiting:0";
    // Setting the state already held does nothing, so "orbital twice from free" logs one set of
    // entries. The passages to a target, 8 and 9, tell that a passage runs without announcing a
    // perspective state. State 12 gives "transiting:0" here because the camera is at rest in the
    // plan; the table above gets "transiting:1" for it since there the camera state is a passage
    // too.
    const Row rows[] = {
        {"free", kNothing, perspective(0), "perspective:0 transiting:0", 0},
        {"orbital again", kNothing, perspective(1), "", 1},
        {"orbital twice from free", perspective(0), steps({perspective(1), perspective(1)}),
         "analytics:Switch_to_Aerial_view perspective:1 transiting:0", 1},
        {"first person in the plan", kNothing, perspective(2),
         "analytics:Switch_to_Visit_view perspective:2 transiting:0", 2},
        {"first person in the 3D view", mode(core::eEditionModeState3D), perspective(2), visitFrom3D, 2},
        {"first person in the 3D view with 3D tool state 4",
         steps({mode(core::eEditionModeState3D), [](CameraManagerFixture& f) { f.host.toolState = 4; }}),
         perspective(2),
         "analytics:Switch_to_Visit_view finishSelectionTool clearSelection updateToolsForVisitorMode "
         "perspective:2 transiting:0",
         2},
        {"preview", kNothing, perspective(3), "clearSelection updateToolsForVisitorMode perspective:3 transiting:0",
         3},
        {"thumbnail", kNothing, perspective(4), "perspective:4 transiting:0", 4},
        {"to orbital", kNothing, perspective(5), "repaint restoreSceneLighting perspective:5 transiting:1", 1},
        {"to first person", kNothing, perspective(6), "repaint restoreSceneLighting perspective:6 transiting:1", 1},
        {"to free", kNothing, perspective(7), "repaint perspective:7 transiting:1", 1},
        {"to an orbit target", kNothing, perspective(8), "repaint transiting:1", 1},
        {"to a walker target", kNothing, perspective(9), "repaint transiting:1", 1},
        {"to the preview", kNothing, perspective(10),
         "repaint clearSelection updateToolsForVisitorMode perspective:10 transiting:1", 1},
        {"preview to preview", kNothing, perspective(11), "repaint perspective:11 transiting:1", 1},
        {"out of the preview", kNothing, perspective(12), "perspective:12 transiting:0", 1},
        {"outside the range", kNothing, perspective(13), "", 1},
    };
    for (const Row& row : rows)
    {
        CameraManagerFixture f;
        play(f, row.setup, row.act);
        EXPECT_EQ(f.journalText(), row.journal) << row.name;
        EXPECT_EQ(f.manager->getPresetIndex(), row.presetIndex) << row.name;
    }
    // A value outside the range is still stored.
    CameraManagerFixture f;
    // The journal stays empty for 13, as the table shows, so reading the value back is the one way
    // to see that it was accepted.
    f.manager->setPerspectiveCameraState(static_cast<core::PerspectiveCameraState>(13));
    EXPECT_EQ(f.manager->getPerspectiveCameraState(), 13);
}

// A duration of 1 is a passage that is shown, and 0 one that is finished at its first frame. Which
// of them applies is chosen on entering the passage, from the state being left.
TEST(CameraManagerStates, PassageDurations)
{
    using namespace core;
    struct Row
    {
        const char* name;
        Step setup;
        Step act;
        float duration;
    };
    // Passages from the preview or the free camera take 0 where the same ones from first person
    // take 1. The two rows that enter or leave the preview first start a passage to first person,
    // which sets 1, so the 0 they expect cannot be a leftover. The last three rows show that a
    // request to start at the end serves one passage and lapses at the next frame: after that
    // frame the duration is 1 again, whether or not a passage used the request.
    const Row rows[] = {
        {"3D to 2D", mode(eEditionModeState3D), mode(eEditionModeStateTransition3DTo2D), 1.0f},
        {"2D to 3D", kNothing, mode(eEditionModeStateTransition2DTo3D), 1.0f},
        {"3D to 2D from the preview", steps({perspective(Print3DPreview), mode(eEditionModeState3D)}),
         mode(eEditionModeStateTransition3DTo2D), 0.0f},
        {"2D to 3D from the preview", perspective(Print3DPreview), mode(eEditionModeStateTransition2DTo3D), 0.0f},
        {"move in the plan", kNothing, [](CameraManagerFixture& f) { f.manager->cameraState.set(CameraStateMove2D); },
         1.0f},
        {"to orbital from free", perspective(FreeCamera), perspective(TransitionToOrbital), 0.0f},
        {"to orbital from the preview", perspective(Print3DPreview), perspective(TransitionToOrbital), 0.0f},
        {"to orbital from first person", perspective(FPSCamera), perspective(TransitionToOrbital), 1.0f},
        {"to free from orbital", kNothing, perspective(TransitionToFree), 0.0f},
        {"to free from first person", perspective(FPSCamera), perspective(TransitionToFree), 1.0f},
        {"to first person", kNothing, perspective(TransitionToFPS), 1.0f},
        {"to a walker target", kNothing, perspective(TransitionToFPSTarget), 1.0f},
        {"preview to preview", kNothing, perspective(TransitionPrint3DPreviewToPrint3DPreview), 1.0f},
        {"out of the preview", perspective(TransitionToFPS), perspective(TransitionPrint3DPreviewTo2D), 0.0f},
        {"to the preview", perspective(TransitionToFPS), perspective(TransitionToPrint3DPreview), 0.0f},
        {"opening in the plan", mode(eEditionModeState3D), steps({kAtItsEnd, mode(eEditionModeStateTransition3DTo2D)}),
         0.0f},
        {"opening in the 3D view", kNothing, steps({kAtItsEnd, mode(eEditionModeStateTransition2DTo3D)}), 0.0f},
        {"to 3D after an opening in the plan",
         steps({mode(eEditionModeState3D), kAtItsEnd, mode(eEditionModeStateTransition3DTo2D), frameAfter(0)}),
         mode(eEditionModeStateTransition2DTo3D), 1.0f},
        {"a move after an opening in the plan",
         steps({mode(eEditionModeState3D), kAtItsEnd, mode(eEditionModeStateTransition3DTo2D), frameAfter(0)}),
         [](CameraManagerFixture& f) { f.manager->cameraState.set(CameraStateMove2D); }, 1.0f},
        {"an opening that started no passage by its frame", steps({kAtItsEnd, frameAfter(16)}),
         mode(eEditionModeStateTransition2DTo3D), 1.0f},
    };
    for (const Row& row : rows)
    {
        CameraManagerFixture f;
        play(f, row.setup, row.act);
        // Exact comparison is fine, since 0 and 1 are chosen and not computed.
        EXPECT_EQ(f.manager->getTransitionDuration(), row.duration) << row.name;
    }
}

// A project opened with no view shown before: its first frame ends the
// passage, told to the application, and shows the view at rest where the
// full passage would have brought it, plan or 3D view, with its projection.
TEST(CameraManagerStates, AnOpeningStartsAtThePassagesEnd)
{
    using namespace core;
    // The passage is the mode switched to, and the view is the mode the application must hold once
    // that passage has ended.
    struct Row
    {
        const char* name;
        Step setup;
        EEditionModeState passage;
        EEditionModeState view;
        CameraState camera;
        engine3D::Frustum::EProjectionType projection;
    };
    // A loaded target on a site whose current storey stands on the ground.
    const Step placed = [](CameraManagerFixture& f) {
        // A storey at 0 puts the locked eye level at 1.7 m, whatever height the target stores.
        f.host.storeyAltitude = 0.0f;
        f.manager->setPosition(V3(3, -4, 0));
        f.manager->setPerspectiveYaw(0.5f);
        f.manager->setOrbitPitch(-0.8f);
        f.manager->setOrbitDistance(12.0f);
    };
    // The plan row must enter the 3D view first, because its passage leads out of it; the other
    // two start in the plan.
    const Row rows[] = {
        {"plan", steps({mode(eEditionModeState3D), placed}), eEditionModeStateTransition3DTo2D, eEditionModeState2D,
         CameraState2D, engine3D::Frustum::Orthographic},
        {"orbital 3D view", placed, eEditionModeStateTransition2DTo3D, eEditionModeState3D, CameraState3D,
         engine3D::Frustum::Perspective},
        {"first-person 3D view", steps({placed, perspective(FPSCamera)}), eEditionModeStateTransition2DTo3D,
         eEditionModeState3D, CameraState3D, engine3D::Frustum::Perspective},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The full passage and one frame at rest after it.
        CameraManagerFixture passed;
        // The reference: the same setup, with the passage run in full. The 1000 ms frame covers
        // its duration of 1, and the 16 ms frame lets the view settle at rest.
        row.setup(passed);
        passed.switchEditionMode(row.passage);
        passed.frame(0);
        passed.frame(1000);
        passed.frame(16);

        CameraManagerFixture opened;
        row.setup(opened);
        // Asked after the setup and just before the mode switch, as the request applies to the
        // next passage and lapses with the next frame.
        opened.manager->startNextPassageAtItsEnd();
        opened.switchEditionMode(row.passage);
        // A single frame of no length: the passage must end because its duration is 0, not because
        // time went by.
        opened.frame(0);
        EXPECT_EQ(opened.manager->getCameraState(), row.camera);
        // The manager itself writes the final mode to the host; the test set just the passage.
        EXPECT_EQ(opened.host.mode.get(), row.view);
        EXPECT_FALSE(opened.manager->isTransiting());
        EXPECT_EQ(opened.manager->currentCamera()->getFrustum().type.value(), row.projection);
        // A copy, not a reference, so that the frame below cannot change what it is compared with.
        const math::Transform3 first = opened.manager->getCameraTransform();
        // Compared with a tolerance because the two managers reach the view by different steps,
        // one through a blend and one directly.
        expectVectorNear(first.position, passed.manager->getCameraTransform().position, 1e-4f, "where");
        expectVectorNear(viewDirection(first), viewDirection(passed.manager->getCameraTransform()), 1e-5f,
                         "looking");
        // The next frame finds the view at rest: nothing was left to move.
        opened.frame(16);
        // Exact equality here, unlike above: at rest the same computation must give the same bits,
        // or the view would creep from frame to frame.
        EXPECT_TRUE(opened.manager->getCameraTransform() == first);
    }
}

// Each block computes presets from known parameters and checks them by geometry, that is by where
// the eye is and where it looks, so that no quaternion has to be written out by hand.
TEST(CameraManagerStates, PerspectiveTransforms)
{
    {
        // Construction: the plan seen from 100 m with y up on screen, the
        // presets looking at the origin from above or from eye level.
        CameraManagerFixture f;
        // The starting height of 100 is also the one the plan's frames hold.
        const math::Transform3& plan = f.manager->getTransform2D();
        expectVectorNear(plan.position, V3(0, 0, 100), 0.0f, "plan eye");
        expectVectorNear(viewDirection(plan), V3(0, 0, -1), 1e-6f, "plan looks down");
        expectVectorNear(plan.rotation.rotate(V3(0, 1, 0)), V3(0, 1, 0), 1e-6f, "plan up");
        for (int i = 0; i < 5; ++i)
        {
            // Presets 2 (first person) and 4 (thumbnail) start at height 0, the others at 10. As
            // they look at the origin, the expected direction is the negated eye: (-10, 10, 10)
            // gives (10, -10, -10), normalized to about (0.577, -0.577, -0.577).
            const V3 eye = i == 2 || i == 4 ? V3(-10, 10, 0) : V3(-10, 10, 10);
            const math::Transform3& preset = f.manager->getPreset(i);
            expectVectorNear(preset.position, eye, 0.0f, "preset " + std::to_string(i));
            expectVectorNear(viewDirection(preset), (-eye).normalized(1e-7f), 1e-6f,
                             "preset " + std::to_string(i) + " looks at the origin");
            // The direction alone would leave the roll open; the camera's up axis must not point
            // downwards.
            EXPECT_GE(preset.rotation.rotate(V3(0, 1, 0)).z, 0.0f) << "preset " << i << " upright";
        }
    }

    // The stored target has a height of 8 in all rows, so the expected height tells whether the
    // storey or the stored value was used.
    struct OrbitRow
    {
        const char* name;
        bool unlocked;
        std::optional<float> storey;
        float targetZ;
    };
    // A locked camera orbits a point 1.7 m above the storey: 3 + 1.7 = 4.7. An unlocked camera, or
    // one without a site, keeps the stored 8.
    const OrbitRow orbitRows[] = {
        {"locked on a storey at 3 m", false, 3.0f, 4.7f},
        {"unlocked on a storey at 3 m", true, 3.0f, 8.0f},
        {"locked without a site", false, std::nullopt, 8.0f},
    };
    for (const OrbitRow& row : orbitRows)
    {
        CameraManagerFixture f;
        f.host.unlocked = row.unlocked;
        f.host.storeyAltitude = row.storey;
        f.manager->setPosition(V3(1, 2, 8));
        f.manager->setPerspectiveYaw(0.0f);
        // A pitch of -30 degrees places the eye above the target by 20 x sin(30 degrees) = 10, the
        // difference in height checked below.
        f.manager->setOrbitPitch(-0.5235988f);
        f.manager->computePerspectiveTransform(core::OrbitalCamera);
        const V3 target(1, 2, row.targetZ);
        expectVectorNear(f.manager->getEyeLevelPosition(), target, 1e-6f, row.name);
        const math::Transform3& orbit = f.manager->getPreset(core::OrbitalCamera);
        // 20 is the starting orbit distance, which no row changes.
        EXPECT_NEAR(orbit.position.distance(target), 20.0f, 1e-4f) << row.name;
        EXPECT_NEAR(orbit.position.z - target.z, 10.0f, 1e-4f) << row.name;
        expectVectorNear(viewDirection(orbit), (target - orbit.position).normalized(1e-7f), 1e-5f, row.name);

        // The walker stands on the same eye-level target, looking level along +y at yaw 0.
        f.manager->computePerspectiveTransform(core::FPSCamera);
        // First person uses the target as the eye itself instead of standing 20 m from it. Its own
        // pitch starts at 0, so the orbit pitch of -30 degrees must not tilt the view.
        const math::Transform3& walker = f.manager->getPreset(core::FPSCamera);
        expectVectorNear(walker.position, target, 1e-6f, row.name);
        expectVectorNear(viewDirection(walker), V3(0, 1, 0), 1e-6f, row.name);
    }

    {
        // The preview looks at a target 1.7 m up from 20 m away and turns the
        // camera where it stands, telling nobody.
        CameraManagerFixture f;
        // Unlocked and with a stored height of 8, the case in which the orbital mode would keep 8;
        // the preview must use 1.7 all the same.
        f.host.unlocked = true;
        f.manager->setPosition(V3(1, 2, 8));
        f.manager->setPrint3DPreviewYaw(0.0f);
        // Puts the camera well away from the preview's own position, so that turning it can be
        // told apart from moving it.
        math::Transform3 standing;
        standing.position = V3(30, 30, 30);
        f.manager->setCameraTransform(standing);
        // Placing the camera was itself notified; without this the check for silence below would
        // fail.
        f.journal.clear();
        f.manager->computePerspectiveTransform(core::Print3DPreview);
        const V3 target(1, 2, 1.7f);
        const math::Transform3& preview = f.manager->getPreset(core::Print3DPreview);
        EXPECT_NEAR(preview.position.distance(target), 20.0f, 1e-4f);
        // The preview's starting pitch is -30 degrees too: 1.7 + 20 x 0.5 = 11.7.
        EXPECT_NEAR(preview.position.z, 11.7f, 1e-4f);
        // The direction is taken from the preset's position, not from where the camera stands: the
        // camera at (30, 30, 30) receives the preset's rotation and so does not itself face the
        // target.
        const V3 towards = (target - preview.position).normalized(1e-7f);
        expectVectorNear(viewDirection(preview), towards, 1e-5f, "preview");
        expectVectorNear(f.manager->getCameraTransform().position, V3(30, 30, 30), 0.0f, "camera stays");
        expectVectorNear(viewDirection(f.manager->getCameraTransform()), towards, 1e-5f, "camera turned");
        EXPECT_EQ(f.journalText(), "");

        // The eye comes first and the point looked at second: from (5, 0, 2) to (0, 0, 2) the
        // direction is (-5, 0, 0), normalized to (-1, 0, 0).
        f.manager->setThumbnailView(V3(5, 0, 2), V3(0, 0, 2));
        f.manager->computePerspectiveTransform(core::ThumbnailCamera);
        const math::Transform3& thumbnail = f.manager->getPreset(core::ThumbnailCamera);
        expectVectorNear(thumbnail.position, V3(5, 0, 2), 0.0f, "thumbnail eye");
        expectVectorNear(viewDirection(thumbnail), V3(-1, 0, 0), 1e-6f, "thumbnail direction");
    }
}

// Three starting points: outside Print3D, already in it, and in the middle of a passage between
// two preview framings.
TEST(CameraManagerStates, EnterPrint3DPreview)
{
    {
        CameraManagerFixture f;
        // Moves the pitch off its starting value, so that finding -0.5235988 afterwards proves
        // that entering the preview resets it.
        f.manager->setPrint3DPreviewPitch(-1.0f);
        f.manager->enterPrint3DPreview();
        EXPECT_EQ(f.journalText(),
                  "clearSelection updateToolsForVisitorMode perspective:3 transiting:0 setEditionModeState:2");
        EXPECT_EQ(f.manager->getPerspectiveCameraState(), core::Print3DPreview);
        EXPECT_FLOAT_EQ(f.manager->getPrint3DPreviewPitch(), -0.5235988f);
        // The application's new mode puts the camera in the 3D view.
        f.evaluateEditionMode();
        // Entering the preview writes the new mode to the host; the camera state follows once that
        // mode is evaluated, so this check would be too early before the call above.
        EXPECT_EQ(f.manager->getCameraState(), core::CameraState3D);
    }
    {
        // Already in Print3D: the mode is not written again.
        CameraManagerFixture f;
        // The camera is already in the 3D view and the host already in Print3D, so the journal
        // must match the first case without its final setEditionModeState.
        f.switchEditionMode(core::eEditionModeStatePrint3D);
        f.journal.clear();
        f.manager->enterPrint3DPreview();
        EXPECT_EQ(f.journalText(), "clearSelection updateToolsForVisitorMode perspective:3 transiting:0");
    }
    {
        // Between two preview framings the passage restarts where the camera is.
        CameraManagerFixture f;
        // The clear below removes the entries of this setup, so an empty journal means that the
        // entry into the preview made no recorded call.
        f.manager->setPerspectiveCameraState(core::TransitionPrint3DPreviewToPrint3DPreview);
        f.journal.clear();
        f.manager->enterPrint3DPreview();
        EXPECT_EQ(f.journalText(), "");
        // The state stays at the passage and is not set to Print3DPreview, which would cut the
        // passage short; the host keeps its mode as well.
        EXPECT_EQ(f.manager->getPerspectiveCameraState(), core::TransitionPrint3DPreviewToPrint3DPreview);
        EXPECT_EQ(f.host.mode.value(), core::eEditionModeState2D);
    }
}
