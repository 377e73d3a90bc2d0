/*
 * Carries one unit square through the tessellator's whole life, from creation to destruction, and
 * expects its four corners back as two triangles.
 */
#include "Math/Tessellation/Tessellator.h"

#include <gtest/gtest.h>

using namespace math;

TEST(Tessellator, Smoke)
{
    Tessellator* tess = Tessellator::create(nullptr);
    ASSERT_NE(tess, nullptr);
    const float square[] = {0, 0, 1, 0, 1, 1, 0, 1};
    // The stride is in bytes.
    tess->addContour(2, square, 2 * sizeof(float), 4);
    ASSERT_EQ(tess->tessellate(eTessWindingRulePositive, eTessElementTypePolygons, 3, 2, nullptr), 1);
    EXPECT_EQ(tess->vertexCount(), 4);
    EXPECT_EQ(tess->elementCount(), 2);
    Tessellator::destroy(tess);
}
