#pragma once

#include "WallFixture.h"

#include "Architecture/Node.h"
#include "Architecture/NodeAnchorSide.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectSnapshot.h"

#include <cmath>
#include <string>
#include <vector>

namespace arch_test
{
// Plans of shared control points with objects attached to their nodes,
// rooms and to each other.
class WallObjectFixture : public WallFixture
{
protected:
    // The objects go before the elements they are attached to.
    ~WallObjectFixture() override
    {
        while (!storey.objects().empty())
            storey.destroyObjectWithoutCommand(storey.objects().back());
    }

    static math::Transform3 at(float x, float y, float z)
    {
        return math::Transform3(math::Vector3<float>(x, y, z), math::Quaternion::IDENTITY,
                                math::Vector3<float>(1, 1, 1));
    }
    // A box 1 wide, 0.2 deep, of the given height, standing on its origin.
    static math::AABB3 boxOfHeight(float height)
    {
        return math::AABB3(math::Vector3<float>(-0.5f, -0.1f, 0.0f), math::Vector3<float>(0.5f, 0.1f, height));
    }
    arch::Object* create(arch::EConstraintType type, const math::AABB3& box = boxOfHeight(1.0f),
                         const math::Transform3& transform = math::Transform3())
    {
        arch::ObjectSnapshot snapshot;
        snapshot.typeName = "thing";
        snapshot.constraintType = type;
        snapshot.localBox = box;
        snapshot.transform = transform;
        return storey.createObjectWithoutCommand(snapshot);
    }
    // An object whose records name the elements and surfaces in order, the
    // first one at the relative transform.
    arch::Object* attach(arch::EConstraintType type, std::vector<std::pair<arch::Element*, std::string>> records,
                         const math::Transform3& relative = math::Transform3(),
                         const math::AABB3& box = boxOfHeight(1.0f))
    {
        arch::Object* object = create(type, box);
        std::vector<arch::ObjectConstraint2> list;
        for (const auto& record : records)
            list.emplace_back(record.first, record.second, list.empty() ? relative : math::Transform3());
        object->setConstraints2WithoutCommand(list);
        return object;
    }
    // A window hung on the left side of the node's segment, its box from
    // the relative height up by the given height.
    arch::Object* window(arch::Node* node, float x, float z, float height = 1.0f,
                         arch::EConstraintType type = arch::ConstraintTypeWall)
    {
        return attach(type, {{node, "eNodeAnchorSideLeft_center"}}, at(x, 0, z), boxOfHeight(height));
    }
    // The chunk between the two plan points that is not a slab, starting at
    // the altitude.
    arch::Wall* chunk(math::Vector2<float> a, math::Vector2<float> b, float altitude = 0.0f)
    {
        const arch::ControlPoint* pa = controlPointAt(a.x, a.y);
        const arch::ControlPoint* pb = controlPointAt(b.x, b.y);
        for (arch::Wall* wall : storey.walls())
            if (wall->hasControlPoint(pa, pb) && !wall->isSlab() && std::fabs(wall->getAltitude() - altitude) < 0.001f)
                return wall;
        return nullptr;
    }
    // Hides or shows every side of every node of the list.
    static void setSidesVisible(arch::NodeList& list, bool visible)
    {
        for (arch::Node* node = list.firstNode(); node; node = node->nextNode())
        {
            for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
                for (arch::ENodeAnchorSide side : {arch::eNodeAnchorSideLeft, arch::eNodeAnchorSideRight})
                    node->anchorSide(anchor, side)->setVisibleWithoutCommand(visible);
            if (node == list.lastNode())
                break;
        }
    }
};
} // namespace arch_test
