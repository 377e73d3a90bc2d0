#pragma once

#include "Math/Matrix4.h"
#include "Math/Vector2.h"
#include "Math/Vector3.h"
#include "Utilities/Stopwatch.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine3D
{
class Camera;
class Light;
class ShaderProgram;
class Texture;
class VertexData;

// The sun's lens flare over the 3D picture: a halo on the sun and fourteen
// tinted discs and hexagons strung along the line from the sun through the
// screen centre. An occlusion query counts how much of a small square at the
// sun's screen position the scene leaves uncovered; the flare fades towards
// that fraction, and its brightness follows how directly the camera faces
// the sun.
//
// Drawing happens in flare space, where the viewport spans y from -1 to 1
// and x from -aspect to aspect. Needs the GL context current from
// construction to destruction.
class LensFlare
{
public:
    struct FlareElement
    {
        std::shared_ptr<Texture> texture;
        // Along the flare axis: 0 at the sun, 1/3 at the screen centre, 1 at the far end.
        float position = 0.0f;
        // Side of the element's square in flare units; also scales its brightness.
        float size = 0.0f;
        float colour[3] = {0.0f, 0.0f, 0.0f};
    };

    static constexpr int kElementCount = 15;
    // Side of the query square in flare units.
    static constexpr float kQuerySize = 0.2f;
    // Visibility gained or lost per second while fading.
    static constexpr float kFadeRate = 7.5f;
    // The seed of a flare that is not given one.
    static constexpr uint32_t kDefaultSeed = 1;

    // The layout's tints and sizes come from a generator seeded with seed;
    // the fade's clock is the steady clock unless a time source is given.
    explicit LensFlare(uint32_t seed = kDefaultSeed, utilities::Stopwatch::TimeSource clock = {});
    virtual ~LensFlare();
    LensFlare(const LensFlare&) = delete;
    LensFlare& operator=(const LensFlare&) = delete;

    // Places the flare for this frame from the camera and the sun light.
    void update(Camera& camera, Light& light, int32_t width, int32_t height, int32_t sampleCount);
    // Reads the previous query's result once GL has it, then issues the next
    // query; the frame never waits on the GPU. Draws into the depth-tested
    // picture with colour writes off.
    void drawOcclusionQuery();
    // Fades the visibility and draws the elements with additive blending;
    // no GL call at all while nothing is visible.
    void draw();

    // The elements' places along the axis, tints and sizes, drawn from a
    // generator of the seed (textures untouched): element 0 is the white
    // halo on the sun.
    static void layoutElements(std::vector<FlareElement>& elements, uint32_t seed);
    // Where the sun (in the direction -lightDirection from the camera) lands
    // in normalised device coordinates, through the camera's rotation and
    // projection only.
    static math::Vector2<float> sunScreenPosition(Camera& camera, const math::Vector3<float>& lightDirection);
    // The sun's place in flare space and the vector to the flare's far end,
    // from its normalised device position and the viewport's aspect.
    static void place(const math::Vector2<float>& ndc, float aspect, math::Vector2<float>& sunOrigin,
                      math::Vector2<float>& flareAxis);
    // The visible fraction of the query square: passed samples over those of
    // a square of querySize at the viewport height and sample count, in [0, 1].
    static float visibilityOf(uint32_t passedSamples, float querySize, int32_t height, int32_t sampleCount);
    // One fade step of dt seconds from visibility towards target, never past it.
    static float fade(float visibility, float target, float dt);
    // 0 while the view direction is 53.13 degrees or more off the sun
    // (cosine 0.6), rising to 1 when looking straight at it.
    static float alignment(const math::Vector3<float>& viewDirection, const math::Vector3<float>& lightDirection);

    const std::vector<FlareElement>& getElements() const { return mElements; }
    const math::Vector2<float>& getSunOrigin() const { return mSunOrigin; }
    const math::Vector2<float>& getFlareAxis() const { return mFlareAxis; }
    const math::Matrix4& getProjection() const { return mProjection; }
    float getTargetVisibility() const { return mTargetVisibility; }
    float getVisibility() const { return mVisibility; }
    bool isQueryPending() const { return mQueryPending; }
    // The GL query object of the occlusion test.
    uint32_t getQueryName() const { return mQuery; }
    ShaderProgram* getQueryProgram() const { return mQueryProgram; }
    ShaderProgram* getFlareProgram() const { return mFlareProgram; }

private:
    // The 3 x 3 transform of the unit quad to a square of side size centred at centre.
    static void squareTransform(float size, const math::Vector2<float>& centre, float matrix[9]);

    Light* mLight = nullptr;
    Camera* mCamera = nullptr;
    ShaderProgram* mQueryProgram = nullptr;
    ShaderProgram* mFlareProgram = nullptr;
    std::vector<FlareElement> mElements;
    std::unique_ptr<VertexData> mQuad;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mSampleCount = 0;
    float mQuerySize = kQuerySize;
    math::Matrix4 mProjection = math::Matrix4::ZERO;
    int32_t mQueryProjectionLocation = -2;
    int32_t mQueryTransformLocation = -2;
    int32_t mFlareProjectionLocation = -2;
    int32_t mFlareTransformLocation = -2;
    int32_t mFlareColourLocation = -2;
    int32_t mFlareTextureLocation = -2;
    math::Vector2<float> mSunOrigin{0.0f, 0.0f};
    math::Vector2<float> mFlareAxis{0.0f, 0.0f};
    uint32_t mQuery = 0;
    bool mQueryPending = false;
    float mTargetVisibility = 0.0f;
    float mVisibility = 0.0f;
    utilities::Stopwatch mTimer;
};
} // namespace engine3D
