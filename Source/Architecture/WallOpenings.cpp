#include "Architecture/Node.h"
#include "Architecture/Object.h"
#include "Architecture/Wall.h"
#include "Math/Constants.h"

#include <algorithm>
#include <cmath>

namespace arch
{
namespace
{
// Appends the objects that are not in the list yet.
void appendAbsent(const std::vector<Object*>& objects, std::vector<Object*>& out)
{
    for (Object* object : objects)
        if (std::find(out.begin(), out.end(), object) == out.end())
            out.push_back(object);
}
} // namespace

void Wall::collectConstrainedObjects(std::vector<Object*>& out) const
{
    std::vector<Node*> nodes;
    getStructureNodesAt(eControlPointStart, nodes);
    getStructureNodesAt(eControlPointEnd, nodes);
    for (Node* node : nodes)
    {
        // A copy: reading an object's records may evaluate what changes the
        // node's list.
        const std::vector<Object*> attached = node->objects();
        for (Object* object : attached)
        {
            const std::vector<ObjectConstraint2>& records = object->constraints2();
            if (!records.empty() && records.front().element == node)
                out.push_back(object);
        }
    }
}

std::vector<Object*> Wall::constrainedObjectsBinding()
{
    std::vector<Object*> objects;
    collectConstrainedObjects(objects);
    return objects;
}

std::vector<Object*> Wall::primaryConstrainedObjectsBinding()
{
    std::vector<Object*> objects;
    collectConstrainedObjects(objects);
    return objects;
}

std::vector<Object*> Wall::booleanObjectsBinding()
{
    // Main thread only, never re-entered: the scratch lists are reused.
    static thread_local std::vector<Object*> objects;
    static thread_local std::vector<Wall*> next;
    objects.clear();
    for (const Wall* chunk : getAllWallChunks())
        appendAbsent(chunk->getPrimaryConstrainedObjects(), objects);
    for (EControlPoint end : {eControlPointStart, eControlPointEnd})
        for (EWallSide side : {eWallSideLeft, eWallSideRight})
        {
            next.clear();
            getNextWalls(end, side, next);
            const auto first = std::find_if(next.begin(), next.end(), [](const Wall* wall) { return wall; });
            if (first == next.end() || !isParallelTo(**first, 0.001f))
                continue;
            // A single neighbour is first for both sides of its end; its
            // objects are listed once all the same, so that no opening is
            // cut twice.
            for (const Wall* chunk : (*first)->getAllWallChunks())
                appendAbsent(chunk->getPrimaryConstrainedObjects(), objects);
        }
    return objects;
}

bool Wall::isParallelTo(const Wall& other, float tolerance) const
{
    const auto axis = [](const Wall& wall) {
        const math::Segment2<float> segment = wall.getSegment();
        const math::Vector2<float> d = segment.end - segment.start;
        return d.normalized(math::LENGTH_THRESHOLD).normalized(math::LENGTH_THRESHOLD);
    };
    return std::fabs(axis(*this).dot(axis(other))) >= 1.0f - tolerance;
}
} // namespace arch
