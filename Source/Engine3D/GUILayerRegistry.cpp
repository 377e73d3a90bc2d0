/*
 * Keeps one process-wide list of layer pointers in which null and repeats are refused, so the
 * order is that of first registration and unregistering an unlisted pointer changes nothing.
 */
#include "Engine3D/GUILayerRegistry.h"

#include <algorithm>

namespace engine3D
{
GUILayerRegistry& GUILayerRegistry::instance()
{
    static GUILayerRegistry registry;
    return registry;
}

void GUILayerRegistry::registerLayer(GUILayer* layer)
{
    if (layer && std::find(mLayers.begin(), mLayers.end(), layer) == mLayers.end())
        mLayers.push_back(layer);
}

void GUILayerRegistry::unregisterLayer(GUILayer* layer)
{
    mLayers.erase(std::remove(mLayers.begin(), mLayers.end(), layer), mLayers.end());
}
} // namespace engine3D
