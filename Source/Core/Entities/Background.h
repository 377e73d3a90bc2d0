#pragma once

#include "Core/Entities/Entity.h"
#include "Utilities/Property.h"

#include <cstdint>

namespace core
{
// The backdrop of the plan view: one quad behind the plan, in the
// background render layer, always filling the view. The skin chooses its
// look: an image stretched over the view, an image tiled and fixed to the
// plan (it scrolls with the plan while the camera pans), or a plain colour.
// It shows only in the plan view, and hides while certain captures run.
//
// The scene manager owns the one background, hangs it on a node of its own
// and passes the main render target's size changes to
// onRenderTargetSizeChanged. Everything else follows lazily from observable
// properties in the per-frame update.
class Background : public Entity
{
public:
    Background();
    ~Background() override;
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    // The size is read again at the next update; the arguments are unused.
    void onRenderTargetSizeChanged(int width, int height);
    // In the plan view, moves the image part so that a tiled image stays
    // fixed to the plan under the camera; a stretched or plain quad stays
    // centred on the node. Nothing outside the plan view.
    void updateImageOffset();
    void updateApplicationEditionModeState(EEditionModeState state, float dt, int flags) override;

    SubEntity* imageSubEntity() const { return mImage; }
    // Whether the last rebuild laid the image out in tiles.
    bool isTiled() const { return mTiled; }

    bool visibleBinding();
    void onVisibleChanged();
    uint32_t subEntityDirtyBinding();
    uint32_t transformDirtyBinding();
    uint32_t materialDirtyBinding();

private:
    void rebuildQuad();

    SubEntity* mImage = nullptr;
    bool mTiled = false;

public:
    utilities::Property<bool, Background, &Background::visibleBinding, &Background::onVisibleChanged> visible{this};
    utilities::Property<uint32_t, Background, &Background::subEntityDirtyBinding, &Background::emptySlot>
        subEntityDirty{this};
    utilities::Property<uint32_t, Background, &Background::transformDirtyBinding, &Background::emptySlot>
        transformDirty{this};
    utilities::Property<uint32_t, Background, &Background::materialDirtyBinding, &Background::emptySlot>
        materialDirty{this};
};
} // namespace core
