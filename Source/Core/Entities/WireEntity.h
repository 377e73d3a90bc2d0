#pragma once

#include "Core/Entities/ElementEntity.h"
#include "Utilities/Property.h"

#include <memory>

namespace arch
{
class Wire;
}

namespace engine3D
{
class SceneNode;
}

namespace core
{
// The scene entity of an electrical wire: a thin line in the plan view only
// (red, or the skin's accent colour while selected), backed by an invisible
// quad a few points wide so that the line can be picked. It owns the two
// scene nodes on which the scene manager hangs the end-point grips of a
// selected wire, and its own node under the site's root node.
class WireEntity : public ElementEntity
{
public:
    WireEntity(arch::Wire* wire, StoreyNode* storeyNode);
    // Takes the grip nodes and its own node out of the scene and deletes them.
    ~WireEntity() override;

    WireEntity* asWireEntity() override { return this; }
    const WireEntity* asWireEntity() const override { return this; }

    // A wire takes no pointer or drag interaction.
    bool acceptsInteraction(SubEntity* subEntity, const float* position,
                            const std::shared_ptr<engine3D::Material>& material, int32_t dataType) override;
    bool dragEntered(SubEntity* subEntity, const float* position,
                     const std::shared_ptr<engine3D::Material>& material, int32_t dataType) override;
    void dragExited(SubEntity*, const float*, const std::shared_ptr<engine3D::Material>&, int32_t) override {}
    void dropped(SubEntity*, const float*, const std::shared_ptr<engine3D::Material>&, int32_t) override {}
    void dragMoved(SubEntity*, const float*, const std::shared_ptr<engine3D::Material>&, int32_t) override {}
    // Geometry, then colour, then the element entity's update.
    void updateApplicationEditionModeState(EEditionModeState state, float dt, int flags) override;
    void selected() override {}
    void deselected() override {}

    // The bound wire (read with dependency recording), or null.
    arch::Wire* wire() const;
    SubEntity* lineSubEntity() const { return mLine; }
    SubEntity* pickingLineSubEntity() const { return mPickingLine; }
    engine3D::SceneNode* startGripNode() const { return mStartGripNode.get(); }
    engine3D::SceneNode* endGripNode() const { return mEndGripNode.get(); }

    unsigned int lineEntityDirtyBinding();
    unsigned int renderingStateDirtyBinding();

private:
    void createSubEntities();

    SubEntity* mLine = nullptr;
    SubEntity* mPickingLine = nullptr;
    std::unique_ptr<engine3D::SceneNode> mOwnNode;
    std::unique_ptr<engine3D::SceneNode> mStartGripNode;
    std::unique_ptr<engine3D::SceneNode> mEndGripNode;

public:
    // Visibility of both parts, the line and the picking quad.
    utilities::Property<unsigned int, WireEntity, &WireEntity::lineEntityDirtyBinding, &WireEntity::emptySlot>
        lineEntityDirty{this};
    // The line's colour.
    utilities::Property<unsigned int, WireEntity, &WireEntity::renderingStateDirtyBinding, &WireEntity::emptySlot>
        renderingStateDirty{this};
};
} // namespace core
