// Texts of clip volumes, planes and cut segments for a geometry viewer.

#include "Engine3D/DynamicStorage.h"

#include "Math/GeometryText.h"
#include "Math/Ring3.h"
#include "Utilities/Log.h"

namespace engine3D
{
namespace
{
// Twice the measure of a ring seen from the origin: the lengths of the cross
// products of consecutive corners, the closing pair included unless the ring
// repeats its first corner.
float ringMeasure(const math::Ring3<float>& ring)
{
    // For the z = 0 square of planeSquare, each of the four cross products has length 200, so the
    // sum is 800 and the result is 400, the square's area.
    float sum = 0.0f;
    // Written as i + 1 < size because size() - 1 would wrap to a huge value for an empty ring.
    for (size_t i = 0; i + 1 < ring.size(); ++i)
        sum += ring[i].cross(ring[i + 1]).length();
    // The size test keeps back() and front() from being called on an empty ring.
    if (ring.size() > 1 && ring.back() != ring.front())
        sum += ring.back().cross(ring.front()).length();
    return 0.5f * sum;
}

// A square of side 20 in the plane: the axis square whose projection onto
// the plane is largest (z = 0 only when strictly largest; y = 0 over x = 0
// only when strictly larger).
math::Ring3<float> planeSquare(const math::Plane& plane)
{
    const math::Ring3<float> squares[3] = {
        {{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}},
        {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}},
        {{0, -10, -10}, {0, 10, -10}, {0, 10, 10}, {0, -10, 10}},
    };
    math::Ring3<float> projected[3];
    float measures[3];
    for (int k = 0; k < 3; ++k)
    {
        // Each corner is moved along the normal by its distance to the plane, so a square lying
        // across the plane shrinks and one facing it keeps its size.
        for (const math::Vector3<float>& p : squares[k])
            projected[k].push_back(p - plane.normal * plane.distance(p));
        measures[k] = ringMeasure(projected[k]);
    }
    // For the plane z = 0 the first square keeps its measure of 400 while the other two collapse
    // to lines through the origin with measure 0. If the measures are NaN, both comparisons fail
    // and the third ring is returned.
    if (measures[0] > measures[1] && measures[0] > measures[2])
        return projected[0];
    return measures[1] > measures[2] ? projected[1] : projected[2];
}

std::string planeLine(const math::Plane& plane)
{
    return plane.toString() + " " + planeSquare(plane).toString();
}

void logVolumeList(const std::vector<math::ConvexVolume>& volumes)
{
    for (const math::ConvexVolume& volume : volumes)
    {
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "= volume =");
        DynamicStorage::dumpVolume(volume);
    }
}
} // namespace

void DynamicStorage::dumpVolume(const math::ConvexVolume& volume)
{
    for (const math::Plane& plane : volume)
        plane.print("");
}

void DynamicStorage::dumpVolumes(const std::vector<math::ConvexVolume>& clipVolumes,
                                 const std::vector<math::ConvexVolume>& keepVolumes)
{
    // The headings are logged even when a list is empty, so the two sections can still be told
    // apart.
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "== clipVolumes ==");
    logVolumeList(clipVolumes);
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "== keepVolumes ==");
    logVolumeList(keepVolumes);
}

void DynamicStorage::dumpCuts(const std::vector<math::Plane>& planes,
                              const std::vector<std::vector<math::Segment3<float>>>& segments)
{
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "cuts");
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "{");
    for (size_t i = 0; i < planes.size(); ++i)
    {
        // Logged through a "%s" format, so a percent sign in the text is not read as a conversion.
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "    plane %s", planeLine(planes[i]).c_str());
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "    {");
        // A plane without an entry in segments is written with an empty segment list. Entries
        // beyond the last plane are not written.
        const std::string text =
            math::segmentsToExecuteCommand(i < segments.size() ? segments[i] : std::vector<math::Segment3<float>>(), "");
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "        %s", text.c_str());
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "    }");
    }
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "}");
}

void DynamicStorage::dumpGroups(const std::vector<math::ConvexVolume>& clipVolumes,
                                const std::vector<math::ConvexVolume>& keepVolumes, const CutRecord& cuts)
{
    // Unlike dumpCuts, which logs line by line, this gathers the groups in one string and logs
    // them with a single call.
    std::string text;
    for (size_t g = 0; g < cuts.size(); ++g)
    {
        // Groups count through the keep volumes first and then the clip volumes. With 2 keep and 3
        // clip volumes, group 3 is clipVolumes[1]. The subtraction cannot wrap, because it is
        // reached only once g is at least keepVolumes.size(). A group past both lists has no
        // volume.
        const math::ConvexVolume* volume = g < keepVolumes.size() ? &keepVolumes[g]
                                           : g - keepVolumes.size() < clipVolumes.size()
                                               ? &clipVolumes[g - keepVolumes.size()]
                                               : nullptr;
        text += "group {\n";
        // Stops at the shorter of the volume's planes and the group's cuts. A group without a
        // volume still gets its braces, so the position of a group in the text matches its index.
        for (size_t p = 0; volume && p < volume->size() && p < cuts[g].size(); ++p)
        {
            text += "    plane " + planeLine((*volume)[p]) + "\n";
            text += "    {\n";
            text += "        " + math::segmentsToExecuteCommand(cuts[g][p], "") + "\n";
            text += "    }\n";
        }
        text += "}\n";
    }
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "%s", text.c_str());
}
} // namespace engine3D
