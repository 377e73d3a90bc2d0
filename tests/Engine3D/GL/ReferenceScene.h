#pragma once

#include "Engine3D/ArchitectureScene.h"
#include "Engine3D/Camera.h"
#include "Engine3D/Light.h"
#include "Engine3D/PostEffectCELShading.h"
#include "Engine3D/PostEffectSAO.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SceneNode.h"
#include "Math/Vector3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine3D
{
class Material;
class VertexData;
} // namespace engine3D

namespace gltest
{
// The house the frame tests and the frame benchmark draw, built in code: a
// ground, three walls (batched), a transparent pane, a sun with shadows and
// an overlay label (a white plate with a line of text on it), seen by a
// camera that looks away from the sun so that no lens flare shows.
//
// Needs the GL context current, the program's resource package mounted (the
// engine's shader files), a render engine set up with init, and a font
// family Qt knows for the text (an empty family leaves the text out).
class ReferenceScene
{
public:
    struct Options
    {
        bool shadows = true;
        // Shadow maps drawn: the sun's first, then extra shadow lights'.
        int32_t shadowMaps = 1;
        int32_t samples = 4;
        bool sao = true;
        bool cel = false;
    };

    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;
    // Where the overlay's white plate covers the picture, in pixels from the
    // top left, one pixel inside its edges.
    struct Box
    {
        int left, top, right, bottom;
    };

    // Debian's fonts-dejavu-core: the same glyphs on every machine.
    static constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // The family of kFontFile, loaded into Qt once; empty when it is missing.
    static std::string testFontFamily();

    explicit ReferenceScene(const std::string& fontFamily);
    ~ReferenceScene();
    ReferenceScene(const ReferenceScene&) = delete;
    ReferenceScene& operator=(const ReferenceScene&) = delete;

    // Render options, shadow maps and effects for the following frames.
    void configure(const Options& options);
    // The camera's aspect for a viewport of this size.
    void setViewportSize(int width, int height);

    engine3D::ArchitectureScene& scene() { return *mScene; }
    engine3D::Camera& camera() { return mCamera; }
    engine3D::Light& sun() { return *mScene->getDayTimeSunLight(); }
    engine3D::Renderable& wall(int i) { return *mWalls[size_t(i)]; }
    engine3D::Renderable& plate() { return *mPlate; }
    engine3D::Renderable& text() { return *mText; }
    // The plate's interior in the picture, found by projecting its corners.
    Box plateBox(int width, int height);

    // A lit box of the layers the flags select, with a dynamic storage (for
    // the batched layers) and vertex data (for picking); kept by the scene.
    engine3D::Renderable& addBox(uint16_t flags, const std::shared_ptr<engine3D::Material>& material,
                                 const math::Vector3<float>& low, const math::Vector3<float>& high);
    // A lit material choosing its lighting program itself.
    static std::shared_ptr<engine3D::Material> litMaterial(float r, float g, float b, float opacity = 1.0f);

private:
    void lendShadowMaps();

    std::unique_ptr<engine3D::ArchitectureScene> mScene;
    engine3D::Camera mCamera;
    engine3D::SceneNode mCameraNode;
    engine3D::SceneNode mSunNode;
    std::vector<std::unique_ptr<engine3D::Light>> mExtraLights;
    std::vector<std::unique_ptr<engine3D::SceneNode>> mExtraLightNodes;
    std::vector<std::unique_ptr<engine3D::Renderable>> mRenderables;
    std::vector<engine3D::Renderable*> mWalls;
    engine3D::Renderable* mPlate = nullptr;
    engine3D::Renderable* mText = nullptr;
    std::unique_ptr<engine3D::PostEffectSAO> mSAO;
    std::unique_ptr<engine3D::PostEffectCELShading> mCEL;
    Options mOptions;
};
} // namespace gltest
