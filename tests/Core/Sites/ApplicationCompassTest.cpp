/*
 * Feeds camera transforms to the application and checks the compass heading it reports. The same
 * cases run first without a site, where nothing may be sent, and then with one, where a move must
 * give one journal entry and the right angle. Clearing the site has to silence the compass again.
 */
#include "SiteFixture.h"

#include "Math/Transform3.h"

#include <cmath>

using sitetest::SiteFixture;

namespace
{
// The transform of a camera at the eye looking at the target, as a camera
// node places itself.
math::Transform3 cameraLookingAt(const math::Vector3<float>& eye, const math::Vector3<float>& target,
                                 const math::Vector3<float>& up = math::Vector3<float>(0.0f, 0.0f, 1.0f))
{
    engine3D::SceneNode camera("Camera");
    // up must not be parallel to the line of sight, or the camera's roll is undefined; the
    // straight-down case therefore passes +X instead of the default +Z.
    camera.lookAt(eye, target, up);
    return camera.transform.value();
}
} // namespace

TEST(ApplicationCompass, HeadingOfTheCameraWhileASiteIsCurrent)
{
    SiteFixture fixture;
    core::Application& application = fixture.application;
    const math::Vector3<float> eye(1.0f, 2.0f, 1.6f);
    const struct
    {
        const char* name;
        math::Transform3 camera;
        // Degrees from +Y, positive counter-clockwise seen from above: (5, 0) gives atan2(-5, 0) =
        // -90 and (-5, 0) gives 90. The -3 in Z of the tilted case leaves the heading at -90, and
        // a vertical view is expected to give 0.
        float heading;
    } cases[] = {
        {"along +Y", cameraLookingAt(eye, eye + math::Vector3<float>(0.0f, 5.0f, 0.0f)), 0.0f},
        {"along +X", cameraLookingAt(eye, eye + math::Vector3<float>(5.0f, 0.0f, 0.0f)), -90.0f},
        {"along -X", cameraLookingAt(eye, eye + math::Vector3<float>(-5.0f, 0.0f, 0.0f)), 90.0f},
        {"along +X, looking down", cameraLookingAt(eye, eye + math::Vector3<float>(5.0f, 0.0f, -3.0f)),
         -90.0f},
        {"straight down", cameraLookingAt(eye, eye - math::Vector3<float>(0.0f, 0.0f, 10.0f),
                                          math::Vector3<float>(1.0f, 0.0f, 0.0f)),
         0.0f},
    };

    // No site yet: nothing is sent.
    for (const auto& c : cases)
        application.onCameraMoved(c.camera);
    EXPECT_TRUE(fixture.journal.empty());

    fixture.manager.createArchitectureSite();
    for (const auto& c : cases)
    {
        // Drops the entries of the site's creation and of the previous case, so the count below
        // belongs to one move.
        fixture.journal.clear();
        application.onCameraMoved(c.camera);
        // Once, with the heading (the listener writes it truncated).
        ASSERT_EQ(fixture.journal.size(), 1u) << c.name;
        EXPECT_EQ(fixture.journal[0].rfind("app:compass:", 0), 0u) << c.name;
        EXPECT_NEAR(application.compassCameraOrientation(), c.heading, 0.01f) << c.name;
    }

    // Gone with the site.
    fixture.manager.clear();
    fixture.journal.clear();
    // This heading of -90 differs from the last one sent, 0, so the silence cannot come from an
    // unchanged value.
    application.onCameraMoved(cases[1].camera);
    EXPECT_TRUE(fixture.journal.empty());
}
