#pragma once

#include "Engine3D/ISkyDome.h"

#include <cstdint>
#include <memory>

namespace engine3D
{
class Renderable;
class Scene;
class ShaderProgram;
class VertexData;

// The background of the 3D view: a sky hemisphere coloured by the sun's
// height, a ground hemisphere below the horizon, a star sphere that shows at
// night, a faint glow sphere around the sun and the sun's disk. Each piece is
// a renderable with its own mesh, material, textures and embedded program,
// on render layer 0, which the render engine draws first and in a fixed
// order with a view matrix without translation: the dome surrounds the
// camera wherever it stands. The day-time simulation drives the pieces'
// values and matrices.
//
// Needs the GL context current from construction to destruction.
class SkyDome : public ISkyDome
{
public:
    static constexpr float kRadius = 10.0f;
    static constexpr int kSlices = 32;
    static constexpr int kRings = 32;
    // The render flags of every piece: layer 0 only.
    static constexpr uint16_t kRenderFlags = 1;
    static const char* const kSkyTexture;
    static const char* const kStarsTexture;
    static const char* const kSunGradientTexture;
    static const char* const kSunDiskTexture;

    // Builds the five pieces. A missing texture leaves its slot empty (and
    // is logged); every piece still gets its mesh, material and program.
    SkyDome();
    // Takes the pieces out of their scene, gives back the programs and
    // destroys the pieces with their meshes.
    ~SkyDome() override;

    Renderable* getSky() const override { return mSky.get(); }
    Renderable* getGround() const override { return mGround.get(); }
    Renderable* getStars() const override { return mStars.get(); }
    Renderable* getSunDome() const override { return mSunDome.get(); }
    Renderable* getSunDisk() const override { return mSunDisk.get(); }

    // Sky, ground, stars, sun dome and sun disk, in this order: the render
    // engine finds them at these places of layer 0.
    void setScene(Scene* scene) override;
    // In the same order, so that hiding and showing rebuilds the same layer.
    void setVisible(bool visible) override;
    bool isVisible() const { return mVisible; }

    // The pieces' programs, made from their embedded texts on first use and
    // kept until the dome goes.
    ShaderProgram* getSkyShaderProgram();
    ShaderProgram* getGroundShaderProgram();
    ShaderProgram* getStarsShaderProgram();
    ShaderProgram* getSunDiskShaderProgram();
    ShaderProgram* getSunDomeShaderProgram();

    // The dome meshes (position and texture coordinates, 16-bit indices, GL
    // buffers), owned by the caller: slices + 1 columns (the last repeats the
    // first for the texture seam) of `rings` vertices from the horizon or the
    // nadir upwards, closed by one pole vertex per column.
    // The upper hemisphere; u runs from 1 to 0 around.
    static VertexData* createSkyVertexData(float radius, int slices, int rings);
    // The lower hemisphere, ring 0 on the horizon.
    static VertexData* createGroundVertexData(float radius, int slices, int rings);
    // The whole sphere from the nadir; u runs from 0 to 1 around.
    static VertexData* createStarsVertexData(float radius, int slices, int rings);
    // The whole sphere from the nadir; u runs from 0.5 to 0 around.
    static VertexData* createSunDomeVertexData(float radius, int slices, int rings);
    // The sun's square, 0.4 wide, 0.1 below the origin.
    static VertexData* createSunDiskVertexData();

private:
    ShaderProgram* program(ShaderProgram*& cached, const char* vertexText, const char* fragmentText,
                           const char* name);

    std::unique_ptr<Renderable> mSky;
    std::unique_ptr<Renderable> mStars;
    std::unique_ptr<Renderable> mSunDome;
    std::unique_ptr<Renderable> mSunDisk;
    std::unique_ptr<Renderable> mGround;
    ShaderProgram* mSkyProgram = nullptr;
    ShaderProgram* mSunDomeProgram = nullptr;
    ShaderProgram* mSunDiskProgram = nullptr;
    ShaderProgram* mGroundProgram = nullptr;
    ShaderProgram* mStarsProgram = nullptr;
    bool mVisible = true;
};
} // namespace engine3D
