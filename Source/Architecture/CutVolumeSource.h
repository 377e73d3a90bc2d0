#pragma once

#include "Architecture/CutVolume.h"

#include <string>
#include <vector>

namespace arch
{
// Gives the cut volumes of the catalogue model of a type name; the layer
// that loads the models installs one on the architecture.
class CutVolumeSource
{
public:
    virtual ~CutVolumeSource() = default;

    // The model's volumes in the model's order; none for an unknown model.
    virtual std::vector<CutVolume> cutVolumes(const std::string& typeName) const = 0;
};
} // namespace arch
