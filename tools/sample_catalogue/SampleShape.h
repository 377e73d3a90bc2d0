#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace samplecatalogue
{
// The solid that stands for a catalogue object in the sample catalogue: a box,
// or a prism whose triangular section (base width, apex at the top) runs
// along the depth. Sizes in metres: x is the width, y the depth, z the height;
// the solid stands on z = 0, centred on the vertical axis.
struct SampleShape
{
    enum class Kind
    {
        Box,
        Prism,
    };

    std::string id;
    Kind kind = Kind::Box;
    float width = 0.0f;
    float depth = 0.0f;
    float height = 0.0f;
};

// Reads the shape table: a header row, then "id;box|prism;width;depth;height"
// rows. False, with the reason in error, on an unknown kind, a size that is
// not a positive number, a row of the wrong length or an id given twice.
bool parseShapes(const std::string& text, std::vector<SampleShape>& shapes, std::string& error);

// The surface of a shape as one triangle list, wound counter-clockwise seen
// from outside. Each face has vertices of its own, so that it keeps a flat
// normal: 24-byte vertices of position (3 floats), normal (3 signed bytes and
// a zero) and texture coordinates (2 floats), little endian, and 16-bit
// little-endian indices.
struct ShapeMesh
{
    static constexpr uint32_t kLayoutMask = 0x16; // position, normal, texture coordinates
    static constexpr uint32_t kStride = 24;

    std::vector<uint8_t> vertices;
    std::vector<uint8_t> indices;
    uint32_t vertexCount = 0;
    float minimum[3] = {0.0f, 0.0f, 0.0f};
    float maximum[3] = {0.0f, 0.0f, 0.0f};
};

ShapeMesh buildShapeMesh(const SampleShape& shape);
} // namespace samplecatalogue
