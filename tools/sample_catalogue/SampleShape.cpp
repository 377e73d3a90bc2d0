/*
 * Turns the text of a shape table into meshes in two steps that meet in the SampleShape record.
 * parseShapes checks the table row by row, fills in sizes, colours and solids, and stops at the
 * first row that breaks a rule. buildShapeParts then makes the meshes without checking again, so
 * it relies on sizes and boxes that would pass the parser. Solids, wall cuts and plan symbols
 * alike end in addFace, the one place that writes a ShapeMesh, which keeps its vertices, indices,
 * box and triangle lists in step. The helpers above it choose corners, and the order of the
 * corners decides which way a face looks.
 */
#include "SampleShape.h"

#include "Engine3D/VertexFormat.h"
#include "Platform/CSV.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <utility>

namespace samplecatalogue
{
namespace
{
// The whole text must be the number: from_chars takes no leading space or plus sign, and the end
// pointer shows up anything left over, so "12cm" and an empty cell fail. It does read "inf" and
// "nan", which isfinite then refuses. The result does not depend on the locale.
bool parseNumber(const std::string& text, float& value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

bool parseSize(const std::string& text, float& value)
{
    return parseNumber(text, value) && value > 0.0f;
}

struct Point
{
    float x, y, z;
};

Point operator-(const Point& a, const Point& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// The cross product of the edges from a to b and from a to c, scaled to length 1. It points at the
// viewer who sees a, b, c counter-clockwise. The three points must not lie on one line, since the
// length divided by would then be zero.
Point unitNormal(const Point& a, const Point& b, const Point& c)
{
    const Point u = b - a;
    const Point v = c - a;
    const Point n = {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    return {n.x / length, n.y / length, n.z / length};
}

// Shifting the bits out from the lowest byte up gives little-endian output whatever the byte order
// of the machine running the tool.
void appendFloat(std::vector<uint8_t>& out, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

// Adds a flat convex polygon (counter-clockwise seen from outside) as a fan
// of triangles with a vertex per corner. Its texture coordinates are its
// plane's in metres, so that a texture keeps its scale on every face.
void addFace(ShapeMesh& mesh, const std::vector<Point>& corners)
{
    // The first three corners alone give the normal of the whole face, so they must span a real
    // angle and the other corners must lie in their plane.
    const Point normal = unitNormal(corners[0], corners[1], corners[2]);
    const float ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
    // The indices below count from here. vertexCount is raised only after the corner loop, so it
    // still tells the number of vertices before this face while the loop runs.
    const uint32_t first = mesh.vertexCount;
    for (size_t i = 0; i < corners.size(); ++i)
    {
        const Point& p = corners[i];
        const float position[3] = {p.x, p.y, p.z};
        for (int axis = 0; axis < 3; ++axis)
        {
            // The mesh's first vertex sets the box instead of widening it. The box starts as
            // zeros, so widening it from the start would pull the origin into a mesh that lies
            // away from it.
            const bool firstVertex = mesh.vertexCount == 0 && i == 0;
            mesh.minimum[axis] = firstVertex ? position[axis] : std::min(mesh.minimum[axis], position[axis]);
            mesh.maximum[axis] = firstVertex ? position[axis] : std::max(mesh.maximum[axis], position[axis]);
            appendFloat(mesh.vertices, position[axis]);
        }
        for (const float c : {normal.x, normal.y, normal.z})
            mesh.vertices.push_back(static_cast<uint8_t>(engine3D::packVertexComponent(c)));
        // The zero fills the normal up to four bytes, which makes the vertex 12 + 4 + 8 = 24
        // bytes, the stride.
        mesh.vertices.push_back(0);
        float u = p.x, v = p.y;
        // The axis the normal leans to most is dropped and the other two become the texture
        // coordinates. A floor keeps x and y; a side with the normal (-1, 0, 0) has ax = 1 above
        // ay = 0 and takes y and z; a front takes x and z. In the last two cases z is v, so
        // textures stand upright on walls.
        if (az < ax || az < ay)
        {
            u = ax > ay ? p.y : p.x;
            v = p.z;
        }
        appendFloat(mesh.vertices, u);
        appendFloat(mesh.vertices, v);
    }
    mesh.vertexCount += static_cast<uint32_t>(corners.size());
    // A polygon of n corners gives n - 2 triangles that all start at its first corner: four
    // corners make 0, 1, 2 and 0, 2, 3. The fan keeps the polygon's winding, and it covers the
    // polygon exactly because the polygon is convex.
    for (uint32_t i = 1; i + 1 < corners.size(); ++i)
    {
        for (const uint32_t index : {first, first + i, first + i + 1})
        {
            // An index is stored in two bytes, so a single mesh can address the vertices 0 to
            // 65535.
            mesh.indices.push_back(static_cast<uint8_t>(index & 0xFF));
            mesh.indices.push_back(static_cast<uint8_t>(index >> 8));
        }
        for (const Point* p : {&corners[0], &corners[i], &corners[i + 1]})
            mesh.trianglePositions.insert(mesh.trianglePositions.end(), {p->x, p->y, p->z});
        mesh.triangleNormals.insert(mesh.triangleNormals.end(), {normal.x, normal.y, normal.z});
    }
}

// A box from the minimum corner to the maximum corner.
void addBox(ShapeMesh& mesh, const Point& minimum, const Point& maximum)
{
    // Corner i has the maximum x when bit 0 is set, y for bit 1 and z for bit 2.
    Point c[8];
    for (int i = 0; i < 8; ++i)
        c[i] = {(i & 1) ? maximum.x : minimum.x, (i & 2) ? maximum.y : minimum.y, (i & 4) ? maximum.z : minimum.z};
    // The corner order makes each face look outwards. For the bottom, 0 to 2 runs along +y and 0
    // to 3 along +x and +y, and their cross product points to -z. Reordering the corners of one
    // face would turn it inwards.
    addFace(mesh, {c[0], c[2], c[3], c[1]}); // bottom
    addFace(mesh, {c[4], c[5], c[7], c[6]}); // top
    addFace(mesh, {c[0], c[1], c[5], c[4]}); // front (-y)
    addFace(mesh, {c[2], c[6], c[7], c[3]}); // back (+y)
    addFace(mesh, {c[0], c[4], c[6], c[2]}); // left (-x)
    addFace(mesh, {c[1], c[3], c[7], c[5]}); // right (+x)
}

// Maps a point of a cell solid's frame (u across, w along the run, v up) to
// the model's frame.
using CellFrame = std::function<Point(float u, float w, float v)>;

// A solid whose section is made of cells of a grid (column i from us[i] to
// us[i + 1], row j from vs[j] to vs[j + 1]), run along w from w0 to w1.
// Cells side by side share their edges, so that only the outline of the
// cells gets side faces and the surface stays closed. A mirrored frame
// turns every face round to keep it facing out.
void addCellSolid(ShapeMesh& mesh, const std::vector<float>& us, const std::vector<float>& vs,
                  const std::vector<std::pair<int, int>>& cells, float w0, float w1, const CellFrame& frame,
                  bool mirrored)
{
    using GridPoint = std::pair<int, int>;
    using Edge = std::pair<GridPoint, GridPoint>;
    // The edges of each cell's face at w0, counter-clockwise seen from -w.
    const auto edgesOf = [](const std::pair<int, int>& cell) {
        // The cell's corners go round counter-clockwise and each edge keeps its direction, which
        // the search for shared edges below depends on.
        const auto [i, j] = cell;
        const GridPoint corners[4] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}};
        std::vector<Edge> edges;
        for (int k = 0; k < 4; ++k)
            edges.emplace_back(corners[k], corners[(k + 1) % 4]);
        return edges;
    };
    // Two neighbouring cells walk their common edge in opposite directions. Cell (0, 0) has the
    // edge (1, 0) to (1, 1) and cell (1, 0) has (1, 1) to (1, 0), so an edge whose reverse is in
    // this set lies inside the section.
    std::set<Edge> all;
    for (const auto& cell : cells)
        for (const Edge& edge : edgesOf(cell))
            all.insert(edge);
    const auto at = [&](const GridPoint& g, float w) { return frame(us[g.first], w, vs[g.second]); };
    // A frame that swaps two axes also swaps clockwise and counter-clockwise, so the corners are
    // reversed before addFace takes the normal from them.
    const auto face = [&](std::vector<Point> corners) {
        if (mirrored)
            std::reverse(corners.begin(), corners.end());
        addFace(mesh, corners);
    };
    for (const auto& cell : cells)
    {
        const auto [i, j] = cell;
        // Both ends are covered cell by cell. The end at w1 lists its corners the other way round,
        // because it is looked at from the opposite side.
        face({at({i, j}, w0), at({i + 1, j}, w0), at({i + 1, j + 1}, w0), at({i, j + 1}, w0)});
        face({at({i, j}, w1), at({i, j + 1}, w1), at({i + 1, j + 1}, w1), at({i + 1, j}, w1)});
        // Only an edge without a reversed twin is on the outline and gets a side face. The face is
        // as long as one cell edge, so its corners fall on the corners of the end faces and no gap
        // can open between them.
        for (const Edge& edge : edgesOf(cell))
            if (!all.count({edge.second, edge.first}))
                face({at(edge.first, w0), at(edge.first, w1), at(edge.second, w1), at(edge.second, w0)});
    }
}

// The front view's frame: u is x, w is y, v is z.
Point frontFrame(float u, float w, float v)
{
    return {u, w, v};
}

// A flat rectangle on z, facing up.
void addFlatRectangle(ShapeMesh& mesh, float x0, float y0, float x1, float y1, float z = 0.0f)
{
    // The rectangle faces up only when x0 < x1 and y0 < y1; swapping one pair would turn it face
    // down.
    addFace(mesh, {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}});
}

constexpr float kPi = 3.14159265358979f;
constexpr int kRoundSegments = 12;
constexpr int kBallRings = 6;
constexpr float kStepRise = 0.18f;
constexpr float kShellWall = 0.05f;
constexpr float kLegSide = 0.045f;

// The corner k of a ring of n around the centre, the same bits for the same k.
Point around(const Point& centre, float rx, float ry, int k, int n, float z)
{
    // Taking k modulo n makes the last corner of a ring the very same point as the first. The
    // cosine and sine of a full turn in floats can differ slightly from those of zero, which would
    // leave a slit in the surface.
    const float angle = 2.0f * kPi * float(k % n) / float(n);
    return {centre.x + rx * std::cos(angle), centre.y + ry * std::sin(angle), z};
}

// Adds one solid that fills the box of the part and faces outwards throughout. The box must have a
// positive size on each axis, which parsePrimitive sees to for the parts of a model and parseSize
// for a plain shape.
void addPrimitive(ShapeMesh& mesh, const ShapePrimitive& part)
{
    const float* lo = part.minimum;
    const float* hi = part.maximum;
    const Point centre = {(lo[0] + hi[0]) / 2.0f, (lo[1] + hi[1]) / 2.0f, (lo[2] + hi[2]) / 2.0f};
    const float rx = (hi[0] - lo[0]) / 2.0f, ry = (hi[1] - lo[1]) / 2.0f, rz = (hi[2] - lo[2]) / 2.0f;
    using Kind = ShapePrimitive::Kind;
    switch (part.kind)
    {
    case Kind::Box:
        addBox(mesh, {lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]});
        return;
    case Kind::Cylinder:
    case Kind::Cone:
    {
        std::vector<Point> bottom;
        // Counting down lists the ring clockwise from above, which is counter-clockwise from
        // below, so the base faces down.
        for (int k = kRoundSegments; k > 0; --k)
            bottom.push_back(around(centre, rx, ry, k, kRoundSegments, lo[2]));
        addFace(mesh, bottom);
        const Point apex = {centre.x, centre.y, hi[2]};
        std::vector<Point> top;
        for (int k = 0; k < kRoundSegments; ++k)
        {
            // One side per segment of 30 degrees: a and b are its ends at the bottom. A cone
            // closes them to the apex with a triangle and needs no lid, while a cylinder adds the
            // two points above them and gathers the ring for its top.
            const Point a = around(centre, rx, ry, k, kRoundSegments, lo[2]);
            const Point b = around(centre, rx, ry, k + 1, kRoundSegments, lo[2]);
            if (part.kind == Kind::Cone)
            {
                addFace(mesh, {a, b, apex});
                continue;
            }
            const Point c = around(centre, rx, ry, k + 1, kRoundSegments, hi[2]);
            const Point d = around(centre, rx, ry, k, kRoundSegments, hi[2]);
            addFace(mesh, {a, b, c, d});
            top.push_back(d);
        }
        if (part.kind == Kind::Cylinder)
            addFace(mesh, top);
        return;
    }
    case Kind::Ball:
    {
        // Rings from the bottom pole (0) to the top pole (kBallRings).
        const auto ring = [&](int r, int k) {
            // The angle runs from 0 at the bottom pole to a half turn at the top in steps of 30
            // degrees, so ring 3 of 6 is the equator, at the full rx and ry.
            const float polar = kPi * float(r) / float(kBallRings);
            const float z = centre.z - rz * std::cos(polar);
            // The radius at the poles is set to exactly zero, because the sine of a rounded pi is
            // not quite zero and the pole would become a tiny ring instead of one point.
            const float s = r == 0 || r == kBallRings ? 0.0f : std::sin(polar);
            return around(centre, rx * s, ry * s, k, kRoundSegments, z);
        };
        for (int r = 0; r < kBallRings; ++r)
            for (int k = 0; k < kRoundSegments; ++k)
            {
                // The rings at the poles are single points, so the bands next to them are made of
                // triangles. A four-cornered face at the bottom pole would have its first two
                // corners in the same place, and no normal could be taken from them.
                if (r == 0)
                    addFace(mesh, {ring(0, 0), ring(1, k + 1), ring(1, k)});
                else if (r == kBallRings - 1)
                    addFace(mesh, {ring(r, k), ring(r, k + 1), ring(kBallRings, 0)});
                else
                    addFace(mesh, {ring(r, k), ring(r, k + 1), ring(r + 1, k + 1), ring(r + 1, k)});
            }
        return;
    }
    case Kind::Shell:
    {
        // The wall is 5 cm thick, or less in a small box: at most a quarter of the width and depth
        // and half the height, so that a hollow remains. A tray 10 cm by 40 cm and 4 cm high gets
        // min(5, 2.5, 10, 2) = 2 cm, leaving a hollow 6 cm wide and 2 cm deep.
        const float t = std::min({kShellWall, rx / 2.0f, ry / 2.0f, rz});
        const float outer[4][2] = {{lo[0], lo[1]}, {hi[0], lo[1]}, {hi[0], hi[1]}, {lo[0], hi[1]}};
        const float inner[4][2] = {
            {lo[0] + t, lo[1] + t}, {hi[0] - t, lo[1] + t}, {hi[0] - t, hi[1] - t}, {lo[0] + t, hi[1] - t}};
        // The modulo lets the loop below ask for corner k + 1 = 4 and get corner 0.
        const auto o = [&](int k, float z) { return Point{outer[k % 4][0], outer[k % 4][1], z}; };
        const auto i = [&](int k, float z) { return Point{inner[k % 4][0], inner[k % 4][1], z}; };
        const float floor = lo[2] + t;
        addFace(mesh, {o(0, lo[2]), o(3, lo[2]), o(2, lo[2]), o(1, lo[2])});
        addFace(mesh, {i(0, floor), i(1, floor), i(2, floor), i(3, floor)});
        for (int k = 0; k < 4; ++k)
        {
            // For each side in turn: the outer wall, the rim between the outer and inner edge, and
            // the inner wall, which is wound to face the hollow.
            addFace(mesh, {o(k, lo[2]), o(k + 1, lo[2]), o(k + 1, hi[2]), o(k, hi[2])});
            addFace(mesh, {o(k, hi[2]), o(k + 1, hi[2]), i(k + 1, hi[2]), i(k, hi[2])});
            addFace(mesh, {i(k + 1, hi[2]), i(k + 1, floor), i(k, floor), i(k, hi[2])});
        }
        return;
    }
    case Kind::Legs:
    {
        // A leg takes at most a quarter of the width and of the depth, so that legs side by side
        // stay apart even under a narrow object.
        const float s = std::min({kLegSide, rx / 2.0f, ry / 2.0f});
        for (const float x : {lo[0], hi[0] - s})
            for (const float y : {lo[1], hi[1] - s})
                addBox(mesh, {x, y, lo[2]}, {x + s, y + s, hi[2]});
        return;
    }
    case Kind::Wedge:
    {
        // Corners 0 to 2 are the front triangle and 3 to 5 the same points at the back, with the
        // apexes at 2 and 5.
        const Point c[6] = {{lo[0], lo[1], lo[2]},     {hi[0], lo[1], lo[2]}, {centre.x, lo[1], hi[2]},
                            {lo[0], hi[1], lo[2]},     {hi[0], hi[1], lo[2]}, {centre.x, hi[1], hi[2]}};
        addFace(mesh, {c[0], c[1], c[2]});       // front
        addFace(mesh, {c[3], c[5], c[4]});       // back
        addFace(mesh, {c[0], c[3], c[4], c[1]}); // bottom
        addFace(mesh, {c[0], c[2], c[5], c[3]}); // left slope
        addFace(mesh, {c[1], c[4], c[5], c[2]}); // right slope
        return;
    }
    case Kind::StepsNorth:
    case Kind::StepsEast:
    case Kind::StepsSouth:
    case Kind::StepsWest:
    {
        // The section across the run of steps: column i of n rises i + 1
        // steps, counted from the foot of the flight.
        const bool alongY = part.kind == Kind::StepsNorth || part.kind == Kind::StepsSouth;
        const bool backwards = part.kind == Kind::StepsSouth || part.kind == Kind::StepsWest;
        // The step count is the height over 18 cm, rounded, and the steps then share the height
        // evenly. A flight of 2.6 m gives 14.4, so 14 steps of about 18.6 cm. A very low box still
        // gets one step.
        const int n = std::max(1, int(std::lround((hi[2] - lo[2]) / kStepRise)));
        const float u0 = alongY ? lo[1] : lo[0], u1 = alongY ? hi[1] : hi[0];
        std::vector<float> us, vs;
        for (int k = 0; k <= n; ++k)
        {
            // The last line takes the box's own edge rather than the computed value, so that
            // rounding cannot leave the flight short of its box.
            us.push_back(k == n ? u1 : u0 + (u1 - u0) * float(k) / float(n));
            vs.push_back(k == n ? hi[2] : lo[2] + (hi[2] - lo[2]) * float(k) / float(n));
        }
        std::vector<std::pair<int, int>> cells;
        // With three steps the columns hold 1, 2 and 3 cells. A flight rising towards -y or -x has
        // its foot at the far end and gets 3, 2 and 1.
        for (int column = 0; column < n; ++column)
            for (int row = 0; row <= (backwards ? n - 1 - column : column); ++row)
                cells.emplace_back(column, row);
        // For a flight along y the section lies in y and z and is drawn out along x. Exchanging x
        // and y mirrors the solid, hence the true at the end.
        if (alongY)
            addCellSolid(
                mesh, us, vs, cells, lo[0], hi[0], [](float u, float w, float v) { return Point{w, u, v}; }, true);
        else
            addCellSolid(mesh, us, vs, cells, lo[1], hi[1], frontFrame, false);
        return;
    }
    }
}

// Makes the single solid of a box or prism by giving it the box of the whole size, centred on the
// vertical axis and standing on z = 0, and reusing addPrimitive.
ShapeMesh solidOf(const SampleShape& shape)
{
    ShapePrimitive whole;
    whole.kind = shape.kind == SampleShape::Kind::Prism ? ShapePrimitive::Kind::Wedge : ShapePrimitive::Kind::Box;
    const float minimum[3] = {-shape.width / 2.0f, -shape.depth / 2.0f, 0.0f};
    const float maximum[3] = {shape.width / 2.0f, shape.depth / 2.0f, shape.height};
    std::copy(minimum, minimum + 3, whole.minimum);
    std::copy(maximum, maximum + 3, whole.maximum);
    ShapeMesh mesh;
    addPrimitive(mesh, whole);
    return mesh;
}

// Sizes of the joinery, in metres.
constexpr float kFrameWidth = 0.05f;
constexpr float kLeafThickness = 0.04f;
constexpr float kPaneThickness = 0.01f;
// Openings at least this wide get a mullion in the middle.
constexpr float kMullionFrom = 1.0f;
// The width of a line of the plan symbols.
constexpr float kSymbolLine = 0.02f;
constexpr int kSwingSegments = 12;

// The parts of a door or window (see buildShapeParts).
std::vector<ShapePart> openingParts(const SampleShape& shape)
{
    // A glazed door is neither a door nor a window here: it has a pane instead of a leaf, no sill,
    // and a mullion when it is wide enough.
    const bool door = shape.kind == SampleShape::Kind::Door;
    const bool sill = shape.kind == SampleShape::Kind::Window;
    const float x = shape.width / 2.0f;
    const float y = shape.depth / 2.0f;
    const float h = shape.height;
    const float f = kFrameWidth;
    const bool mullion = !door && shape.width >= kMullionFrom;

    // The frame: jambs and head, a sill under a window and a mullion across
    // a wide one.
    ShapeMesh frame;
    // The grid lines of the frame from left to right. An opening 1.2 m wide has them at -0.6,
    // -0.55, -0.025, 0.025, 0.55 and 0.6, which makes five columns with the mullion as column 2.
    // The lines rise in order only when the opening is wider than its two jambs.
    std::vector<float> xs = {-x, -x + f};
    if (mullion)
        xs.insert(xs.end(), {-f / 2.0f, f / 2.0f});
    xs.insert(xs.end(), {x - f, x});
    const int columns = int(xs.size()) - 1;
    const std::vector<float> zs = sill ? std::vector<float>{0.0f, f, h - f, h} : std::vector<float>{0.0f, h - f, h};
    const int rows = int(zs.size()) - 1;
    std::vector<std::pair<int, int>> cells;
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j)
        {
            // Keeps the cells where there is wood and leaves the openings out. For the 1.2 m
            // window, 13 of the 5 by 3 cells stay, and the two holes are columns 1 and 3 of the
            // middle row. Without a sill the bottom row is kept only at the jambs and the mullion.
            const bool edge = i == 0 || i == columns - 1 || j == rows - 1 || (sill && j == 0);
            const bool bar = mullion && i == 2;
            if (edge || bar)
                cells.emplace_back(i, j);
        }
    addCellSolid(frame, xs, zs, cells, -y, y, frontFrame, false);
    // The door's leaf, or the pane, in the middle of the frame.
    ShapeMesh leaf;
    // The leaf or pane is centred on y = 0 and fills the clear opening from jamb to jamb. In a
    // wide opening a single pane runs through the mullion, as a closed solid of its own.
    const float half = (door ? kLeafThickness : kPaneThickness) / 2.0f;
    addBox(leaf, {-x + f, -half, sill ? f : 0.0f}, {x - f, half, h - f});

    // The opening the wall is cut by: its front view, in the wall's centre plane.
    ShapeMesh cut;
    // The rectangle has the full size of the opening, frame included, so that the frame fits into
    // the hole.
    addFace(cut, {{-x, 0.0f, 0.0f}, {x, 0.0f, 0.0f}, {x, 0.0f, h}, {-x, 0.0f, h}});

    // In the plan: the jambs across the wall and, for a window, the wall's
    // two faces and the glass along it.
    const float t = kSymbolLine;
    ShapeMesh symbol;
    addFlatRectangle(symbol, -x, -y, -x + t, y);
    addFlatRectangle(symbol, x - t, -y, x, y);
    if (!door)
    {
        addFlatRectangle(symbol, -x, -y, x, -y + t);
        addFlatRectangle(symbol, -x, y - t, x, y);
        addFlatRectangle(symbol, -x, -t / 2.0f, x, t / 2.0f);
    }

    const std::string& id = shape.id;
    // Only the first mesh is marked visible; the cut and the symbols are not drawn in 3D. The
    // piece names carry the mesh's name and a number.
    std::vector<ShapePart> parts = {
        {id, {{id + "_0", kBodyMaterial, frame}, {id + "_1", door ? kLeafMaterial : kGlassMaterial, leaf}}, true},
        {"b", {{"b_0", kBodyMaterial, cut}}, false},
        {"topview", {{"topview_0", kSymbolMaterial, symbol}}, false},
    };
    if (!door)
        return parts;

    // The leaf opened square to the wall on its hinge at the left jamb, and
    // the arc its free edge sweeps, in front of the wall.
    ShapeMesh swing;
    // The hinge is at the inner edge of the left jamb and the leaf is as long as the clear width:
    // a door 0.9 m wide has the hinge at x = -0.4 and a reach of 0.8.
    const float hingeX = -x + f;
    const float reach = shape.width - 2.0f * f;
    addFlatRectangle(swing, hingeX, -y - reach, hingeX + kLeafThickness, -y);
    // The arc cosine of zero is a quarter turn in radians.
    const float quarter = std::acos(0.0f);
    for (int k = 0; k < kSwingSegments; ++k)
    {
        // The angles run from -90 degrees, where the leaf stands open towards -y, to 0, where it
        // lies along the wall, in steps of 7.5 degrees. Each step is a strip 2 cm wide just inside
        // the reach.
        const float a0 = -quarter + quarter * float(k) / kSwingSegments;
        const float a1 = -quarter + quarter * float(k + 1) / kSwingSegments;
        const auto arc = [&](float angle, float radius) {
            return Point{hingeX + radius * std::cos(angle), -y + radius * std::sin(angle), 0.0f};
        };
        addFace(swing, {arc(a0, reach - t), arc(a0, reach), arc(a1, reach), arc(a1, reach - t)});
    }
    parts.push_back({"baytopview", {{"baytopview_0", kSymbolMaterial, swing}}, false});
    return parts;
}

// The parts of a model: a sub-mesh per solid, and for stairs the stairwell
// they cut in the floor above.
std::vector<ShapePart> modelParts(const SampleShape& shape)
{
    ShapePart visible{shape.id, {}, true};
    ShapeMesh footprint;
    for (size_t k = 0; k < shape.parts.size(); ++k)
    {
        const ShapePrimitive& part = shape.parts[k];
        ShapePiece piece{shape.id + "_" + std::to_string(k), part.material, {}};
        addPrimitive(piece.mesh, part);
        visible.pieces.push_back(std::move(piece));
        // Each part adds its rectangle at the height of the whole model, parts other than steps
        // included, so a stairwell covers everything in a model that has stairs. The footprint is
        // dropped for other models.
        addFlatRectangle(footprint, part.minimum[0], part.minimum[1], part.maximum[0], part.maximum[1], shape.height);
    }
    std::vector<ShapePart> parts = {visible};
    if (shape.cutsFloorAbove)
        parts.push_back({"b_floor", {{"b_floor_0", kBodyMaterial, footprint}}, false});
    return parts;
}

// Reads "name=#rrggbb". After a name that ends at equals come eight characters, so "oak=#c8a060"
// has equals = 3 and 3 + 8 = 11 characters, and its red is 0xc8 = 200. The name may not be empty,
// and colour may be partly filled when the answer is false.
bool parseColour(const std::string& word, ShapeColour& colour)
{
    const size_t equals = word.find('=');
    if (equals == std::string::npos || equals == 0 || word.size() != equals + 8 || word[equals + 1] != '#')
        return false;
    colour.name = word.substr(0, equals);
    for (int c = 0; c < 3; ++c)
    {
        const char* begin = word.data() + equals + 2 + 2 * c;
        const auto result = std::from_chars(begin, begin + 2, colour.rgb[c], 16);
        // Both digits must have been read: for "1g" from_chars succeeds but stops after one
        // character.
        if (result.ec != std::errc() || result.ptr != begin + 2)
            return false;
    }
    return true;
}

// The map is built on the first call and handed out by reference, so the iterators from find and
// end in parsePrimitive belong to the same map and may be compared.
const std::map<std::string, ShapePrimitive::Kind>& primitiveKinds()
{
    using Kind = ShapePrimitive::Kind;
    static const std::map<std::string, Kind> kinds = {
        {"box", Kind::Box},     {"cyl", Kind::Cylinder},     {"cone", Kind::Cone},          {"ball", Kind::Ball},
        {"shell", Kind::Shell}, {"legs", Kind::Legs},        {"wedge", Kind::Wedge},        {"stepsN", Kind::StepsNorth},
        {"stepsE", Kind::StepsEast}, {"stepsS", Kind::StepsSouth}, {"stepsW", Kind::StepsWest}};
    return kinds;
}

// "solid:material:x0,y0,z0,x1,y1,z1", corners in centimetres.
bool parsePrimitive(const std::string& word, ShapePrimitive& part, std::string& error)
{
    const size_t first = word.find(':');
    // A missing first colon is carried over as a missing second one, so a single test covers both.
    const size_t second = first == std::string::npos ? first : word.find(':', first + 1);
    if (second == std::string::npos)
    {
        error = "the part \"" + word + "\" is not solid:material:corners";
        return false;
    }
    const auto kind = primitiveKinds().find(word.substr(0, first));
    if (kind == primitiveKinds().end())
    {
        error = "the part \"" + word + "\" names an unknown solid";
        return false;
    }
    part.kind = kind->second;
    part.material = word.substr(first + 1, second - first - 1);
    std::vector<float> corners;
    std::stringstream numbers(word.substr(second + 1));
    for (std::string number; std::getline(numbers, number, ',');)
    {
        float value = 0.0f;
        if (!parseNumber(number, value))
            break;
        corners.push_back(value / 100.0f);
    }
    if (corners.size() != 6)
    {
        error = "the part \"" + word + "\" does not give six numbers";
        return false;
    }
    for (int axis = 0; axis < 3; ++axis)
    {
        part.minimum[axis] = corners[axis];
        part.maximum[axis] = corners[axis + 3];
        // Each side must be longer than zero, as faces without an area would have no normal. This
        // also refuses corners given in the wrong order.
        if (!(part.minimum[axis] < part.maximum[axis]))
        {
            error = "the part \"" + word + "\" is empty";
            return false;
        }
    }
    return true;
}

// How far the union of a model's parts may stand from the size the row gives.
constexpr float kSizeTolerance = 0.01f;

// Adds the colours and parts of a row to shape, whose kind and size must already be set, because
// the parts are measured against them. Colours are read first, so that a part's material can be
// looked up among their names.
bool parseModel(const std::string& colours, const std::string& parts, SampleShape& shape, std::string& error)
{
    std::stringstream colourWords(colours);
    std::set<std::string> names;
    for (std::string word; colourWords >> word;)
    {
        ShapeColour colour;
        if (!parseColour(word, colour))
        {
            error = "the colour \"" + word + "\" is not name=#rrggbb";
            return false;
        }
        names.insert(colour.name);
        shape.colours.push_back(colour);
    }
    std::stringstream partWords(parts);
    float minimum[3] = {0.0f, 0.0f, 0.0f};
    float maximum[3] = {0.0f, 0.0f, 0.0f};
    for (std::string word; partWords >> word;)
    {
        ShapePrimitive part;
        if (!parsePrimitive(word, part, error))
            return false;
        if (!names.count(part.material))
        {
            error = "the part \"" + word + "\" names a material without a colour";
            return false;
        }
        for (int axis = 0; axis < 3; ++axis)
        {
            // An empty parts list marks the first part, which sets the extent instead of widening
            // it. This works because the part is added to the list only at the end of the loop.
            minimum[axis] = shape.parts.empty() ? part.minimum[axis] : std::min(minimum[axis], part.minimum[axis]);
            maximum[axis] = shape.parts.empty() ? part.maximum[axis] : std::max(maximum[axis], part.maximum[axis]);
        }
        using Kind = ShapePrimitive::Kind;
        shape.cutsFloorAbove = shape.cutsFloorAbove || part.kind == Kind::StepsNorth ||
                               part.kind == Kind::StepsEast || part.kind == Kind::StepsSouth ||
                               part.kind == Kind::StepsWest;
        shape.parts.push_back(part);
    }
    if (shape.kind != SampleShape::Kind::Model)
    {
        if (!shape.parts.empty())
        {
            error = "only a model has parts";
            return false;
        }
        return true;
    }
    // A model 2 m wide must reach from x = -1 to 1, each end within 1 cm. Only the outer extent of
    // all parts together is compared, so gaps between them are allowed, while a model without
    // parts fails.
    const float expected[2][3] = {{-shape.width / 2.0f, -shape.depth / 2.0f, 0.0f},
                                  {shape.width / 2.0f, shape.depth / 2.0f, shape.height}};
    bool fits = !shape.parts.empty();
    for (int axis = 0; axis < 3 && fits; ++axis)
        fits = std::fabs(minimum[axis] - expected[0][axis]) <= kSizeTolerance &&
               std::fabs(maximum[axis] - expected[1][axis]) <= kSizeTolerance;
    if (!fits)
        error = "the parts do not fill the size of the model";
    return fits;
}
} // namespace

// Shapes are added to the list as their rows pass, so after a failure it still holds those from
// the rows before the bad one.
bool parseShapes(const std::string& text, std::vector<SampleShape>& shapes, std::string& error)
{
    static const std::map<std::string, SampleShape::Kind> kinds = {
        {"box", SampleShape::Kind::Box},        {"prism", SampleShape::Kind::Prism},
        {"door", SampleShape::Kind::Door},      {"window", SampleShape::Kind::Window},
        {"glazeddoor", SampleShape::Kind::GlazedDoor}, {"model", SampleShape::Kind::Model}};
    utilities::CSVTable rows;
    utilities::parseCSV(text, rows);
    std::set<std::string> seen;
    // Row 0 is the header and is skipped. Messages count rows from 1, so the first shape is
    // reported as row 2.
    for (size_t r = 1; r < rows.size(); ++r)
    {
        const utilities::CSVRow& row = rows[r];
        const std::string where = "shape row " + std::to_string(r + 1);
        // The cell count is checked before the cells are used, since the code below reads row[0]
        // to row[6].
        if (row.size() != 7)
        {
            error = where + " has " + std::to_string(row.size()) + " cells instead of 7";
            return false;
        }
        SampleShape shape;
        shape.id = row[0];
        const auto kind = kinds.find(row[1]);
        if (kind == kinds.end())
        {
            error = where + " names the unknown shape \"" + row[1] + "\"";
            return false;
        }
        shape.kind = kind->second;
        if (!parseSize(row[2], shape.width) || !parseSize(row[3], shape.depth) || !parseSize(row[4], shape.height))
        {
            error = where + " has a size that is not a positive number";
            return false;
        }
        if (!parseModel(row[5], row[6], shape, error))
        {
            error = where + " (" + shape.id + "): " + error;
            return false;
        }
        // insert reports whether the id was new, which finds a repeated id without a second
        // search.
        if (!seen.insert(shape.id).second)
        {
            error = "the shape of \"" + shape.id + "\" is given twice";
            return false;
        }
        shapes.push_back(shape);
    }
    return true;
}

// Openings and models have builders of their own; what remains is a box or prism, which becomes
// one visible mesh with a single piece.
std::vector<ShapePart> buildShapeParts(const SampleShape& shape)
{
    if (shape.isOpening())
        return openingParts(shape);
    if (shape.kind == SampleShape::Kind::Model)
        return modelParts(shape);
    return {{shape.id, {{shape.id + "_0", kBodyMaterial, solidOf(shape)}}, true}};
}
} // namespace samplecatalogue
