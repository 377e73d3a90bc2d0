#pragma once

#include <string>
#include <vector>

namespace core
{
class ObjectEntity;

// One result of the VR viewer's checks of a project: the check's code, its
// limit and the measured value (-1 where there is none), and the objects
// concerned (only in the "OBJECTS_TO_SKIP" record; not owned).
struct VRExportData
{
    std::vector<ObjectEntity*> objects;
    float limit = -1.0f;
    float value = -1.0f;
    std::string code;
};
} // namespace core
