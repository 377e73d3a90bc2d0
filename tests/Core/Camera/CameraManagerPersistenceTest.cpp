// The camera manager's part of a saved project: round trip, projects of an
// older format, and values that must not survive a load.
#include "CameraManagerFixture.h"

#include "Core/core.pb.h"
#include "Math/math.pb.h"

#include <limits>

using cameratest::CameraManagerFixture;
using cameratest::expectVectorNear;
using cameratest::V3;

namespace
{
// Builds a message as a project would hold it, with state first and position last. The scalars go
// through unclamped, so a row can store values the manager's own setters would refuse, such as a
// zoom of 200 or a NaN. The format version is not part of the message: it is handed to load
// separately.
proto::core::CameraManager message(int32_t state, float zoom, float yaw, float pitch, float distance, float fps,
                                   const V3& position)
{
    proto::core::CameraManager m;
    m.set_perspective_camera_state(state);
    m.set_ortho_zoom(zoom);
    m.set_perspective_yaw(yaw);
    m.set_orbit_pitch(pitch);
    m.set_orbit_distance(distance);
    m.set_fps_pitch(fps);
    m.mutable_position()->set_x(position.x);
    m.mutable_position()->set_y(position.y);
    m.mutable_position()->set_z(position.z);
    return m;
}

// What every load resets, whatever the message.
void expectLoadedDefaults(const CameraManagerFixture& f, const std::string& what)
{
    // Compared exactly, since these are constants the load writes and not results of arithmetic:
    // the yaw is -45 degrees and the pitch -30 degrees, in radians.
    EXPECT_EQ(f.manager->getCameraState(), core::CameraState2D) << what;
    EXPECT_EQ(f.manager->getPrint3DPreviewYaw(), -0.7853982f) << what;
    EXPECT_EQ(f.manager->getPrint3DPreviewPitch(), -0.5235988f) << what;
    EXPECT_EQ(f.manager->getPrint3DPreviewDistance(), 20.0f) << what;
}
} // namespace

// Each value saved here differs from what a new manager starts with (zoom 5, yaw -0.7853982, orbit
// pitch -0.5235988, distance 20, position at the origin), so a field that was not written or not
// read back would show.
TEST(CameraManagerPersistence, SaveThenLoadRoundTrips)
{
    CameraManagerFixture saved;
    saved.host.unlocked = true;
    saved.switchEditionMode(core::eEditionModeState3D);
    saved.manager->setPerspectiveCameraState(core::FPSCamera);
    saved.manager->setOrthoZoom(12.5f);
    saved.manager->setPerspectiveYaw(0.3f);
    saved.manager->setOrbitPitch(-0.7f);
    saved.manager->setOrbitDistance(10.0f);
    saved.manager->setFpsPitch(0.2f);
    saved.manager->setPosition(V3(1, 2, 3));
    proto::core::CameraManager m;
    saved.manager->save(m);
    // In protobuf this is true once all required fields are set. The assertion stops the test
    // here, because loading an incomplete message would make the later failures misleading.
    ASSERT_TRUE(m.IsInitialized());

    CameraManagerFixture loaded;
    loaded.host.unlocked = true;
    loaded.switchEditionMode(core::eEditionModeState3D);
    // Moves the preview distance off its default of 20, and the line above puts the camera in the
    // 3D view, so that expectLoadedDefaults proves that load resets both: 30 must come back as 20,
    // and the 3D state as the plan.
    loaded.manager->setPrint3DPreviewDistance(30.0f);
    // 4 is the format that LoadTable shows being read without conversion; with 3 the yaw and the
    // position would come back changed.
    loaded.manager->load(m, 4);
    EXPECT_EQ(loaded.manager->getPerspectiveCameraState(), core::FPSCamera);
    EXPECT_EQ(loaded.manager->getPresetIndex(), core::FPSCamera);
    EXPECT_EQ(loaded.manager->getOrthoZoom(), 12.5f);
    EXPECT_EQ(loaded.manager->getPerspectiveYaw(), 0.3f);
    EXPECT_EQ(loaded.manager->getOrbitPitch(), -0.7f);
    EXPECT_EQ(loaded.manager->getOrbitDistance(), 10.0f);
    EXPECT_EQ(loaded.manager->getFpsPitch(), 0.2f);
    EXPECT_EQ(loaded.manager->getPosition(), V3(1, 2, 3));
    expectLoadedDefaults(loaded, "round trip");
}

// The message is what the project stores, and the fields after the version are what the manager
// must hold after the load. Stored values that cannot be kept are replaced one by one, without
// rejecting the rest of the message.
TEST(CameraManagerPersistence, LoadTable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        const char* name;
        proto::core::CameraManager message;
        uint32_t version;
        int state;
        float zoom;
        float yaw;
        float pitch;
        float distance;
        V3 position;
    };
    // Below format 4 the axes are converted: the stored (1, 2, 3) becomes (3, 1, 2), the old z
    // coming first, and a yaw of 0 becomes a quarter turn. Out-of-range values are clamped as by
    // the setters of a locked camera: zoom 200 to 100, distance 1 to 2, x 80 to 50. States 0, 3,
    // 10 and 12 come back as 1, the orbital mode. One NaN coordinate discards the whole position,
    // so (NaN, 1, 1) leaves the origin.
    const Row rows[] = {
        {"current project", message(1, 10, 0, -0.6f, 12, 0, V3(1, 2, 3)), 4, 1, 10, 0, -0.6f, 12, V3(1, 2, 3)},
        {"old project", message(1, 10, 0, -0.6f, 12, 0, V3(1, 2, 3)), 3, 1, 10, 1.5707964f, -0.6f, 12, V3(3, 1, 2)},
        {"no version", message(2, 10, 0, -0.6f, 12, 0, V3(1, 2, 3)), 0, 2, 10, 1.5707964f, -0.6f, 12, V3(3, 1, 2)},
        {"out of range", message(1, 200, 0, 0, 1, 0, V3(80, -90, 3)), 4, 1, 100, 0, -0.5235988f, 2,
         V3(50, -50, 3)},
        {"saved in the preview", message(3, 10, 0, -0.6f, 12, 0, V3(1, 2, 3)), 4, 1, 10, 0, -0.6f, 12, V3(1, 2, 3)},
        {"saved as free", message(0, 10, 0, -0.6f, 12, 0, V3(1, 2, 3)), 4, 1, 10, 0, -0.6f, 12, V3(1, 2, 3)},
        {"stored passage to the preview", message(10, 10, 0, -0.6f, 12, 0, V3(1, 2, 3)), 4, 1, 10, 0, -0.6f, 12,
         V3(1, 2, 3)},
        {"NaN everywhere", message(12, nan, nan, nan, nan, nan, V3(nan, 1, 1)), 4, 1, 5, -0.7853982f, -0.5235988f, 20,
         V3(0, 0, 0)},
    };
    for (const Row& row : rows)
    {
        // A new manager for each row: the NaN row expects the starting values, which an earlier
        // row's load would have replaced.
        CameraManagerFixture f;
        f.switchEditionMode(core::eEditionModeState3D);
        f.journal.clear();
        f.manager->load(row.message, row.version);
        EXPECT_EQ(f.manager->getPerspectiveCameraState(), row.state) << row.name;
        EXPECT_EQ(f.manager->getOrthoZoom(), row.zoom) << row.name;
        // The yaw has a small tolerance for the quarter turn added to old projects; the other
        // scalars are stored or clamped without arithmetic and must match exactly.
        EXPECT_NEAR(f.manager->getPerspectiveYaw(), row.yaw, 1e-7f) << row.name;
        EXPECT_EQ(f.manager->getOrbitPitch(), row.pitch) << row.name;
        EXPECT_EQ(f.manager->getOrbitDistance(), row.distance) << row.name;
        expectVectorNear(f.manager->getPosition(), row.position, 0.0f, row.name);
        expectLoadedDefaults(f, row.name);
        // No passage or preview ran its side effects while loading (entering
        // first person in the 3D view clears the selection, as it should).
        if (row.state == core::FPSCamera)
            continue;
        // Looks for the names anywhere in the journal, so repaints and notifications caused by the
        // load are accepted while these three effects are not.
        for (const char* effect : {"restoreSceneLighting", "hideGridAndRestoreLighting", "clearSelection"})
            EXPECT_EQ(f.journalText().find(effect), std::string::npos) << row.name << ": " << f.journalText();
    }

    // A project saved in the preview stores the orbital mode.
    CameraManagerFixture f;
    // The writing half of the rule that the "saved in the preview" row checks for reading: state 3
    // is written as 1, and a message that already holds 3 is read as 1.
    f.manager->setPerspectiveCameraState(core::Print3DPreview);
    proto::core::CameraManager saved;
    f.manager->save(saved);
    EXPECT_EQ(saved.perspective_camera_state(), core::OrbitalCamera);
}

// A load, and each save, is the view the project holds: any change of what
// a save writes makes the view unsaved until the next save. A load whose
// values are clamped holds the clamped view, which needs no save.
TEST(CameraManagerPersistence, TellsAViewMovedSinceTheProjectHeldIt)
{
    // A plain function pointer is enough because the lambdas below capture nothing.
    struct Case
    {
        const char* change;
        void (*apply)(core::CameraManager&);
    };
    // Each change must give a value other than the one loaded below, after clamping, or the view
    // would rightly count as unmoved: for example the zoom goes from 100 to 30 and the orbit
    // distance from 2 to 6.
    const Case cases[] = {
        {"plan zoom", [](core::CameraManager& m) { m.setOrthoZoom(30.0f); }},
        {"yaw", [](core::CameraManager& m) { m.setPerspectiveYaw(1.0f); }},
        {"orbit pitch", [](core::CameraManager& m) { m.setOrbitPitch(-1.0f); }},
        {"orbit distance", [](core::CameraManager& m) { m.setOrbitDistance(6.0f); }},
        {"walker's pitch", [](core::CameraManager& m) { m.setFpsPitch(0.4f); }},
        {"target", [](core::CameraManager& m) { m.setPosition(V3(4, -3, 0)); }},
        {"first person", [](core::CameraManager& m) { m.setPerspectiveCameraState(core::FPSCamera); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.change);
        CameraManagerFixture f;
        // Zoom 200 and distance 1 are stored out of range and held as 100 and 2. Comparing the
        // manager with the raw message would report an unsaved view at once, so the check that
        // follows must be against the clamped values.
        f.manager->load(message(1, 200.0f, 0.5f, -0.6f, 1.0f, 0.0f, V3(1, 2, 0)), 9);
        EXPECT_FALSE(f.manager->hasUnsavedView());
        c.apply(*f.manager);
        EXPECT_TRUE(f.manager->hasUnsavedView());
        proto::core::CameraManager saved;
        // Saving makes the changed view the one the project holds, so the same values that counted
        // as unsaved just before no longer do.
        f.manager->save(saved);
        EXPECT_FALSE(f.manager->hasUnsavedView());
    }

    // The plan's frames hold the camera at the plan's height whatever height
    // the project stored: that is no move, before or after a save.
    CameraManagerFixture f;
    // The project stores a height of 0 and the load leaves the camera in the plan, so the frame
    // below raises the position to 100. If that height counted, opening a project would be enough
    // to mark it unsaved.
    f.manager->load(message(1, 10.0f, 0.5f, -0.6f, 12.0f, 0.0f, V3(1, 2, 0)), 9);
    f.frame(16, 0.016f);
    EXPECT_EQ(f.manager->getPosition().z, 100.0f);
    EXPECT_FALSE(f.manager->hasUnsavedView());
    proto::core::CameraManager saved;
    // This save happens with the height at 100, not at the loaded 0, so the frame after it covers
    // the other order of the two steps.
    f.manager->save(saved);
    f.frame(16, 0.016f);
    EXPECT_FALSE(f.manager->hasUnsavedView());
}
