#pragma once

#include "Utilities/Property.h"

#include <functional>
#include <vector>

namespace arch
{
class Architecture;
class Object;

// The objects of the architecture's current storey that collide with a
// shape standing between a bottom altitude and a height: first those whose
// boxes meet the shape's box and the vertical band, then, among them, those
// the filter keeps whose plan box meets the shape itself. Everything is read
// through the properties, so the lists follow the shape, the band, the
// current storey and the objects' boxes. Built empty: its owner sets the
// architecture and the callbacks right after.
template <typename Geometry>
class FindCollidingObjectsQuery
{
public:
    FindCollidingObjectsQuery() = default;
    FindCollidingObjectsQuery(const FindCollidingObjectsQuery&) = delete;
    FindCollidingObjectsQuery& operator=(const FindCollidingObjectsQuery&) = delete;

    // Not owned.
    Architecture* architecture = nullptr;
    std::function<const Geometry&()> geometryCallback;
    std::function<float()> bottomCallback;
    std::function<float()> heightCallback;
    // Optional: an empty filter keeps every object.
    std::function<bool(Object*)> filterCallback;

    const Geometry& getGeometry() const { return geometry.get(); }
    // In the order of the storey's object index.
    const std::vector<Object*>& getCollidingAABBElements() const { return collidingAABBElements.get(); }
    const std::vector<Object*>& getCollidingElements() const { return collidingElements.get(); }

    // The exact pass on its own: appends the candidates that the filter (if
    // any) keeps and whose plan box meets the shape.
    static void keepColliding(const Geometry& shape, const std::vector<Object*>& candidates,
                              const std::function<bool(Object*)>& filter, std::vector<Object*>& out);

private:
    void emptySlot() {}
    // An empty callback gives an empty shape, respectively an empty list,
    // with an ERROR.
    Geometry geometryBinding();
    std::vector<Object*> collidingAABBElementsBinding();
    std::vector<Object*> collidingElementsBinding();

public:
    utilities::Property<Geometry, FindCollidingObjectsQuery, &FindCollidingObjectsQuery::geometryBinding,
                        &FindCollidingObjectsQuery::emptySlot>
        geometry{this};
    utilities::Property<std::vector<Object*>, FindCollidingObjectsQuery,
                        &FindCollidingObjectsQuery::collidingAABBElementsBinding, &FindCollidingObjectsQuery::emptySlot>
        collidingAABBElements{this};
    utilities::Property<std::vector<Object*>, FindCollidingObjectsQuery,
                        &FindCollidingObjectsQuery::collidingElementsBinding, &FindCollidingObjectsQuery::emptySlot>
        collidingElements{this};
};
} // namespace arch
