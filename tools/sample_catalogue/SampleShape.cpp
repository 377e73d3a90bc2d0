#include "SampleShape.h"

#include "Engine3D/VertexFormat.h"
#include "Platform/CSV.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>

namespace samplecatalogue
{
namespace
{
bool parseSize(const std::string& text, float& value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value) && value > 0.0f;
}

struct Point
{
    float x, y, z;
};

Point operator-(const Point& a, const Point& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Point unitNormal(const Point& a, const Point& b, const Point& c)
{
    const Point u = b - a;
    const Point v = c - a;
    const Point n = {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    return {n.x / length, n.y / length, n.z / length};
}

void appendFloat(std::vector<uint8_t>& out, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

// Adds a flat polygon (3 or 4 corners, counter-clockwise seen from outside)
// as a fan of triangles with a vertex per corner.
void addFace(ShapeMesh& mesh, const std::vector<Point>& corners)
{
    static const float kQuadUv[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    static const float kTriangleUv[3][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 1.0f}};
    const Point normal = unitNormal(corners[0], corners[1], corners[2]);
    const uint32_t first = mesh.vertexCount;
    for (size_t i = 0; i < corners.size(); ++i)
    {
        const Point& p = corners[i];
        const float position[3] = {p.x, p.y, p.z};
        for (int axis = 0; axis < 3; ++axis)
        {
            const bool firstVertex = mesh.vertexCount == 0 && i == 0;
            mesh.minimum[axis] = firstVertex ? position[axis] : std::min(mesh.minimum[axis], position[axis]);
            mesh.maximum[axis] = firstVertex ? position[axis] : std::max(mesh.maximum[axis], position[axis]);
            appendFloat(mesh.vertices, position[axis]);
        }
        for (const float c : {normal.x, normal.y, normal.z})
            mesh.vertices.push_back(static_cast<uint8_t>(engine3D::packVertexComponent(c)));
        mesh.vertices.push_back(0);
        const float* uv = corners.size() == 4 ? kQuadUv[i] : kTriangleUv[i];
        appendFloat(mesh.vertices, uv[0]);
        appendFloat(mesh.vertices, uv[1]);
    }
    mesh.vertexCount += static_cast<uint32_t>(corners.size());
    for (uint32_t i = 1; i + 1 < corners.size(); ++i)
        for (const uint32_t index : {first, first + i, first + i + 1})
        {
            mesh.indices.push_back(static_cast<uint8_t>(index & 0xFF));
            mesh.indices.push_back(static_cast<uint8_t>(index >> 8));
        }
}

// A box from the minimum corner to the maximum corner.
void addBox(ShapeMesh& mesh, const Point& minimum, const Point& maximum)
{
    // Corner i has the maximum x when bit 0 is set, y for bit 1 and z for bit 2.
    Point c[8];
    for (int i = 0; i < 8; ++i)
        c[i] = {(i & 1) ? maximum.x : minimum.x, (i & 2) ? maximum.y : minimum.y, (i & 4) ? maximum.z : minimum.z};
    addFace(mesh, {c[0], c[2], c[3], c[1]}); // bottom
    addFace(mesh, {c[4], c[5], c[7], c[6]}); // top
    addFace(mesh, {c[0], c[1], c[5], c[4]}); // front (-y)
    addFace(mesh, {c[2], c[6], c[7], c[3]}); // back (+y)
    addFace(mesh, {c[0], c[4], c[6], c[2]}); // left (-x)
    addFace(mesh, {c[1], c[3], c[7], c[5]}); // right (+x)
}

// A solid whose front view is made of cells of a grid (column i from xs[i]
// to xs[i + 1], row j from zs[j] to zs[j + 1]), run along y from y0 to y1.
// Cells side by side share their edges, so that only the outline of the
// cells gets side faces and the surface stays closed.
void addCellSolid(ShapeMesh& mesh, const std::vector<float>& xs, const std::vector<float>& zs,
                  const std::vector<std::pair<int, int>>& cells, float y0, float y1)
{
    using GridPoint = std::pair<int, int>;
    using Edge = std::pair<GridPoint, GridPoint>;
    // The edges of each cell's front face, counter-clockwise seen from -y.
    const auto edgesOf = [](const std::pair<int, int>& cell) {
        const auto [i, j] = cell;
        const GridPoint corners[4] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}};
        std::vector<Edge> edges;
        for (int k = 0; k < 4; ++k)
            edges.emplace_back(corners[k], corners[(k + 1) % 4]);
        return edges;
    };
    std::set<Edge> all;
    for (const auto& cell : cells)
        for (const Edge& edge : edgesOf(cell))
            all.insert(edge);
    const auto at = [&xs, &zs](const GridPoint& g, float y) { return Point{xs[g.first], y, zs[g.second]}; };
    for (const auto& cell : cells)
    {
        const auto [i, j] = cell;
        addFace(mesh, {at({i, j}, y0), at({i + 1, j}, y0), at({i + 1, j + 1}, y0), at({i, j + 1}, y0)});
        addFace(mesh, {at({i, j}, y1), at({i, j + 1}, y1), at({i + 1, j + 1}, y1), at({i + 1, j}, y1)});
        for (const Edge& edge : edgesOf(cell))
            if (!all.count({edge.second, edge.first}))
                addFace(mesh, {at(edge.first, y0), at(edge.first, y1), at(edge.second, y1), at(edge.second, y0)});
    }
}

// A flat rectangle on z = 0, facing up.
void addPlanRectangle(ShapeMesh& mesh, float x0, float y0, float x1, float y1)
{
    addFace(mesh, {{x0, y0, 0.0f}, {x1, y0, 0.0f}, {x1, y1, 0.0f}, {x0, y1, 0.0f}});
}

ShapeMesh solidOf(const SampleShape& shape)
{
    ShapeMesh mesh;
    const float x = shape.width / 2.0f;
    const float y = shape.depth / 2.0f;
    const float h = shape.height;
    if (shape.kind != SampleShape::Kind::Prism)
    {
        addBox(mesh, {-x, -y, 0.0f}, {x, y, h});
        return mesh;
    }
    // The section's corners at the front (0 to 2) and at the back (3 to 5).
    const Point c[6] = {{-x, -y, 0.0f}, {x, -y, 0.0f}, {0.0f, -y, h}, {-x, y, 0.0f}, {x, y, 0.0f}, {0.0f, y, h}};
    addFace(mesh, {c[0], c[1], c[2]});       // front
    addFace(mesh, {c[3], c[5], c[4]});       // back
    addFace(mesh, {c[0], c[3], c[4], c[1]}); // bottom
    addFace(mesh, {c[0], c[2], c[5], c[3]}); // left slope
    addFace(mesh, {c[1], c[4], c[5], c[2]}); // right slope
    return mesh;
}

// Sizes of the joinery, in metres.
constexpr float kFrameWidth = 0.05f;
constexpr float kLeafThickness = 0.04f;
constexpr float kPaneThickness = 0.01f;
// The width of a line of the plan symbols.
constexpr float kSymbolLine = 0.02f;
constexpr int kSwingSegments = 12;

// The parts of a door or window (see buildShapeParts).
std::vector<ShapePart> openingParts(const SampleShape& shape)
{
    const bool door = shape.kind == SampleShape::Kind::Door;
    const float x = shape.width / 2.0f;
    const float y = shape.depth / 2.0f;
    const float h = shape.height;
    const float f = kFrameWidth;

    // The frame: jambs and head, and a sill under a window.
    ShapeMesh frame;
    const std::vector<float> xs = {-x, -x + f, x - f, x};
    if (door)
        addCellSolid(frame, xs, {0.0f, h - f, h}, {{0, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}, -y, y);
    else
        addCellSolid(frame, xs, {0.0f, f, h - f, h}, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}},
                     -y, y);
    // The door's leaf, or the window's pane, in the middle of the frame.
    ShapeMesh leaf;
    const float half = (door ? kLeafThickness : kPaneThickness) / 2.0f;
    addBox(leaf, {-x + f, -half, door ? 0.0f : f}, {x - f, half, h - f});

    // The opening the wall is cut by: its front view, in the wall's centre plane.
    ShapeMesh cut;
    addFace(cut, {{-x, 0.0f, 0.0f}, {x, 0.0f, 0.0f}, {x, 0.0f, h}, {-x, 0.0f, h}});

    // In the plan: the jambs across the wall and, for a window, the wall's
    // two faces and the glass along it.
    const float t = kSymbolLine;
    ShapeMesh symbol;
    addPlanRectangle(symbol, -x, -y, -x + t, y);
    addPlanRectangle(symbol, x - t, -y, x, y);
    if (!door)
    {
        addPlanRectangle(symbol, -x, -y, x, -y + t);
        addPlanRectangle(symbol, -x, y - t, x, y);
        addPlanRectangle(symbol, -x, -t / 2.0f, x, t / 2.0f);
    }

    const std::string& id = shape.id;
    std::vector<ShapePart> parts = {
        {id, {{id + "_0", kBodyMaterial, frame}, {id + "_1", door ? kLeafMaterial : kGlassMaterial, leaf}}},
        {"b", {{"b_0", kBodyMaterial, cut}}},
        {"topview", {{"topview_0", kSymbolMaterial, symbol}}},
    };
    if (!door)
        return parts;

    // The leaf opened square to the wall on its hinge at the left jamb, and
    // the arc its free edge sweeps, in front of the wall.
    ShapeMesh swing;
    const float hingeX = -x + f;
    const float reach = shape.width - 2.0f * f;
    addPlanRectangle(swing, hingeX, -y - reach, hingeX + kLeafThickness, -y);
    const float quarter = std::acos(0.0f);
    for (int k = 0; k < kSwingSegments; ++k)
    {
        const float a0 = -quarter + quarter * float(k) / kSwingSegments;
        const float a1 = -quarter + quarter * float(k + 1) / kSwingSegments;
        const auto around = [&](float angle, float radius) {
            return Point{hingeX + radius * std::cos(angle), -y + radius * std::sin(angle), 0.0f};
        };
        addFace(swing, {around(a0, reach - t), around(a0, reach), around(a1, reach), around(a1, reach - t)});
    }
    parts.push_back({"baytopview", {{"baytopview_0", kSymbolMaterial, swing}}});
    return parts;
}
} // namespace

bool parseShapes(const std::string& text, std::vector<SampleShape>& shapes, std::string& error)
{
    utilities::CSVTable rows;
    utilities::parseCSV(text, rows);
    std::set<std::string> seen;
    for (size_t r = 1; r < rows.size(); ++r)
    {
        const utilities::CSVRow& row = rows[r];
        const std::string where = "shape row " + std::to_string(r + 1);
        if (row.size() != 5)
        {
            error = where + " has " + std::to_string(row.size()) + " cells instead of 5";
            return false;
        }
        SampleShape shape;
        shape.id = row[0];
        if (row[1] == "box")
            shape.kind = SampleShape::Kind::Box;
        else if (row[1] == "prism")
            shape.kind = SampleShape::Kind::Prism;
        else if (row[1] == "door")
            shape.kind = SampleShape::Kind::Door;
        else if (row[1] == "window")
            shape.kind = SampleShape::Kind::Window;
        else
        {
            error = where + " names the unknown shape \"" + row[1] + "\"";
            return false;
        }
        if (!parseSize(row[2], shape.width) || !parseSize(row[3], shape.depth) || !parseSize(row[4], shape.height))
        {
            error = where + " has a size that is not a positive number";
            return false;
        }
        if (!seen.insert(shape.id).second)
        {
            error = "the shape of \"" + shape.id + "\" is given twice";
            return false;
        }
        shapes.push_back(shape);
    }
    return true;
}

std::vector<ShapePart> buildShapeParts(const SampleShape& shape)
{
    if (shape.kind == SampleShape::Kind::Door || shape.kind == SampleShape::Kind::Window)
        return openingParts(shape);
    return {{shape.id, {{shape.id + "_0", kBodyMaterial, solidOf(shape)}}}};
}
} // namespace samplecatalogue
