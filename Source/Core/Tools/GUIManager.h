#pragma once

#include "Core/Application/ApplicationListener.h"

#include <memory>

namespace engine3D
{
class GUILayer;
class PickLayer;
} // namespace engine3D

namespace core
{
class GUIInteractionComponent;

// Makes the GUI layer of the application's pick layer, with the full-view
// interaction component under its root, and drives the per-frame update of
// every live GUI layer. One instance exists; it is reachable through
// instance() from its construction to its destruction.
class GUIManager : public ApplicationListener
{
public:
    GUIManager();
    ~GUIManager() override;
    GUIManager(const GUIManager&) = delete;
    GUIManager& operator=(const GUIManager&) = delete;

    static GUIManager* instance();

    // Replaces the layer (and its whole component tree) by one for the pick
    // layer, sized from its viewport, whose interaction component follows
    // the root's four edges and holds the key focus. A null pick layer
    // leaves no layer.
    void createLayer(engine3D::PickLayer* pickLayer);
    // Updates every registered layer, in registration order.
    void onUpdate(EEditionModeState state, float seconds) override;

    engine3D::GUILayer* layer() const { return mLayer.get(); }
    // Null while there is no layer.
    GUIInteractionComponent* interactionComponent() const { return mInteractionComponent; }

private:
    std::unique_ptr<engine3D::GUILayer> mLayer;
    // Owned by the layer's tree once added.
    GUIInteractionComponent* mInteractionComponent = nullptr;
};
} // namespace core
