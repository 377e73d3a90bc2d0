#include "Core/Scene/LitBounds.h"

#include "Architecture/Object.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Utilities/Property.h"

#include <algorithm>

namespace core
{
namespace
{
// Elements a run merges: small enough that a moved object costs little, large
// enough that the runs' boxes are few.
constexpr size_t RUN_LENGTH = 64;
} // namespace

// A run of objects or of walls and the computed merge of their boxes. The
// binding records the boxes it reads (and the walls' visibility), so the
// run is evaluated again when one of them changes and only then.
class LitBounds::Run
{
public:
    explicit Run(std::vector<arch::Object*> objects) : mObjects(std::move(objects)) {}
    explicit Run(std::vector<arch::Wall*> walls) : mWalls(std::move(walls)) {}
    const math::AABB3& box() const { return mBox.get(); }

private:
    math::AABB3 binding()
    {
        math::AABB3 box;
        for (const arch::Object* object : mObjects)
            box.merge(object->aabb());
        for (const arch::Wall* wall : mWalls)
            if (wall->isVisible())
                box.merge(wall->aabb());
        return box;
    }
    void emptySlot() {}

    std::vector<arch::Object*> mObjects;
    std::vector<arch::Wall*> mWalls;
    utilities::Property<math::AABB3, Run, &Run::binding, &Run::emptySlot> mBox{this};
};

LitBounds::LitBounds() = default;

LitBounds::~LitBounds() = default;

math::AABB3 LitBounds::box(arch::Storey& storey)
{
    if (&storey != mStorey)
    {
        mStorey = &storey;
        mObjects.clear();
        mWalls.clear();
        mObjectRuns.clear();
        mWallRuns.clear();
    }
    math::AABB3 box;
    cut(storey.objects(), mObjects, mObjectRuns);
    for (const std::unique_ptr<Run>& run : mObjectRuns)
        box.merge(run->box());
    cut(storey.walls(), mWalls, mWallRuns);
    for (const std::unique_ptr<Run>& run : mWallRuns)
        box.merge(run->box());
    return box;
}

template <typename Element>
void LitBounds::cut(const std::vector<Element*>& list, std::vector<Element*>& kept,
                    std::vector<std::unique_ptr<Run>>& runs)
{
    if (list == kept)
        return;
    kept = list;
    runs.clear();
    for (size_t start = 0; start < list.size(); start += RUN_LENGTH)
    {
        const auto first = list.begin() + static_cast<std::ptrdiff_t>(start);
        const auto last = list.begin() + static_cast<std::ptrdiff_t>(std::min(list.size(), start + RUN_LENGTH));
        runs.push_back(std::make_unique<Run>(std::vector<Element*>(first, last)));
    }
}
} // namespace core
