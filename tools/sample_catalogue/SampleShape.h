#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace samplecatalogue
{
// The solid that stands for a catalogue object in the sample catalogue: a box,
// a prism whose triangular section (base width, apex at the top) runs along
// the depth, or a door or window set in a wall (the depth is the wall's
// thickness it fills). Sizes in metres: x is the width, y the depth, z the
// height; the solid stands on z = 0, centred on the vertical axis.
struct SampleShape
{
    enum class Kind
    {
        Box,
        Prism,
        Door,
        Window,
    };

    std::string id;
    Kind kind = Kind::Box;
    float width = 0.0f;
    float depth = 0.0f;
    float height = 0.0f;
};

// Reads the shape table: a header row, then "id;box|prism|door|window;width;depth;height"
// rows. False, with the reason in error, on an unknown kind, a size that is
// not a positive number, a row of the wrong length or an id given twice.
bool parseShapes(const std::string& text, std::vector<SampleShape>& shapes, std::string& error);

// A triangle list, wound counter-clockwise seen from outside. Each face has
// vertices of its own, so that it keeps a flat normal: 24-byte vertices of
// position (3 floats), normal (3 signed bytes and a zero) and texture
// coordinates (2 floats), little endian, and 16-bit little-endian indices.
// The box holds every vertex.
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

// One sub-mesh of a model: its name, its material's name in the model's
// materials library, and its triangles.
struct ShapePiece
{
    std::string name;
    std::string material;
    ShapeMesh mesh;
};

// One mesh of a model: its name tells the program what the mesh is for.
struct ShapePart
{
    std::string name;
    std::vector<ShapePiece> pieces;
};

// The material names the pieces use.
constexpr const char* kBodyMaterial = "body";
constexpr const char* kLeafMaterial = "leaf";
constexpr const char* kGlassMaterial = "glass";
constexpr const char* kSymbolMaterial = "symbol";

// The meshes of a shape's model. A box or prism is one closed solid, the
// mesh named after the object. A door or window is made as the program
// expects of a wall opening: its frame and leaf (or pane) as the mesh named
// after the object, each a closed solid; a flat rectangle in the wall's
// centre plane (y = 0) as large as the opening, the mesh "b", which the
// wall is cut by; the plan symbol drawn in the wall (flat on z = 0, as wide
// as the opening), the mesh "topview"; and for a door the open leaf and its
// swing in front of the wall (towards -y), the mesh "baytopview".
std::vector<ShapePart> buildShapeParts(const SampleShape& shape);
} // namespace samplecatalogue
