#include "Core/Tools/GUIManager.h"

#include "Core/Tools/GUIInteractionComponent.h"
#include "Engine3D/GUILayer.h"
#include "Engine3D/GUILayerRegistry.h"
#include "Engine3D/PickLayer.h"
#include "Engine3D/Viewport.h"

#include <vector>

namespace core
{
namespace
{
GUIManager* gInstance = nullptr;
} // namespace

GUIManager::GUIManager()
{
    gInstance = this;
}

GUIManager::~GUIManager()
{
    // The layer deletes its tree with the interaction component; taking the
    // component out first would leave it owned by nobody.
    mLayer.reset();
    mInteractionComponent = nullptr;
    if (gInstance == this)
        gInstance = nullptr;
}

GUIManager* GUIManager::instance()
{
    return gInstance;
}

void GUIManager::createLayer(engine3D::PickLayer* pickLayer)
{
    // The old layer deletes its tree, the interaction component with it.
    mLayer.reset();
    mInteractionComponent = nullptr;
    if (!pickLayer)
        return;
    mLayer = std::make_unique<engine3D::GUILayer>(pickLayer);
    mInteractionComponent = new GUIInteractionComponent();
    if (const engine3D::Viewport* viewport = pickLayer->getViewport())
        mInteractionComponent->setPixelSize(viewport->getWidth(), viewport->getHeight());
    for (const int32_t edge : {engine3D::GUIComponent::eEdgeBottom, engine3D::GUIComponent::eEdgeTop,
                               engine3D::GUIComponent::eEdgeLeft, engine3D::GUIComponent::eEdgeRight})
        mInteractionComponent->setEdgeFree(edge, false);
    mLayer->root()->addChild(mInteractionComponent);
    mInteractionComponent->setKeyFocusable(true);
    mInteractionComponent->requestKeyFocus();
}

void GUIManager::onUpdate(EEditionModeState /*state*/, float seconds)
{
    // By index over the live list: a layer's update may add or remove layers.
    const std::vector<engine3D::GUILayer*>& layers = engine3D::GUILayerRegistry::instance().layers();
    for (size_t i = 0; i < layers.size(); ++i)
        layers[i]->update(seconds);
}
} // namespace core
