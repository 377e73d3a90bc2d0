#pragma once

#include "Architecture/Architecture.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Storey.h"
#include "Utilities/Profiler.h"
#include "Utilities/UndoCommandGroup.h"
#include "Utilities/UndoStack.h"

#include <string>
#include <vector>

namespace arch_benchmark
{
// An architecture with one storey and an undo stack, edited in command
// groups that open and close around each step.
struct BenchmarkModel
{
    BenchmarkModel() : architecture(9), storey(*architecture.createStorey())
    {
        architecture.createDefaultEnvironment();
    }
    ~BenchmarkModel() { architecture.clearCurrentStorey(); }

    void open()
    {
        group = new utilities::UndoCommandGroup();
        stack.push(group);
        architecture.setCurrentCommandGroup(group);
    }
    void close() { architecture.setCurrentCommandGroup(nullptr); }
    // A list through the points, every side 2.5 high and 0.1 thick; the
    // caller opens the group.
    arch::NodeList* draw(const std::vector<math::Vector2<float>>& points, bool closed)
    {
        arch::NodeList* list = storey.createNodeList();
        for (const math::Vector2<float>& point : points)
        {
            arch::Node* node = storey.createNodeAt(point, util::Flags<arch::ENodeFlag>());
            for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
            {
                node->anchor(anchor)->setHeight(2.5f);
                node->anchor(anchor)->setThickness(0.2f);
            }
            list->appendNode(node);
        }
        if (closed)
            list->close();
        return list;
    }

    arch::Architecture architecture;
    arch::Storey& storey;
    utilities::UndoStack stack;
    utilities::UndoCommandGroup* group = nullptr;
};

// The samples of the named profiler section since the profiler last reported.
inline double profiledSamples(utilities::Profiler& profiler, const std::string& section)
{
    for (const utilities::Profiler::ReportLine& line : profiler.report())
        if (line.text.find(section) != std::string::npos)
            return std::stod(line.text.substr(line.text.find("samples=") + 8));
    return 0.0;
}
} // namespace arch_benchmark
