#pragma once

namespace math
{
struct Transform3;
}

namespace engine3D
{
class MovableObject;

// What a movable object needs of the scene-entity part it belongs to: the
// entity that owns the part and the part's transform relative to that
// entity's scene node. The scene entities implement it, a layer above.
// Both answers are read through observable properties, so a world-transform
// binding that asks becomes dependent on them.
class ISubEntity
{
public:
    virtual ~ISubEntity() = default;

    // The owning entity, or null while the part has none.
    virtual MovableObject* owningObject() const = 0;
    // The part's transform, composed after the owner's node transform.
    virtual math::Transform3 subEntityTransform() const = 0;
};
} // namespace engine3D
