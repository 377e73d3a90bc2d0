#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace samplecatalogue
{
// One solid of an object's model, from the shape table's vocabulary, filling
// the box from minimum to maximum (metres, in the object's frame):
//   box      the box itself
//   cyl      an upright cylinder (elliptic when the box is not square)
//   cone     an upright cone, its apex at the top
//   ball     an ellipsoid
//   shell    a box hollowed from the top: a tub, a basin, a tray
//   legs     four square legs at the box's corners
//   wedge    a prism whose triangular section (apex at the top) runs along y
//   stepsN, stepsE, stepsS, stepsW   a flight of steps of about 18 cm
//            rising towards +y, +x, -y or -x
struct ShapePrimitive
{
    enum class Kind
    {
        Box,
        Cylinder,
        Cone,
        Ball,
        Shell,
        Legs,
        Wedge,
        StepsNorth,
        StepsEast,
        StepsSouth,
        StepsWest,
    };

    Kind kind = Kind::Box;
    std::string material;
    float minimum[3] = {0.0f, 0.0f, 0.0f};
    float maximum[3] = {0.0f, 0.0f, 0.0f};
};

// A named material of an object's library and its colour.
struct ShapeColour
{
    std::string name;
    uint8_t rgb[3] = {0, 0, 0};
};

// An object of the sample catalogue as the shape table gives it. Sizes in
// metres: x is the width, y the depth, z the height; the object stands on
// z = 0, centred on the vertical axis.
//   box, prism   one solid of the whole size (a prism as the wedge above)
//   door, window, glazeddoor   an opening set in a wall (the depth is the
//                wall's thickness it fills): a frame and a leaf, a pane
//                above a sill, or a pane down to the floor
//   model        the solids listed in its parts
struct SampleShape
{
    enum class Kind
    {
        Box,
        Prism,
        Door,
        Window,
        GlazedDoor,
        Model,
    };

    std::string id;
    Kind kind = Kind::Box;
    float width = 0.0f;
    float depth = 0.0f;
    float height = 0.0f;
    // The colours of the model's materials by name; a material not listed
    // takes a colour of its own.
    std::vector<ShapeColour> colours;
    std::vector<ShapePrimitive> parts;
    // A flat footprint of the stairs at their top: the floor above is cut
    // by it, as a stairwell.
    bool cutsFloorAbove = false;

    bool isOpening() const { return kind == Kind::Door || kind == Kind::Window || kind == Kind::GlazedDoor; }
};

// Reads the shape table: a header row, then rows
//   id;shape;width;depth;height;colours;parts
// colours: "name=#rrggbb" words; parts: "solid:material:x0,y0,z0,x1,y1,z1"
// words, corners in centimetres. A model's parts must fill its size exactly
// (within 1 cm) and name listed colours. False, with the reason in error, on
// an unknown shape or solid, a size that is not a positive number, a row of
// the wrong length, an id given twice, or parts that do not fit.
bool parseShapes(const std::string& text, std::vector<SampleShape>& shapes, std::string& error);

// A triangle list, wound counter-clockwise seen from outside. Each face has
// vertices of its own, so that it keeps a flat normal: 24-byte vertices of
// position (3 floats), normal (3 signed bytes and a zero) and texture
// coordinates (2 floats, the face's plane in metres), little endian, and
// 16-bit little-endian indices. The box holds every vertex.
struct ShapeMesh
{
    static constexpr uint32_t kLayoutMask = 0x16; // position, normal, texture coordinates
    static constexpr uint32_t kStride = 24;

    std::vector<uint8_t> vertices;
    std::vector<uint8_t> indices;
    uint32_t vertexCount = 0;
    float minimum[3] = {0.0f, 0.0f, 0.0f};
    float maximum[3] = {0.0f, 0.0f, 0.0f};

    // The triangles' corners, three per triangle, for the pictures.
    std::vector<float> trianglePositions;
    std::vector<float> triangleNormals; // one per triangle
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
    bool visible = true; // drawn in 3D (not a cut or a plan symbol)
};

// The material names the pieces of the plain shapes and openings use.
constexpr const char* kBodyMaterial = "body";
constexpr const char* kLeafMaterial = "leaf";
constexpr const char* kGlassMaterial = "glass";
constexpr const char* kSymbolMaterial = "symbol";

// The meshes of a shape's model. A box or prism is one closed solid, the
// mesh named after the object; a model has a closed solid per part, each
// its own sub-mesh. A door or window is made as the program expects of a
// wall opening: its frame and leaf (or pane) as the mesh named after the
// object, each a closed solid; a flat rectangle in the wall's centre plane
// (y = 0) as large as the opening, the mesh "b", which the wall is cut by;
// the plan symbol drawn in the wall (flat on z = 0, as wide as the opening),
// the mesh "topview"; and for a door the open leaf and its swing in front
// of the wall (towards -y), the mesh "baytopview". Stairs add their
// footprint at their top, the mesh "b_floor", which cuts the floor above.
std::vector<ShapePart> buildShapeParts(const SampleShape& shape);
} // namespace samplecatalogue
