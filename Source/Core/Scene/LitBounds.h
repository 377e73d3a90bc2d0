#pragma once

#include "Math/AABB3.h"

#include <memory>
#include <vector>

namespace arch
{
class Object;
class Storey;
class Wall;
} // namespace arch

namespace core
{
// The box of a storey's objects and shown walls, which the sun lights. Read
// every frame: the elements are merged in runs of a few dozen, each run a
// computed box that evaluates again only when one of its elements' boxes or
// a wall's visibility changed, so a frame in which one object moves merges
// that object's run and the runs' boxes, not the whole storey.
class LitBounds
{
public:
    LitBounds();
    ~LitBounds();
    LitBounds(const LitBounds&) = delete;
    LitBounds& operator=(const LitBounds&) = delete;

    // The merge of every object's box and every visible wall's box, as if
    // merged one after the other: the objects first, then the storey's walls
    // are asked for (which brings them up to date).
    math::AABB3 box(arch::Storey& storey);

private:
    class Run;

    // Cuts the list into runs, unless it is the list they were cut from
    // last. Compared whole, not by a revision: a run must never read an
    // element that is gone, and the comparison costs little next to a merge.
    template <typename Element>
    void cut(const std::vector<Element*>& list, std::vector<Element*>& kept, std::vector<std::unique_ptr<Run>>& runs);

    const arch::Storey* mStorey = nullptr;
    std::vector<arch::Object*> mObjects;
    std::vector<arch::Wall*> mWalls;
    std::vector<std::unique_ptr<Run>> mObjectRuns;
    std::vector<std::unique_ptr<Run>> mWallRuns;
};
} // namespace core
