#pragma once

#include "Engine3D/GUILayer.h"
#include "Engine3D/PickLayer.h"
#include "Engine3D/Viewport.h"

#include "RecordingComponent.h"
#include "RecordingGL.h"

#include <memory>
#include <string>
#include <vector>

namespace guitest
{
// A GUI layer on a pick layer's viewport of the given size, with a stand-in
// GL for the render-driver bracket of viewport resizes (no display needed).
struct GUIView
{
    explicit GUIView(int width, int height)
    {
        viewport.setSize(width, height);
        layer = std::make_unique<engine3D::GUILayer>(&pickLayer);
    }

    // A child of the root made the way the application makes its full-view
    // input component: its pixel size asked before it joins, all four edges
    // glued to the root's, key-focusable.
    RecordingComponent* addFullViewChild(const std::string& name)
    {
        auto* child = new RecordingComponent(name, journal);
        child->setPixelSize(viewport.getWidth(), viewport.getHeight());
        for (const int32_t edge : {2, 3, 0, 1})
            child->setEdgeFree(edge, false);
        layer->root()->addChild(child);
        child->setKeyFocusable(true);
        return child;
    }

    // A child of parent with a pixel size, centred on the parent.
    RecordingComponent* addChild(engine3D::GUIComponent* parent, const std::string& name, int width, int height)
    {
        auto* child = new RecordingComponent(name, journal);
        child->setPixelSize(width, height);
        parent->addChild(child);
        return child;
    }

    std::vector<std::string> journal;
    rendertest::RecordingGL gl;
    engine3D::Viewport viewport;
    engine3D::PickLayer pickLayer{&viewport};
    std::unique_ptr<engine3D::GUILayer> layer;
};
} // namespace guitest
