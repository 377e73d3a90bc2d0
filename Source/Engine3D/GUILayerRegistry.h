#pragma once

#include <vector>

namespace engine3D
{
class GUILayer;

// Every live GUI layer of the process, in construction order: the per-frame
// update reaches the layers through it. A layer registers itself when it is
// built and leaves when it dies.
class GUILayerRegistry
{
public:
    // Created on first use; lives until the process ends.
    static GUILayerRegistry& instance();

    GUILayerRegistry(const GUILayerRegistry&) = delete;
    GUILayerRegistry& operator=(const GUILayerRegistry&) = delete;

    // Appends a layer not listed yet.
    void registerLayer(GUILayer* layer);
    void unregisterLayer(GUILayer* layer);
    const std::vector<GUILayer*>& layers() const { return mLayers; }

private:
    GUILayerRegistry() = default;

    std::vector<GUILayer*> mLayers;
};
} // namespace engine3D
