#pragma once

#include "Core/Entities/DragCommandGroup.h"
#include "Core/Entities/ElementEntity.h"
#include "Math/Transform3.h"
#include "Math/Vector3.h"
#include "Math/Vector4.h"
#include "Utilities/Property.h"

#include <cstdint>
#include <memory>

namespace arch
{
class Comment;
}

namespace engine3D
{
class SceneNode;
}

namespace core
{
class TextEntity;

// The scene entity of a comment: in the 2D plan only, an icon tinted with
// the comment's palette colour and carrying its number, at altitude 12 above
// the comment's place, kept at one size on screen. A selected comment can be
// dragged to a new place; the whole drag is one undoable step.
//
// The entity owns its scene node (hung on the site's root node), the label's
// node below it and the label.
class CommentEntity : public ElementEntity
{
public:
    // The icon's altitude, whatever the comment's own z.
    static constexpr float kAltitude = 12.0f;

    CommentEntity(arch::Comment* comment, StoreyNode* storeyNode);
    // Cancels a drag still under way; then takes the label, the label's node
    // and its own node out of the scene and deletes them.
    ~CommentEntity() override;

    CommentEntity* asCommentEntity() override { return this; }
    const CommentEntity* asCommentEntity() const override { return this; }

    // A material dragged over the view is never offered to a comment.
    bool acceptsInteraction(SubEntity*, const float*, const std::shared_ptr<engine3D::Material>&, int32_t) override
    {
        return false;
    }
    void pressed(SubEntity* subEntity, const math::Vector3<float>& point, engine3D::GUIEvent* event) override;
    bool released(SubEntity* subEntity, const math::Vector3<float>& point, engine3D::GUIEvent* event) override;
    bool dragged(SubEntity* subEntity, const math::Vector3<float>& point, engine3D::GUIEvent* event) override;
    // Transform, colour, number, visibility and rendering state, then the
    // label's update, then the element entity's.
    void updateApplicationEditionModeState(EEditionModeState state, float dt, int flags) override;
    void selected() override;
    void deselected() override;

    // The bound comment (read with dependency recording), or null.
    arch::Comment* comment() const;
    SubEntity* iconSubEntity() const { return mIcon; }
    TextEntity* label() const { return mLabel.get(); }
    engine3D::SceneNode* labelNode() const { return mLabelNode.get(); }
    // On a phone the icon, the label's offset and its font are smaller.
    static bool isPhone();

    math::Transform3 transformBinding();
    void onTransformChanged();
    math::Vector4<float> colorBinding();
    void onColorChanged();
    int numberBinding();
    void onNumberChanged();
    bool visibleBinding();
    void onVisibleChanged();
    unsigned int renderingStateDirtyBinding();

private:
    void buildMeshes();

    SubEntity* mIcon = nullptr;
    std::unique_ptr<engine3D::SceneNode> mOwnNode;
    std::unique_ptr<engine3D::SceneNode> mLabelNode;
    std::unique_ptr<TextEntity> mLabel;
    math::Vector3<float> mGrabOffset;
    math::Vector3<float> mPressPosition;
    DragCommandGroup mDragGroup;

public:
    utilities::Property<math::Transform3, CommentEntity, &CommentEntity::transformBinding,
                        &CommentEntity::onTransformChanged>
        transform{this};
    utilities::Property<math::Vector4<float>, CommentEntity, &CommentEntity::colorBinding,
                        &CommentEntity::onColorChanged>
        color{this};
    utilities::Property<int, CommentEntity, &CommentEntity::numberBinding, &CommentEntity::onNumberChanged> number{
        this};
    utilities::Property<bool, CommentEntity, &CommentEntity::visibleBinding, &CommentEntity::onVisibleChanged>
        visible{this};
    utilities::Property<unsigned int, CommentEntity, &CommentEntity::renderingStateDirtyBinding,
                        &CommentEntity::emptySlot>
        renderingStateDirty{this};
};
} // namespace core
