#pragma once

#include "Engine3D/PickRecord.h"
#include "Engine3D/RenderList.h"
#include "Engine3D/ViewportListener.h"
#include "Math/Vector3.h"
#include "Math/Vector4.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine3D
{
class Camera;
class Renderable;
class Viewport;
struct AreaPickResult;

// Picking on the CPU from the renderables' pick lists and the camera: what
// lies under a pointer, without reading anything back from the GPU.
//
// Pointer positions are pixels with the origin at the top-left of a viewport
// of the given width and height.
//
// A pick layer also ties picking to a viewport: it listens to the viewport
// (keeping the listener's empty callbacks) and tells the GUI layer which
// viewport pointer positions refer to.
class PickLayer : public ViewportListener
{
public:
    // Registers on the viewport when there is one.
    explicit PickLayer(Viewport* viewport);
    // Leaves its viewport's listeners, so the viewport never tells a dead layer.
    ~PickLayer() override;
    PickLayer(const PickLayer&) = delete;
    PickLayer& operator=(const PickLayer&) = delete;

    Viewport* getViewport() const { return viewport; }
    // Moves the layer from its viewport's listeners to the new one's (null:
    // to none).
    void setViewport(Viewport* newViewport);

    // The screen measures of a touch: six millimetres of pick radius. Both
    // the triangle sampling and the ranking take them from touchSize, so the
    // sampled square and the ranking's grid step never differ by a pixel.
    struct TouchSize
    {
        // Pixels in 2 millimetres.
        float limit = 0.0f;
        // Pick radius in pixels: the integer part of 3 * limit.
        int radius = 0;
    };
    static TouchSize touchSize(double dpi, double devicePixelRatio);

    // The first renderable met by the camera ray through pixel (x, y) among
    // those the accept function takes (pickability plays no part), or null.
    // On a hit, hitPoint (when not null) receives the world point.
    static Renderable* pickRay(const RenderList<Renderable>& list, Camera& camera, int x, int y, int viewportWidth,
                               int viewportHeight, const std::function<bool(Renderable*)>& accept,
                               math::Vector3<float>* hitPoint);

    // Samples the triangles of the pickable renderables of the list on the
    // 61 x 61 grid over the square of side 2 * radius pixels centred on pixel
    // (x, y), and appends one record list to output: a record per renderable
    // that covers a sample, none for renderables that are excluded or that
    // skip refuses. The list is appended even when empty.
    static void pickTriangles(const RenderList<Renderable>& list, Camera& camera, int x, int y, int viewportWidth,
                              int viewportHeight, int radius, const std::vector<Renderable*>* excluded,
                              std::function<bool(Renderable*)> skip, std::vector<PickRecordList>* output);

    // Draws one triangle, given in grid space (x, y, depth + w, w), into the
    // depth grid, keeping the smaller depth per sample. Used by pickTriangles.
    static void rasterizeTriangle(const math::Vector4<float>& p0, const math::Vector4<float>& p1,
                                  const math::Vector4<float>& p2, bool cullingEnabled, int cullFace,
                                  PickRecord::DepthGrid& depth);

    // Ranks the objects under a touch from the record lists of
    // pickTriangles, sampled with touch.radius: renderables are grouped into
    // objects by key (0 means no object), and each object that shows a
    // sample within 2 mm and enough of itself is appended to output. The
    // whole output, earlier entries included, is then sorted best first.
    static void pickArea(const std::vector<PickRecordList>& lists, const std::function<unsigned int(Renderable*)>& key,
                         const TouchSize& touch, std::vector<std::unique_ptr<AreaPickResult>>* output);

private:
    Viewport* viewport = nullptr;
};
} // namespace engine3D
