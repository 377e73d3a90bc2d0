#pragma once

#include "Core/Entities/Entity.h"
#include "Utilities/BasicProperty.h"
#include "Utilities/Property.h"

#include <cstdint>

namespace core
{
class SubEntity;
class WallEntity;

// The flat textured tab drawn on one face of a selected wall: index 0 on the
// wall's +y side of its grip node, index 1 on the -y side. It only shows where
// the wall can be grabbed: the selection tool turns a pan on it into a move of
// the selected structure, and the tab itself takes no pointer event. It is
// kept at one size on screen, sits at the grip altitude of the wall's first
// control point and hides during scene captures.
class TranslateGripWall : public Entity
{
public:
    static constexpr float kHalfWidth = 60.0f;
    static constexpr float kHeight = 71.18644f;
    static constexpr unsigned int kRenderOrder = 7;

    explicit TranslateGripWall(int index);
    ~TranslateGripWall() override;

    // Whether the owner wants the tab shown; readers are told only of a
    // change. A scene capture hides the tab whatever this says.
    void setSubEntitiesVisible(bool on) override;
    // Applies the visibility, then the placement, then the entity's own step.
    void updateApplicationEditionModeState(EEditionModeState state, float dt, int flags) override;

    // The tab's height in world units on screen: 0 while it is not drawn.
    float gripHeight() const;
    int index() const { return mIndex; }
    SubEntity* subEntity() const { return mSubEntity; }
    WallEntity* wallEntity() const { return mWallEntity.get(); }
    // The wall the tab sits on (not owned); null detaches it from any wall.
    void setWallEntity(WallEntity* entity) { mWallEntity.set(entity); }

    unsigned int visibleDirtyBinding();
    unsigned int transformDirtyBinding();

private:
    SubEntity* mSubEntity = nullptr;
    uint8_t mIndex;
    utilities::BasicProperty<bool, Entity, &Entity::emptySlot> mVisible{this, false};

public:
    utilities::Property<unsigned int, TranslateGripWall, &TranslateGripWall::visibleDirtyBinding,
                        &TranslateGripWall::emptySlot>
        visibleDirty{this};
    utilities::Property<unsigned int, TranslateGripWall, &TranslateGripWall::transformDirtyBinding,
                        &TranslateGripWall::emptySlot>
        transformDirty{this};

private:
    float mHeight = kHeight;
    utilities::BasicProperty<WallEntity*, Entity, &Entity::emptySlot> mWallEntity{this, nullptr};
};
} // namespace core
