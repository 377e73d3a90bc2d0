#pragma once

#include "Core/Print/PrintableObjExporter.h"

#include <cmath>
#include <vector>

namespace printtest
{
// The reference merge: a pairwise scan from the first vertex. Each later
// vertex within the tolerance of the current one is removed on the spot:
// the later ones move down a place, its indices become the current one's
// and the indices above it go down by one. Without compared texture
// coordinates the last one is dropped for each removal. Quadratic in the
// vertices, and each removal shifts the arrays and rewrites the triangles.
inline void pairwiseWeld(engine3D::PrintableObjExporter::PrintableMesh& mesh,
                         std::vector<engine3D::PrintableObjExporter::Triangle>& out, bool compareTexcoords)
{
    out = mesh.mTriangles;
    if (compareTexcoords && mesh.mTexcoords.size() != mesh.mPositions.size())
        compareTexcoords = false;
    const float tolerance = engine3D::PrintableObjExporter::kWeldTolerance;
    for (size_t j = 0; j < mesh.mPositions.size(); ++j)
    {
        for (size_t l = j + 1; l < mesh.mPositions.size();)
        {
            const auto& a = mesh.mPositions[j];
            const auto& b = mesh.mPositions[l];
            bool same = std::fabs(a[0] - b[0]) < tolerance && std::fabs(a[1] - b[1]) < tolerance &&
                        std::fabs(a[2] - b[2]) < tolerance;
            if (same && compareTexcoords)
                same = std::fabs(mesh.mTexcoords[j][0] - mesh.mTexcoords[l][0]) < tolerance &&
                       std::fabs(mesh.mTexcoords[j][1] - mesh.mTexcoords[l][1]) < tolerance;
            if (!same)
            {
                ++l;
                continue;
            }
            mesh.mPositions.erase(mesh.mPositions.begin() + long(l));
            if (compareTexcoords)
                mesh.mTexcoords.erase(mesh.mTexcoords.begin() + long(l));
            else if (!mesh.mTexcoords.empty())
                mesh.mTexcoords.pop_back();
            for (auto& triangle : out)
                for (uint32_t& index : triangle)
                {
                    if (index == l)
                        index = uint32_t(j);
                    else if (index > l)
                        --index;
                }
        }
    }
}
} // namespace printtest
