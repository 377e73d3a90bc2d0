#pragma once

#include "Architecture/Id.h"

#include <vector>

namespace arch
{
// The merge solver of the editing layer, as the model calls it for edits made
// outside an interactive drag: it joins control points that meet and attaches
// control points onto the segments they lie on. The layer that owns the
// solver installs one on the architecture.
class MergeService
{
public:
    virtual ~MergeService() = default;

    // One merge over the control points and node lists named by their ids,
    // which must already stand at their places. With snap, the control points
    // are first snapped onto what lies near them; independent moves each
    // control point on its own. Every edit is pushed into the architecture's
    // current command group.
    virtual void mergeSolve(bool snap, const std::vector<Id>& controlPointIds, const std::vector<Id>& nodeListIds,
                            bool independent) = 0;
};
} // namespace arch
