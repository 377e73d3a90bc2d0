#pragma once

#include "Engine3D/RenderList.h"
#include "Engine3D/Scene.h"
#include "Math/AABB3.h"
#include "Math/Vector3.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine3D
{
class Camera;
class Light;
class Material;
class Mesh;
class OffscreenBuffers;
class PostEffectSAO;
class Renderable;
class SceneNode;

// The small scene that shows one catalogue object in a panel of the user
// interface: the object's model from the mesh manager, lit by one point light
// that sits at the camera, seen by its own camera placed around the object's
// box at a yaw and pitch the user changes by dragging. Its frame draws into
// the panel's rectangle of the caller's framebuffer, straight or through
// off-screen buffers with multisampling and ambient occlusion, and touches no
// pixel outside that rectangle.
//
// It owns its camera, light, nodes, renderables (each with its own copy of
// the model's material, so the cached model looks the same elsewhere) and GL
// objects. GUI thread only; the GL context must be current for loads, frames
// and the destruction of a scene that drew, not for its construction.
class ObjectPreviewScene : public Scene
{
public:
    // True for the meshes whose renderables are made invisible.
    using MeshFilter = std::function<bool(const Mesh* mesh)>;
    // The kind of a model part from its mesh name, and whether a kind is
    // never drawn (boolean cutters, top views): given by the owner, which
    // knows the catalogue's naming.
    using PartKindClassifier = std::function<int(const std::string& meshName)>;
    using PartKindTest = std::function<bool(int kind)>;

    // The view angles: at construction, after a load (a ceiling object is
    // seen from below), and the pitch's limit (pi/2 - 0.1).
    static constexpr float kInitialYaw = 5.4977875f;
    static constexpr float kLoadedYaw = 0.31415927f;
    static constexpr float kDefaultPitch = 0.3926991f;
    static constexpr float kCeilingPitch = -0.7853982f;
    static constexpr float kMaxPitch = 1.4707963f;
    static constexpr float kFieldOfView = 0.6981317f;
    static constexpr float kNearPlane = 0.04f;
    // Applied to the copies of the model's materials.
    static constexpr float kAmbientRatio = 0.55f;

    ObjectPreviewScene();
    ~ObjectPreviewScene() override;
    ObjectPreviewScene(const ObjectPreviewScene&) = delete;
    ObjectPreviewScene& operator=(const ObjectPreviewScene&) = delete;

    // The scene keeps its own camera.
    void setCamera(Camera* camera) override;
    void render(const ViewportRect& viewport) override;
    void setLightScatteringEnabled(bool enabled) override;
    void setSAOEnabled(bool enabled) override;
    // Used from the next frame on.
    void setMSAASamples(int32_t samples) override;
    int32_t getRenderLayerCount() const override { return 1; }
    uint16_t getRenderLayerMask(int32_t layer) const override;
    void addRenderable(Renderable* renderable, uint16_t flags) override;
    void removeRenderable(Renderable* renderable, uint16_t flags) override;

    // Without a classifier every part is drawn.
    void setPartKinds(PartKindClassifier classify, PartKindTest excluded);

    // Shows the model at path (absolute) instead of the current one. The same
    // path again changes nothing, not even the view angles; another path (the
    // empty one included) deletes every renderable of the previous model and
    // resets the angles. A file the mesh manager cannot load leaves the scene
    // empty.
    void loadObject(const std::string& path, bool ceilingView, const MeshFilter& meshFilter);

    // Mouse input: the button that changed (1 left, 2 right, 4 middle), the
    // held buttons (bit 0 left, 1 right, 2 middle), the modifiers and the
    // position in screen pixels. A left-button drag turns the object: 1/90
    // rad per pixel, yaw wrapping at 0 and 2 pi, pitch within kMaxPitch.
    void onMousePress(int32_t button, int32_t buttons, int32_t modifiers, int32_t x, int32_t y);
    void onMouseMove(int32_t button, int32_t buttons, int32_t modifiers, int32_t x, int32_t y);
    void onMouseRelease(int32_t button, int32_t buttons, int32_t modifiers, int32_t x, int32_t y);

    // Places the camera around the object's box at the view angles, the
    // distance fitting the box into the field of view, then shifts it so the
    // box's projected corners are centred (their mean, or the centre of their
    // bounds); tunes the light's attenuation to the distance. Without a
    // model or with an empty box only the offset direction changes and the
    // camera keeps its last (finite) placement.
    void fitCamera(bool centreOnProjection);

    // The off-screen buffers for a rectangle's size and a sample count (see
    // OffscreenBuffers); true when the frame draws multisampled.
    bool updateRenderTargetBuffers(const ViewportRect& rect, int32_t samples, bool effectsActive, bool& rebuilt);
    // The colour (renderbuffer, or colour texture colourIndex) and depth
    // targets on the bound framebuffer.
    void attachRenderTargets(int32_t samples, int32_t colourIndex);

    // The draw order: opaque first, transparent back to front, then grouped
    // by program, lights and textures. A strict weak order, NaN distances
    // included.
    static bool compareRenderables(const Renderable* a, const Renderable* b);
    // The light's attenuation coefficients for a camera distance: strong
    // near the object (up to 1.86), weak from 11.35 on, linear between.
    static math::Vector3<float> attenuationAt(float distance);

    const std::vector<Mesh*>& getMeshes() const { return mMeshes; }
    // Gives every drawn renderable the material (shared, not copied) with
    // the preview light as its only light.
    void setMaterial(const std::shared_ptr<Material>& material);

    const std::string& getModelPath() const { return mModelPath; }
    const math::AABB3& getBox() const { return mBox; }
    float getYaw() const { return mYaw; }
    float getPitch() const { return mPitch; }
    void setViewAngles(float yaw, float pitch);
    float getDistance() const { return mDistance; }
    const math::Vector3<float>& getOffsetDirection() const { return mOffsetDirection; }
    int32_t getMSAASamples() const { return mSamples; }
    const RenderList<Renderable>& getRenderList() const { return mRenderList; }
    // Every renderable of the model, those never drawn included.
    size_t getOwnedRenderableCount() const { return mRenderables.size(); }
    Camera& getCamera() { return *mCamera; }
    Light& getLight() { return *mLight; }
    SceneNode& getCameraNode() { return *mCameraNode; }
    PostEffectSAO& getSAO() { return *mSAO; }
    // Null until the first frame (or buffer update) made them.
    const OffscreenBuffers* getBuffers() const { return mBuffers.get(); }

private:
    // The off-screen buffers, made on first use: the scene may be created
    // before the window's GL context exists.
    OffscreenBuffers& buffers();
    void deleteRenderables();
    // Whether the part of this mesh name is never drawn.
    bool isExcludedPart(const std::string& meshName) const;

    std::string mModelPath;
    math::AABB3 mBox;
    // The root owns the camera, object and light nodes.
    std::unique_ptr<SceneNode> mRootNode;
    SceneNode* mCameraNode = nullptr;
    SceneNode* mObjectNode = nullptr;
    SceneNode* mLightNode = nullptr;
    std::unique_ptr<Light> mLight;
    std::unique_ptr<Camera> mCamera;
    int32_t mSamples = 0;
    float mDistance = 4.0f;
    float mYaw = kInitialYaw;
    float mPitch = kDefaultPitch;
    math::Vector3<float> mOffsetDirection{1.0f, 0.0f, 0.0f};
    int32_t mLastX = 0;
    int32_t mLastY = 0;
    std::vector<Mesh*> mMeshes;
    RenderList<Renderable> mRenderList;
    std::vector<std::unique_ptr<Renderable>> mRenderables;
    PartKindClassifier mClassifyPart;
    PartKindTest mExcludedKind;
    std::unique_ptr<PostEffectSAO> mSAO;
    std::unique_ptr<OffscreenBuffers> mBuffers;
};
} // namespace engine3D
