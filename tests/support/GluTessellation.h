#pragma once

#include <GL/glu.h>

#include <array>
#include <cstddef>
#include <deque>
#include <vector>

// GLU's polygon tessellator (an independent sweep-line implementation) run on
// two-dimensional contours, for the tests that compare against it and the
// benchmarks that measure next to it. Header only: the programs that use it
// link GLU themselves.
namespace testsupport
{
// x0, y0, x1, y1, ... of one closed contour.
using GluContour = std::vector<float>;

struct GluTriangles
{
    // Three corners per triangle, each as x, y.
    std::vector<std::array<double, 2>> corners;
    // The last error GLU reported, 0 for none.
    GLenum error = 0;

    size_t triangleCount() const { return corners.size() / 3; }
};

namespace glu_detail
{
struct Run
{
    GluTriangles* out;
    // Vertices made at crossings must outlive the tessellation.
    std::deque<std::array<double, 3>> combined;
};

inline void APIENTRY begin(GLenum, void*)
{
}

// Having this callback makes GLU give plain triangles only (no fans or strips).
inline void APIENTRY edgeFlag(GLboolean, void*)
{
}

inline void APIENTRY vertex(void* vertexData, void* data)
{
    const double* p = static_cast<const double*>(vertexData);
    static_cast<Run*>(data)->out->corners.push_back({p[0], p[1]});
}

inline void APIENTRY end(void*)
{
}

inline void APIENTRY combine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* data)
{
    Run* run = static_cast<Run*>(data);
    run->combined.push_back({coords[0], coords[1], coords[2]});
    *out = run->combined.back().data();
}

inline void APIENTRY error(GLenum code, void* data)
{
    static_cast<Run*>(data)->out->error = code;
}
} // namespace glu_detail

// Triangulates the contours under a GLU winding rule (GLU_TESS_WINDING_...).
// With `normalUp` GLU projects onto the xy plane as given; without it GLU
// computes the normal itself.
inline GluTriangles gluTriangulate(const std::vector<GluContour>& contours, GLdouble windingRule, bool normalUp = true)
{
    std::vector<std::vector<std::array<double, 3>>> coords;
    coords.reserve(contours.size());
    for (const GluContour& c : contours)
    {
        std::vector<std::array<double, 3>> points;
        points.reserve(c.size() / 2);
        for (size_t i = 0; i + 1 < c.size(); i += 2)
            points.push_back({c[i], c[i + 1], 0.0});
        coords.push_back(std::move(points));
    }

    GluTriangles result;
    glu_detail::Run run{&result, {}};
    GLUtesselator* tess = gluNewTess();
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&glu_detail::begin));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(&glu_detail::edgeFlag));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&glu_detail::vertex));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(&glu_detail::end));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&glu_detail::combine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(&glu_detail::error));
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, windingRule);
    if (normalUp)
        gluTessNormal(tess, 0, 0, 1);

    gluTessBeginPolygon(tess, &run);
    for (auto& contour : coords)
    {
        gluTessBeginContour(tess);
        for (auto& p : contour)
            gluTessVertex(tess, p.data(), p.data());
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    return result;
}
} // namespace testsupport
