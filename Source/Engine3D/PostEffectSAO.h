#pragma once

#include "Engine3D/PostEffect.h"

namespace engine3D
{
class Camera;

// Screen-space ambient occlusion from the depth buffer in four passes:
// occlusion, horizontal blur, vertical blur (into the intermediate textures)
// and the composition with the picture.
class PostEffectSAO : public PostEffect
{
public:
    PostEffectSAO() = default;
    ~PostEffectSAO() override;

    // Acquires the three programs on first use.
    void applyPrepass(int32_t sampleCount) override;
    void apply(uint32_t colour, uint32_t depth, uint32_t objectId, uint32_t intermediate, int32_t pass,
               int32_t sampleCount) override;
    int32_t getRequiredBuffers() const override;
    int32_t getPassCount() const override;
    bool needsIntermediateTarget(int32_t pass) const override;
    std::string getName() const override;

    // Must be given before the effect is applied; not owned.
    void setCamera(Camera* camera) { mCamera = camera; }

    ShaderProgram* mAOProgram = nullptr;
    ShaderProgram* mBlurProgram = nullptr;
    ShaderProgram* mComposerProgram = nullptr;
    Camera* mCamera = nullptr;

private:
    void applyOcclusion(uint32_t depth);

    int32_t mDepthBuffer = -2;
    int32_t mProjInfo = -2;
    int32_t mClipInfo = -2;
    int32_t mProjScale = -2;
    int32_t mSource = -2;
    int32_t mAxis = -2;
    int32_t mDiffuseBuffer = -2;
    int32_t mAOBuffer = -2;
};
} // namespace engine3D
