#pragma once

#include "Engine3D/ISubEntity.h"
#include "Engine3D/MovableObject.h"
#include "Math/Transform3.h"
#include "Utilities/BasicProperty.h"

// A scene-entity part as the scene entities will provide it: its owner and
// transform are observable, so reading them records a dependency.
class FakeSubEntity : public engine3D::ISubEntity
{
public:
    void emptySlot() {}

    engine3D::MovableObject* owningObject() const override { return owner.get(); }
    math::Transform3 subEntityTransform() const override { return transform.get(); }

    utilities::BasicProperty<engine3D::MovableObject*, FakeSubEntity, &FakeSubEntity::emptySlot> owner{this,
                                                                                                      nullptr};
    utilities::BasicProperty<math::Transform3, FakeSubEntity, &FakeSubEntity::emptySlot> transform{this};
};
