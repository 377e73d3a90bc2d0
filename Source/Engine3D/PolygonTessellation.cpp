/*
 * Turns closed outlines into triangles by feeding them to GLU and catching what it emits through
 * callbacks. tessellatePolygon copies the points into the thread's scratch lists, points the
 * global at a local Tessellation and gives GLU the address of one index record per point. onVertex
 * flattens triangles, strips and fans into position indices, while onCombine appends the points
 * GLU creates where edges cross. Indices become points in the caller's list only after GLU has
 * finished. Record addresses must stay fixed until then, because GLU hands back the pointers, not
 * copies.
 */
#include "Engine3D/PolygonTessellation.h"

#include "Math/Vector2.h"
#include "Utilities/Log.h"
#include "Utilities/VectorGrowth.h"

#include <GL/glu.h>
#include <boost/pool/object_pool.hpp>

#include <algorithm>
#include <cstdint>

namespace engine3D
{
namespace
{
// Indices of one tessellated vertex into the position, normal and
// texture-coordinate lists; GLU carries its address as the vertex data.
struct VertexRecord
{
    uint32_t position;
    uint32_t normal;
    uint32_t texCoord;
};

// Lists reused by every call on a thread; their content lives for one call.
struct Scratch
{
    std::vector<math::Vector3<float>> positions;
    std::vector<math::Vector3<float>> normals;
    std::vector<math::Vector2<float>> texCoords;
    // Sized once before GLU starts; growing it during a tessellation could move the records whose
    // addresses GLU holds.
    std::vector<VertexRecord> inputRecords;
    std::vector<uint32_t> output; // position indices, three per triangle
};
thread_local Scratch tScratch;

struct Tessellation
{
    Scratch& scratch;
    GLenum primitive = GL_TRIANGLES;
    // In a strip these are the two latest vertices; in a fan, first stays the centre and second is
    // the latest rim vertex.
    const VertexRecord* first = nullptr;
    const VertexRecord* second = nullptr;
    uint32_t stripCount = 0;
    bool stripOdd = false;
    uint32_t fanCount = 0;
    // Limits the warning to one per outline, as GLU may report several errors for the same one.
    bool reported = false;
    // Records of created points: blocks of 32, doubling, freed together.
    boost::object_pool<VertexRecord> pool{32};

    explicit Tessellation(Scratch& s) : scratch(s) {}

    void emit(const VertexRecord* a, const VertexRecord* b, const VertexRecord* c)
    {
        scratch.output.insert(scratch.output.end(), {a->position, b->position, c->position});
    }
};

// GLU's callbacks take no user data here: they reach the tessellation in
// progress through this pointer, hence one tessellation at a time.
Tessellation* gCurrent = nullptr;

// With the counts back at 0, the first two vertices of a strip or fan overwrite first and second,
// so no triangle joins two primitives.
void GLAPIENTRY onBegin(GLenum type)
{
    gCurrent->primitive = type;
    gCurrent->stripCount = 0;
    gCurrent->fanCount = 0;
    gCurrent->stripOdd = false;
}

// Nothing is left to flush here: onVertex emits each triangle as soon as its third vertex arrives.
void GLAPIENTRY onEnd() {}

// Registering an edge-flag callback, even an empty one, makes GLU send separate triangles instead
// of strips and fans. Without it the other branches of onVertex do the work.
void GLAPIENTRY onEdgeFlag(GLboolean) {}

void GLAPIENTRY onVertex(void* data)
{
    Tessellation& t = *gCurrent;
    const auto* record = static_cast<const VertexRecord*>(data);
    switch (t.primitive)
    {
    case GL_TRIANGLES:
        t.scratch.output.push_back(record->position);
        t.stripCount = 0;
        t.fanCount = 0;
        break;
    case GL_TRIANGLE_STRIP:
        if (t.stripCount == 0)
            t.first = record;
        else if (t.stripCount == 1)
            t.second = record;
        else
        {
            // Every other triangle reversed, to keep one winding.
            if (t.stripOdd)
                t.emit(t.first, record, t.second);
            else
                t.emit(t.first, t.second, record);
            // Vertices 0, 1, 2, 3 give (0, 1, 2) and then, reversed, (1, 3, 2).
            t.stripOdd = !t.stripOdd;
            t.first = t.second;
            t.second = record;
        }
        ++t.stripCount;
        break;
    case GL_TRIANGLE_FAN:
        if (t.fanCount == 0)
            t.first = record;
        else if (t.fanCount == 1)
            t.second = record;
        else
        {
            // Vertices 0, 1, 2, 3 give (0, 1, 2) and (0, 2, 3): first is left alone.
            t.emit(t.first, t.second, record);
            t.second = record;
        }
        ++t.fanCount;
        break;
    default:
        break;
    }
}

void GLAPIENTRY onCombine(GLdouble coordinates[3], void* neighbours[4], GLfloat weights[4], void** result)
{
    Tessellation& t = *gCurrent;
    Scratch& s = t.scratch;
    // Taken from the pool because its blocks never move, so the address stays valid while GLU
    // holds it. The pool frees the records when the Tessellation goes out of scope.
    VertexRecord* record = t.pool.construct();
    // The sizes are read before the appends below, so they are the indices of the new entries: on
    // a four-point outline the first created point gets index 4.
    record->position = static_cast<uint32_t>(s.positions.size());
    record->normal = static_cast<uint32_t>(s.normals.size());
    record->texCoord = static_cast<uint32_t>(s.texCoords.size());
    math::Vector3<float> normal(0.0f, 0.0f, 0.0f);
    math::Vector2<float> texCoord(0.0f, 0.0f);
    for (int i = 0; i < 4; ++i)
    {
        const auto* neighbour = static_cast<const VertexRecord*>(neighbours[i]);
        // GLU passes null for neighbours it does not need; the weights of the others carry the
        // blend.
        if (!neighbour)
            continue;
        normal += s.normals[neighbour->normal] * weights[i];
        texCoord += s.texCoords[neighbour->texCoord] * weights[i];
    }
    s.positions.emplace_back(static_cast<float>(coordinates[0]), static_cast<float>(coordinates[1]),
                             static_cast<float>(coordinates[2]));
    s.normals.push_back(normal);
    s.texCoords.push_back(texCoord);
    *result = record;
}

void GLAPIENTRY onError(GLenum error)
{
    Tessellation& t = *gCurrent;
    if (t.reported)
        return;
    t.reported = true;
    utilities::log(eLogLevelWarning, __FILE__, __LINE__, "Polygon of %zu points not tessellated: %s",
                   t.scratch.inputRecords.size(), reinterpret_cast<const char*>(gluErrorString(error)));
}

// GLU takes every callback as one generic function pointer, so the compiler cannot check that the
// function's signature fits the callback named by which.
template <typename Function>
void setCallback(GLUtesselator* tessellator, GLenum which, Function function)
{
    gluTessCallback(tessellator, which, reinterpret_cast<_GLUfuncptr>(function));
}
} // namespace

void tessellatePolygon(const std::vector<math::Vector3<float>>& outline, std::vector<math::Vector3<float>>& output)
{
    Scratch& scratch = tScratch;
    const uint32_t count = static_cast<uint32_t>(outline.size());
    scratch.positions.assign(outline.begin(), outline.end());
    scratch.normals.assign(count, math::Vector3<float>::UNIT_Z);
    scratch.texCoords.assign(count, math::Vector2<float>(0.0f, 0.0f));
    scratch.inputRecords.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        scratch.inputRecords[i] = VertexRecord{i, i, i};
    scratch.output.clear();
    // Fewer than three points enclose no area: the caller's output stays untouched and no GLU
    // object is created.
    if (count < 3)
        return;

    Tessellation tessellation(scratch);
    GLUtesselator* tessellator = gluNewTess();
    setCallback(tessellator, GLU_TESS_VERTEX, &onVertex);
    setCallback(tessellator, GLU_TESS_BEGIN, &onBegin);
    setCallback(tessellator, GLU_TESS_END, &onEnd);
    setCallback(tessellator, GLU_TESS_COMBINE, &onCombine);
    setCallback(tessellator, GLU_TESS_EDGE_FLAG, &onEdgeFlag);
    setCallback(tessellator, GLU_TESS_ERROR, &onError);
    // No normal is given, so GLU derives the plane from the points and orients it to make the
    // signed area non-negative. A simple outline is therefore filled whichever way it runs, while
    // a loop wound against the whole is left out.
    gluTessProperty(tessellator, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_POSITIVE);

    // Set before the first GLU call that can reach a callback and cleared after the last, since
    // each callback but the empty ones dereferences it.
    gCurrent = &tessellation;
    gluTessBeginPolygon(tessellator, nullptr);
    gluTessBeginContour(tessellator);
    for (uint32_t i = 0; i < count; ++i)
    {
        GLdouble coordinates[3] = {outline[i].x, outline[i].y, outline[i].z};
        gluTessVertex(tessellator, coordinates, &scratch.inputRecords[i]);
    }
    gluTessEndContour(tessellator);
    gluTessEndPolygon(tessellator);
    gCurrent = nullptr;
    gluDeleteTess(tessellator);

    utilities::reserveForAppend(output, scratch.output.size());
    for (const uint32_t index : scratch.output)
        output.push_back(scratch.positions[index]);
}

// Each outline is a GLU polygon of its own, so one never cuts a hole into another, and overlapping
// outlines each add their triangles.
void tessellatePolygons(const std::vector<std::vector<math::Vector3<float>>>& outlines,
                        std::vector<math::Vector3<float>>& output)
{
    for (const auto& outline : outlines)
        tessellatePolygon(outline, output);
}
} // namespace engine3D
