#pragma once

#include "SampleShape.h"
#include "SampleTexture.h"

#include <functional>
#include <string>
#include <vector>

namespace samplecatalogue
{
// A picture of a model's visible parts, seen from the front, a little from
// the left and from above, lit from the front left, fitted into a square:
// as pixels for an object's icon, or as an SVG drawing for a category's.
class ShapePicture
{
public:
    using ColourOf = std::function<Rgb(const std::string& material)>;

    ShapePicture(const std::vector<ShapePart>& parts, const ColourOf& colourOf, int size);

    // size x size RGBA pixels, rows from the top, transparent around the
    // model; drawn at twice the size and reduced, so that edges are smooth.
    std::vector<uint8_t> rgba() const;
    // The same view as an SVG drawing of size x size, the triangles painted
    // from the farthest to the nearest.
    std::string svg() const;

private:
    struct Triangle
    {
        float x[3], y[3], depth[3]; // screen position (pixels, y down) and distance
        Rgb colour;
    };

    std::vector<Triangle> mTriangles;
    int mSize;
};
} // namespace samplecatalogue
