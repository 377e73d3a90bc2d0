/*
 * Projects the triangles of a model into a square picture and draws them either as pixels or as
 * SVG. The constructor does the shared work: it gathers the visible triangles, lights each with
 * one flat colour, turns them to the view and fits them to the square. rgba and svg then only read
 * the stored triangles, so they can be called in either order and repeatedly. They differ in how
 * they hide surfaces: rgba compares depths at each sample, svg paints whole triangles from back to
 * front.
 */
#include "ShapePicture.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace samplecatalogue
{
namespace
{
// The view: turned 30 degrees about the vertical, looking 25 degrees down.
constexpr float kYaw = 0.5236f;
constexpr float kPitch = 0.4363f;
// The light's direction (towards it), and how much light every face gets.
constexpr float kLight[3] = {-0.45f, -0.65f, 0.61f};
// A face turned away from the light keeps this share, and the rest scales with the angle. A face
// pointing straight up gets 0.45 + 0.55 * 0.61, about 0.79 of its colour.
constexpr float kAmbient = 0.45f;
// The share of the square the model fills.
constexpr float kFill = 0.88f;

// A corner after turning, still in model units; a larger depth is farther away.
struct Viewed
{
    float across, up, depth;
};

Viewed view(float x, float y, float z)
{
    // A parallel projection with z upwards: first the turn about z, then the tilt. Distance does
    // not shrink anything, so depth serves only for hiding. The point (0, 0, 1) lands at up 0.91
    // and depth -0.42, so higher points count as nearer.
    const float turnedX = x * std::cos(kYaw) - y * std::sin(kYaw);
    const float turnedY = x * std::sin(kYaw) + y * std::cos(kYaw);
    return {turnedX, z * std::cos(kPitch) + turnedY * std::sin(kPitch),
            turnedY * std::cos(kPitch) - z * std::sin(kPitch)};
}
} // namespace

ShapePicture::ShapePicture(const std::vector<ShapePart>& parts, const ColourOf& colourOf, int size)
    : mSize(size)
{
    std::vector<Viewed> corners;
    std::vector<Rgb> colours;
    for (const ShapePart& part : parts)
    {
        // Hidden parts are left out before the fitting, so they do not shrink the visible ones
        // either.
        if (!part.visible)
            continue;
        for (const ShapePiece& piece : part.pieces)
        {
            const Rgb colour = colourOf(piece.material);
            const std::vector<float>& p = piece.mesh.trianglePositions;
            const std::vector<float>& n = piece.mesh.triangleNormals;
            // Nine floats make a triangle and an incomplete tail is ignored. There must be one
            // normal, three floats, for each triangle. colours gets one entry and corners three,
            // which keeps colours[t] in step with corners[3t] to corners[3t + 2].
            for (size_t t = 0; t * 9 + 8 < p.size(); ++t)
            {
                const float lit = kAmbient + (1.0f - kAmbient) * std::max(0.0f, n[t * 3] * kLight[0] +
                                                                                     n[t * 3 + 1] * kLight[1] +
                                                                                     n[t * 3 + 2] * kLight[2]);
                colours.push_back(Rgb::quantized(int(colour.r * lit), int(colour.g * lit), int(colour.b * lit)));
                for (int k = 0; k < 3; ++k)
                    corners.push_back(view(p[t * 9 + k * 3], p[t * 9 + k * 3 + 1], p[t * 9 + k * 3 + 2]));
            }
        }
    }
    // With nothing visible there are no extents to fit. The picture stays empty: rgba gives only
    // transparent pixels and svg a drawing without polygons.
    if (corners.empty())
        return;
    float minimum[2] = {FLT_MAX, FLT_MAX}, maximum[2] = {-FLT_MAX, -FLT_MAX};
    for (const Viewed& c : corners)
    {
        minimum[0] = std::min(minimum[0], c.across);
        maximum[0] = std::max(maximum[0], c.across);
        minimum[1] = std::min(minimum[1], c.up);
        maximum[1] = std::max(maximum[1], c.up);
    }
    // One scale for both directions keeps the proportions, and the larger extent decides it. At
    // size 128, a model 2 wide and 1 high gets 112.64 / 2 = 56.32 pixels a unit and a margin of
    // 7.68 at the left and right. The 1e-3 prevents a division by zero when all corners coincide.
    const float scale = kFill * float(size) / std::max({maximum[0] - minimum[0], maximum[1] - minimum[1], 1e-3f});
    const float centre[2] = {(minimum[0] + maximum[0]) / 2.0f, (minimum[1] + maximum[1]) / 2.0f};
    for (size_t t = 0; t < colours.size(); ++t)
    {
        Triangle triangle;
        for (int k = 0; k < 3; ++k)
        {
            const Viewed& c = corners[t * 3 + k];
            triangle.x[k] = float(size) / 2.0f + (c.across - centre[0]) * scale;
            // The sign changes because up grows upwards while pixel rows grow downwards.
            triangle.y[k] = float(size) / 2.0f - (c.up - centre[1]) * scale;
            triangle.depth[k] = c.depth;
        }
        triangle.colour = colours[t];
        mTriangles.push_back(triangle);
    }
}

std::vector<uint8_t> ShapePicture::rgba() const
{
    // Drawn with a depth buffer at twice the size.
    const int big = mSize * 2;
    std::vector<float> depth(size_t(big) * big, FLT_MAX);
    std::vector<Rgb> colour(size_t(big) * big);
    for (const Triangle& t : mTriangles)
    {
        const float x[3] = {t.x[0] * 2, t.x[1] * 2, t.x[2] * 2};
        const float y[3] = {t.y[0] * 2, t.y[1] * 2, t.y[2] * 2};
        // Twice the signed area. Its sign depends on the winding, and dividing by it below makes
        // the weights positive inside for either winding. Triangles seen edge-on are skipped, as
        // the division would fail for them.
        const float area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
        if (std::fabs(area) < 1e-6f)
            continue;
        const int x0 = std::max(0, int(std::floor(std::min({x[0], x[1], x[2]}))));
        const int x1 = std::min(big - 1, int(std::ceil(std::max({x[0], x[1], x[2]}))));
        const int y0 = std::max(0, int(std::floor(std::min({y[0], y[1], y[2]}))));
        const int y1 = std::min(big - 1, int(std::ceil(std::max({y[0], y[1], y[2]}))));
        for (int py = y0; py <= y1; ++py)
            for (int px = x0; px <= x1; ++px)
            {
                const float cx = float(px) + 0.5f, cy = float(py) + 0.5f;
                float w[3];
                for (int k = 0; k < 3; ++k)
                {
                    const int a = (k + 1) % 3, b = (k + 2) % 3;
                    // The weight of corner k is the share of the area opposite it; the three add
                    // up to 1 and none is negative inside the triangle.
                    w[k] = ((x[b] - x[a]) * (cy - y[a]) - (cx - x[a]) * (y[b] - y[a])) / area;
                }
                // A weight of exactly 0 counts as inside, so samples on an edge shared by two
                // triangles leave no gap. At equal depth the triangle drawn first stays.
                if (w[0] < 0.0f || w[1] < 0.0f || w[2] < 0.0f)
                    continue;
                // Interpolating depth linearly across the screen is exact here because the
                // projection has no perspective.
                const float d = w[0] * t.depth[0] + w[1] * t.depth[1] + w[2] * t.depth[2];
                const size_t at = size_t(py) * big + px;
                if (d < depth[at])
                {
                    depth[at] = d;
                    colour[at] = t.colour;
                }
            }
    }
    std::vector<uint8_t> pixels(size_t(mSize) * mSize * 4, 0);
    for (int y = 0; y < mSize; ++y)
        for (int x = 0; x < mSize; ++x)
        {
            int sum[3] = {0, 0, 0}, covered = 0;
            for (int k = 0; k < 4; ++k)
            {
                // k runs over the 2 x 2 samples of a pixel: k / 2 is the row and k % 2 the column.
                // A depth still at FLT_MAX marks a sample that no triangle covered.
                const size_t at = size_t(y * 2 + k / 2) * big + (x * 2 + k % 2);
                if (depth[at] == FLT_MAX)
                    continue;
                ++covered;
                sum[0] += colour[at].r;
                sum[1] += colour[at].g;
                sum[2] += colour[at].b;
            }
            if (covered == 0)
                continue;
            uint8_t* p = &pixels[(size_t(y) * mSize + x) * 4];
            // Dividing by the covered samples, not by 4, keeps the empty ones from darkening the
            // edges; alpha alone carries the coverage. Three covered samples give an alpha of 765
            // / 4 = 191.
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t(sum[c] / covered);
            p[3] = uint8_t(covered * 255 / 4);
        }
    return pixels;
}

std::string ShapePicture::svg() const
{
    std::vector<const Triangle*> order;
    for (const Triangle& t : mTriangles)
        order.push_back(&t);
    const auto far = [](const Triangle* t) { return t->depth[0] + t->depth[1] + t->depth[2]; };
    // The sum of three depths sorts like their mean. The stable sort leaves ties in the order of
    // the model's triangles, so equal input gives equal text.
    std::stable_sort(order.begin(), order.end(), [&](const Triangle* a, const Triangle* b) { return far(a) > far(b); });
    std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(mSize) + "\" height=\"" +
                       std::to_string(mSize) + "\" viewBox=\"0 0 " + std::to_string(mSize) + " " +
                       std::to_string(mSize) + "\">\n";
    char line[200];
    for (const Triangle* t : order)
    {
        char fill[8];
        std::snprintf(fill, sizeof fill, "#%02x%02x%02x", t->colour.r, t->colour.g, t->colour.b);
        // The outline in the fill's colour closes the seams between triangles.
        std::snprintf(line, sizeof line,
                      "<polygon points=\"%.1f,%.1f %.1f,%.1f %.1f,%.1f\" fill=\"%s\" stroke=\"%s\" "
                      "stroke-width=\"0.4\" stroke-linejoin=\"round\"/>\n",
                      t->x[0], t->y[0], t->x[1], t->y[1], t->x[2], t->y[2], fill, fill);
        text += line;
    }
    return text + "</svg>\n";
}
} // namespace samplecatalogue
