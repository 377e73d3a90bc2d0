#include "Utilities/ColorDistance.h"

#include <gtest/gtest.h>

TEST(ColorDistance, WhiteIsTheD65ReferenceWhite)
{
    const utilities::XyzColor white = utilities::srgbToXyz(255, 255, 255);
    EXPECT_NEAR(white.x, 95.05f, 1e-3f);
    EXPECT_NEAR(white.y, 100.0f, 1e-3f);
    EXPECT_NEAR(white.z, 108.9f, 1e-3f);

    const utilities::LabColor lab = utilities::xyzToLab(white.x, white.y, white.z);
    EXPECT_NEAR(lab.l, 100.0f, 1e-3f);
    // The rounded matrix rows leave a* and b* of white a hundredth away from 0.
    EXPECT_NEAR(lab.a, 0.0f, 0.02f);
    EXPECT_NEAR(lab.b, 0.0f, 0.02f);
}

TEST(ColorDistance, KnownColoursInLab)
{
    // Reference L*a*b* of sRGB colours under D65 (rounded published values).
    struct Case
    {
        int r, g, b;
        float l, a, bStar;
    };
    const Case cases[] = {
        {0, 0, 0, 0.0f, 0.0f, 0.0f},
        {255, 0, 0, 53.24f, 80.09f, 67.20f},
        {0, 255, 0, 87.73f, -86.18f, 83.18f},
        {0, 0, 255, 32.30f, 79.19f, -107.86f},
        {128, 128, 128, 53.59f, 0.0f, 0.0f},
        {10, 10, 10, 2.74f, 0.0f, 0.0f}, // below the linear-segment threshold of both curves
    };
    for (const Case& c : cases)
    {
        const utilities::XyzColor xyz = utilities::srgbToXyz(c.r, c.g, c.b);
        const utilities::LabColor lab = utilities::xyzToLab(xyz.x, xyz.y, xyz.z);
        EXPECT_NEAR(lab.l, c.l, 0.05f) << c.r << "," << c.g << "," << c.b;
        EXPECT_NEAR(lab.a, c.a, 0.05f) << c.r << "," << c.g << "," << c.b;
        EXPECT_NEAR(lab.b, c.bStar, 0.05f) << c.r << "," << c.g << "," << c.b;
    }
}

namespace
{
// Stands in for QColor: the template form needs only red(), green() and blue().
struct Rgb
{
    int r, g, b;
    int red() const { return r; }
    int green() const { return g; }
    int blue() const { return b; }
};
} // namespace

TEST(ColorDistance, DistanceIsCie76)
{
    EXPECT_EQ(utilities::colorDistance(37, 200, 90, 37, 200, 90), 0.0f);
    EXPECT_NEAR(utilities::colorDistance(0, 0, 0, 255, 255, 255), 100.0f, 1e-3f);
    // Symmetric, and the object form agrees with the channel form.
    EXPECT_EQ(utilities::colorDistance(255, 0, 0, 0, 0, 255), utilities::colorDistance(0, 0, 255, 255, 0, 0));
    EXPECT_EQ(utilities::colorDistance(Rgb{255, 0, 0}, Rgb{0, 0, 255}),
              utilities::colorDistance(255, 0, 0, 0, 0, 255));
    // Red to blue: sqrt(20.94^2 + 0.90^2 + 175.06^2) = 176.31 from the Lab values above.
    EXPECT_NEAR(utilities::colorDistance(255, 0, 0, 0, 0, 255), 176.31f, 0.1f);
}
