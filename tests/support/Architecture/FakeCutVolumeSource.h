#pragma once

#include "Architecture/CutVolumeSource.h"

#include <map>
#include <string>
#include <vector>

namespace arch_test
{
// Stands in for the catalogue: hand-built cut volumes by type name, and a
// count of the reads.
class FakeCutVolumeSource : public arch::CutVolumeSource
{
public:
    std::vector<arch::CutVolume> cutVolumes(const std::string& typeName) const override;

    void add(const std::string& typeName, const arch::CutVolume& volume) { mVolumes[typeName].push_back(volume); }

    // A box volume of the type over the plan rectangle, from z0 to z1; its
    // footprint is the rectangle, counter-clockwise.
    static arch::CutVolume box(const std::string& name, int type, float x0, float y0, float x1, float y1, float z0,
                               float z1);
    // The two pans of a gable roof with its ridge along y at x = 0, 2 high,
    // each pan sloping at 30 degrees down to z = 0 at x = -2 and x = 2 and
    // running from y = -2 to y = 2: "b_roof_left" then "b_roof_right".
    static std::vector<arch::CutVolume> gableRoof();

    mutable int reads = 0;

private:
    std::map<std::string, std::vector<arch::CutVolume>> mVolumes;
};
} // namespace arch_test
