#pragma once

#include "Engine3D/AreaPickResult.h"
#include "Engine3D/IPickScene.h"
#include "Engine3D/Scene.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace picktest
{
// A scene stand-in whose picks are scripted: the hits under the pointer, in
// the order the scene would rank them. The area pick leaves out what the
// caller excludes or skips and gathers the rest by the caller's key, one
// result per key in the order the keys first appear; the ray pick returns
// the first hit that the filter accepts. Each call is recorded.
class RecordingPickScene : public engine3D::IPickScene
{
public:
    struct Hit
    {
        engine3D::Renderable* renderable = nullptr;
        math::Vector3<float> point{0.0f, 0.0f, 0.0f};
    };
    struct AreaCall
    {
        int x = 0;
        int y = 0;
        engine3D::ViewportRect viewport;
        std::vector<engine3D::Renderable*> excluded;
    };

    engine3D::Renderable* pickWithPickLayer(int x, int y, const engine3D::ViewportRect& viewport,
                                            const RenderableFilter& accept, math::Vector3<float>* hitPoint) override
    {
        rayCalls.push_back({x, y, viewport, {}});
        for (const Hit& hit : hits)
        {
            if (accept && !accept(hit.renderable))
                continue;
            if (hitPoint)
                *hitPoint = hit.point;
            return hit.renderable;
        }
        return nullptr;
    }

    void pickTouchArea(int x, int y, const engine3D::ViewportRect& viewport,
                       const std::vector<engine3D::Renderable*>* excluded, const RenderableFilter& skip,
                       const PickKey& key, std::vector<std::unique_ptr<engine3D::AreaPickResult>>* output) override
    {
        areaCalls.push_back({x, y, viewport, excluded ? *excluded : std::vector<engine3D::Renderable*>()});
        std::map<unsigned int, engine3D::AreaPickResult*> byKey;
        for (const Hit& hit : hits)
        {
            if (excluded && std::find(excluded->begin(), excluded->end(), hit.renderable) != excluded->end())
                continue;
            if (skip && skip(hit.renderable))
                continue;
            const unsigned int group = key(hit.renderable);
            engine3D::AreaPickResult*& result = byKey[group];
            if (!result)
            {
                output->push_back(std::make_unique<engine3D::AreaPickResult>());
                result = output->back().get();
                result->worldPosition = hit.point;
            }
            engine3D::PickRecord record;
            record.renderable = hit.renderable;
            result->records.push_back(record);
        }
    }

    std::vector<Hit> hits;
    std::vector<AreaCall> rayCalls;
    std::vector<AreaCall> areaCalls;
};
} // namespace picktest
