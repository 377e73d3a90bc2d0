// The lens flare's arithmetic: where the sun lands on the screen, where the
// elements go, their seeded layout, the visible fraction and the fade.

#include "Engine3D/Camera.h"
#include "Engine3D/LensFlare.h"
#include "Engine3D/SceneNode.h"
#include "Math/Quaternion.h"
#include "Math/Vector2.h"
#include "Math/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using engine3D::LensFlare;
using Vector2f = math::Vector2<float>;
using Vector3f = math::Vector3<float>;

namespace
{
constexpr float kHalfPi = 1.5707964f;

std::vector<LensFlare::FlareElement> layout(uint32_t seed)
{
    std::vector<LensFlare::FlareElement> elements;
    LensFlare::layoutElements(elements, seed);
    return elements;
}

Vector2f centreOf(const LensFlare::FlareElement& element, const Vector2f& origin, const Vector2f& axis)
{
    return origin + axis * element.position;
}
} // namespace

// Only the camera's rotation and projection place the sun: the camera's
// position never moves it.
TEST(LensFlare, SunScreenPositionFollowsTheCameraRotationOnly)
{
    struct Case
    {
        const char* name;
        // From the camera towards the sun.
        Vector3f towardsSun;
        float cameraTurn;
        Vector2f ndc;
    };
    const Case cases[] = {
        {"straight ahead", Vector3f(0.0f, 0.0f, -1.0f), 0.0f, Vector2f(0.0f, 0.0f)},
        {"top edge", Vector3f(0.0f, 1.0f, -1.0f), 0.0f, Vector2f(0.0f, 1.0f)},
        {"right edge", Vector3f(1.0f, 0.0f, -1.0f), 0.0f, Vector2f(1.0f, 0.0f)},
        {"inside", Vector3f(0.5f, 0.25f, -1.0f), 0.0f, Vector2f(0.5f, 0.25f)},
        {"camera turned a quarter about z", Vector3f(0.0f, 1.0f, -1.0f), kHalfPi, Vector2f(1.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        engine3D::SceneNode node;
        engine3D::Camera camera;
        node.attachObject(&camera);
        camera.setFieldOfView(2.0f * 0.7853982f);
        camera.setAspectRatio(1.0f);
        node.setPosition(Vector3f(100.0f, 50.0f, 3.0f));
        node.setRotation(math::Quaternion::fromAxisAngle(Vector3f(0.0f, 0.0f, 1.0f), c.cameraTurn));
        const Vector3f lightDirection = -(c.towardsSun / c.towardsSun.length());
        const Vector2f n = LensFlare::sunScreenPosition(camera, lightDirection);
        EXPECT_NEAR(n.x, c.ndc.x, 1e-5f);
        EXPECT_NEAR(n.y, c.ndc.y, 1e-5f);
        node.detachObject(&camera);
    }
}

TEST(LensFlare, ElementsLieOnTheLineFromTheSunThroughTheCentre)
{
    const std::vector<LensFlare::FlareElement> elements = layout(7);
    Vector2f origin;
    Vector2f axis;

    LensFlare::place(Vector2f(0.5f, 0.5f), 1.5f, origin, axis);
    EXPECT_EQ(origin, Vector2f(0.75f, 0.5f));
    EXPECT_EQ(axis, Vector2f(-2.25f, -1.5f));
    const Vector2f last = centreOf(elements[14], origin, axis);
    EXPECT_NEAR(last.x, -1.5f, 1e-6f);
    EXPECT_NEAR(last.y, -1.0f, 1e-6f);
    for (int i = 0; i < LensFlare::kElementCount; ++i)
    {
        // On the line through the sun and the centre, at (1 - 3 t^2) of the sun's place.
        const float t = float(i) / 14.0f;
        const Vector2f centre = centreOf(elements[size_t(i)], origin, axis);
        EXPECT_NEAR(centre.x, 0.75f * (1.0f - 3.0f * t * t), 1e-5f) << i;
        EXPECT_NEAR(centre.y, 0.5f * (1.0f - 3.0f * t * t), 1e-5f) << i;
    }

    LensFlare::place(Vector2f(0.0f, 0.0f), 1.5f, origin, axis);
    for (const LensFlare::FlareElement& element : elements)
    {
        const Vector2f centre = centreOf(element, origin, axis);
        EXPECT_EQ(centre.x, 0.0f);
        EXPECT_EQ(centre.y, 0.0f);
    }
}

TEST(LensFlare, LayoutIsTheSeedsAndStaysWithinItsBounds)
{
    const auto same = [](const std::vector<LensFlare::FlareElement>& a, const std::vector<LensFlare::FlareElement>& b) {
        for (size_t i = 0; i < a.size(); ++i)
        {
            if (a[i].position != b[i].position || a[i].size != b[i].size || a[i].colour[0] != b[i].colour[0] ||
                a[i].colour[1] != b[i].colour[1] || a[i].colour[2] != b[i].colour[2])
                return false;
        }
        return a.size() == b.size();
    };
    EXPECT_TRUE(same(layout(1), layout(1)));
    EXPECT_TRUE(same(layout(12345), layout(12345)));
    EXPECT_FALSE(same(layout(1), layout(2)));

    for (uint32_t seed : {1u, 2u, 99u, 4000000000u})
    {
        SCOPED_TRACE(seed);
        const std::vector<LensFlare::FlareElement> elements = layout(seed);
        ASSERT_EQ(elements.size(), size_t(LensFlare::kElementCount));
        // The halo: white, on the sun, as high as the viewport.
        EXPECT_EQ(elements[0].position, 0.0f);
        EXPECT_EQ(elements[0].size, 1.0f);
        EXPECT_EQ(elements[0].colour[0] + elements[0].colour[1] + elements[0].colour[2], 3.0f);
        // The last element sits at the end of the axis with no size.
        EXPECT_EQ(elements[14].position, 1.0f);
        EXPECT_EQ(elements[14].size, 0.0f);
        float largest = 0.0f;
        for (int i = 1; i < LensFlare::kElementCount; ++i)
        {
            const LensFlare::FlareElement& element = elements[size_t(i)];
            const float t = float(i) / 14.0f;
            EXPECT_FLOAT_EQ(element.position, t * t);
            // Bounded by the parabola that is 0.5 half-way and 0 at the ends.
            const float u = 2.0f * t - 1.0f;
            EXPECT_GE(element.size, 0.0f);
            EXPECT_LE(element.size, (1.0f - (u * u + 1.0f) * 0.5f) + 1e-6f);
            largest = std::max(largest, element.size);
            for (float channel : element.colour)
            {
                EXPECT_GE(channel, 0.0f);
                EXPECT_LE(channel, 1.0f);
            }
        }
        EXPECT_LE(largest, 0.5f);
        EXPECT_GT(largest, 0.0f);
    }
}

TEST(LensFlare, VisibleFractionOfTheQuerySquare)
{
    struct Case
    {
        uint32_t passed;
        int32_t height;
        int32_t samples;
        float visibility;
    };
    const Case cases[] = {
        {20736, 720, 4, 1.0f},   // 72 x 72 pixels of 4 samples
        {10368, 720, 4, 0.5f},   // half of it
        {21000, 720, 4, 1.0f},   // more than the truncated square: still 1
        {0, 720, 4, 0.0f},       // hidden
        {5184, 720, 1, 1.0f},    // one sample per pixel
        {2592, 720, 0, 0.5f},    // no multisampling counts as one sample
        {3, 9, 4, 1.0f},         // a square under one pixel: any sample shows it
        {0, 9, 4, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(LensFlare::visibilityOf(c.passed, LensFlare::kQuerySize, c.height, c.samples), c.visibility)
            << c.passed << " of height " << c.height << " x " << c.samples;
}

// Frames of 1/60 s: 0 to 1 takes 8 frames (0.1333 s at 7.5 per second), and
// no step passes the target either way.
TEST(LensFlare, FadeMovesAtItsRateAndNeverOvershoots)
{
    const float frame = 1.0f / 60.0f;
    float visibility = 0.0f;
    int frames = 0;
    while (visibility < 1.0f && frames < 100)
    {
        const float next = LensFlare::fade(visibility, 1.0f, frame);
        EXPECT_GT(next, visibility);
        EXPECT_LE(next, 1.0f);
        visibility = next;
        ++frames;
    }
    EXPECT_EQ(frames, 8);

    struct Case
    {
        float visibility;
        float target;
        float dt;
        float expected;
    };
    const Case cases[] = {
        {1.0f, 0.0f, frame, 0.875f},   // fading out at the same rate
        {0.3f, 0.2f, 1.0f, 0.2f},      // a long frame stops at the target
        {0.2f, 0.9f, 10.0f, 0.9f},
        {0.5f, 0.5009f, 0.0f, 0.5009f}, // within 0.001 it snaps to the target
        {0.5f, 0.4991f, 0.0f, 0.4991f},
        {0.5f, 0.6f, 0.0f, 0.5f},      // no time, no change
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(LensFlare::fade(c.visibility, c.target, c.dt), c.expected)
            << c.visibility << " towards " << c.target << " over " << c.dt;
}

TEST(LensFlare, BrightnessFollowsHowDirectlyTheCameraFacesTheSun)
{
    // The light shines along -y: the sun stands at +y.
    const Vector3f light(0.0f, -1.0f, 0.0f);
    struct Case
    {
        float degreesOff;
        float factor;
    };
    const Case cases[] = {{0.0f, 1.0f}, {30.0f, 0.6650635f}, {53.0f, 0.0045376f},
                          {53.2f, 0.0f}, {90.0f, 0.0f},      {180.0f, 0.0f}};
    for (const Case& c : cases)
    {
        const float a = c.degreesOff * 3.14159265f / 180.0f;
        const Vector3f view(std::sin(a), std::cos(a), 0.0f);
        EXPECT_NEAR(LensFlare::alignment(view, light), c.factor, 1e-4f) << c.degreesOff << " degrees";
    }
}
