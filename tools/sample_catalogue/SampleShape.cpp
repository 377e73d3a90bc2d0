#include "SampleShape.h"

#include "Engine3D/VertexFormat.h"
#include "Platform/CSV.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <set>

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
        appendFloat(mesh.vertices, p.x);
        appendFloat(mesh.vertices, p.y);
        appendFloat(mesh.vertices, p.z);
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

ShapeMesh buildShapeMesh(const SampleShape& shape)
{
    ShapeMesh mesh;
    const float x = shape.width / 2.0f;
    const float y = shape.depth / 2.0f;
    const float h = shape.height;
    if (shape.kind == SampleShape::Kind::Box)
    {
        // Corner i has +x when bit 0 is set, +y for bit 1 and the top for bit 2.
        Point c[8];
        for (int i = 0; i < 8; ++i)
            c[i] = {(i & 1) ? x : -x, (i & 2) ? y : -y, (i & 4) ? h : 0.0f};
        addFace(mesh, {c[0], c[2], c[3], c[1]}); // bottom
        addFace(mesh, {c[4], c[5], c[7], c[6]}); // top
        addFace(mesh, {c[0], c[1], c[5], c[4]}); // front (-y)
        addFace(mesh, {c[2], c[6], c[7], c[3]}); // back (+y)
        addFace(mesh, {c[0], c[4], c[6], c[2]}); // left (-x)
        addFace(mesh, {c[1], c[3], c[7], c[5]}); // right (+x)
    }
    else
    {
        // The section's corners at the front (0 to 2) and at the back (3 to 5).
        const Point c[6] = {{-x, -y, 0.0f}, {x, -y, 0.0f}, {0.0f, -y, h},
                            {-x, y, 0.0f},  {x, y, 0.0f},  {0.0f, y, h}};
        addFace(mesh, {c[0], c[1], c[2]});       // front
        addFace(mesh, {c[3], c[5], c[4]});       // back
        addFace(mesh, {c[0], c[3], c[4], c[1]}); // bottom
        addFace(mesh, {c[0], c[2], c[5], c[3]}); // left slope
        addFace(mesh, {c[1], c[4], c[5], c[2]}); // right slope
    }
    const float minimum[3] = {-x, -y, 0.0f};
    const float maximum[3] = {x, y, h};
    std::memcpy(mesh.minimum, minimum, sizeof minimum);
    std::memcpy(mesh.maximum, maximum, sizeof maximum);
    return mesh;
}
} // namespace samplecatalogue
