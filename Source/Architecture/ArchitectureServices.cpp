/*
 * Connects the architecture to two services installed from outside: a source of cut volumes and a
 * roof clipper. Each request is forwarded to the installed service; without one it falls back to a
 * harmless result and logs an error the first time.
 */
#include "Architecture/Architecture.h"
#include "Architecture/CutVolumeSource.h"
#include "Architecture/RoofClipper.h"
#include "Utilities/Log.h"

namespace arch
{
void Architecture::setCutVolumeSource(CutVolumeSource* source)
{
    mCutVolumeSource.set(source);
}

std::vector<CutVolume> Architecture::cutVolumes(const std::string& typeName) const
{
    CutVolumeSource* source = mCutVolumeSource.get();
    if (!source)
    {
        // The flag is raised in a const method and no code here lowers it, so repeated reads do
        // not flood the log.
        if (!mReportedMissingCutVolumeSource)
        {
            mReportedMissingCutVolumeSource = true;
            utilities::log(eLogLevelError, __FILE__, __LINE__,
                           "no cut volume source installed: models are read without cut volumes");
        }
        return {};
    }
    return source->cutVolumes(typeName);
}

void Architecture::setRoofClipper(RoofClipper* clipper)
{
    mRoofClipper.set(clipper);
}

void Architecture::clipRoofTriangles(const std::vector<Object*>& roofs, const math::AABB3& roomBox,
                                     std::vector<math::Vector3<float>>& triangles) const
{
    RoofClipper* clipper = mRoofClipper.get();
    if (!clipper)
    {
        if (!mReportedMissingRoofClipper)
        {
            mReportedMissingRoofClipper = true;
            utilities::log(eLogLevelError, __FILE__, __LINE__,
                           "no roof clipper installed: room tops are left whole under roofs");
        }
        // The triangles stay as the caller passed them, so room tops keep their full outline.
        return;
    }
    clipper->clipTriangles(roofs, roomBox, triangles);
}
} // namespace arch
