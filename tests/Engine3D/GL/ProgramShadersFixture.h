/*
 * Gives GL tests the engine's shader programs and the small parts needed to draw with them:
 * meshes, materials, textures and renderables. A test typically builds a program with own, wraps
 * it in a material, makes a quad, joins the two with add and, after drawing the list, looks at the
 * result through picture and pixelAt. The fixture owns the programs, meshes and renderables, and
 * the plain pointers and references it hands out refer to these. SetUp must have found a context
 * before any of the helpers that use GL are called.
 */
#pragma once

#include "GLFixture.h"
#include "StartUpEnvironment.h"

#include "Engine3D/Material.h"
#include "Engine3D/RenderDriver.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/RenderList.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/Shader.h"
#include "Engine3D/ShaderProgram.h"
#include "Engine3D/Texture.h"
#include "Engine3D/VertexData.h"
#include "Engine3D/VertexFormat.h"
#include "Math/Matrix4.h"
#include "Platform/ResourceLocator.h"

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gltest
{
// The engine's own shader files, served from the program's resource package
// as the build made it, with a 64 x 64 framebuffer to draw into through the
// render engine's passes.
class ProgramShadersFixture : public DetectedGLFixture
{
protected:
    // Side of the square framebuffer; picture and pixelAt calculate with it too, so they fit only
    // a target of this size.
    static constexpr int kSize = 64;

    // One vertex of the lit quads: position, packed normal and tangent
    // (signed bytes, 128 is one), texture coordinates; attribute mask 0x1E.
    struct LitVertex
    {
        float position[3];
        int8_t normal[4];
        int8_t tangent[4];
        float texCoord[2];
    };
    // The bits must name the fields of LitVertex and nothing else, because quadOf passes on only
    // this mask and an untyped pointer.
    static constexpr uint32_t kLitMask = (1u << engine3D::eVertexAttributePosition3D) |
                                         (1u << engine3D::eVertexAttributeNormal) |
                                         (1u << engine3D::eVertexAttributeTangent) |
                                         (1u << engine3D::eVertexAttributeTexCoord0);

    void SetUp() override
    {
        DetectedGLFixture::SetUp();
        if (!hasContext())
            return;
        environment = std::make_unique<StartUpEnvironment>(true, HD_PROGRAM_PACKAGE);
        caller = std::make_unique<CallerFramebuffer>(kSize, kSize);
        // The clear goes to whatever framebuffer is bound, so it comes after the creation of the
        // test's own one.
        clear(1.0f, 1.0f, 1.0f);
    }
    void TearDown() override
    {
        // The list holds plain pointers to the renderables, so it lets go of them before they are
        // destroyed. The framebuffer and the environment then go in the reverse order of SetUp; if
        // there was no context, both are null and reset does nothing.
        list.release();
        renderables.clear();
        caller.reset();
        environment.reset();
        GLFixture::TearDown();
    }

    static void clear(float r, float g, float b)
    {
        glClearColor(r, g, b, 1.0f);
        // 1.0 is the farthest depth of the default range. glClear obeys the write masks, so colour
        // and depth writes must be on for this to take effect.
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // The text of a shader file of the program's package.
    static std::string packageText(const std::string& path)
    {
        std::string text;
        const platform::ResourceLocator* locator = platform::ResourceLocator::instance();
        // The && keeps a missing locator from being dereferenced; the expectation fails and the
        // empty text is returned.
        EXPECT_TRUE(locator && engine3D::Shader::readPackageText(locator->resolvePath(path), text)) << path;
        return text;
    }

    // A program of two texts, kept for the test; it must link.
    engine3D::ShaderProgram* own(const std::string& vertex, const std::string& fragment, const std::string& label)
    {
        programs.push_back(std::make_unique<engine3D::ShaderProgram>(vertex, fragment, false, label));
        // EXPECT and not ASSERT, because ASSERT can only be used in functions returning void. A
        // program that did not link is therefore returned as well.
        EXPECT_NE(programs.back()->getGLName(), 0u) << label;
        return programs.back().get();
    }

    // The material receives a plain pointer, so the program must live at least as long as it is
    // used; one made by own lasts as long as the fixture.
    static std::shared_ptr<engine3D::Material> material(engine3D::ShaderProgram* program)
    {
        auto made = std::make_shared<engine3D::Material>();
        made->setShaderProgramPointer(program);
        return made;
    }

    // The returned pointer stays valid while the vector grows, since only the unique_ptrs move and
    // not the meshes.
    engine3D::VertexData* keep(std::unique_ptr<engine3D::VertexData> data)
    {
        vertexData.push_back(std::move(data));
        return vertexData.back().get();
    }

    // Two triangles over the four corners (counter-clockwise from x0, y0).
    engine3D::VertexData* quadOf(uint32_t mask, const void* corners)
    {
        // Both triangles share the diagonal from corner 0 to corner 2 and keep the winding of the
        // corners.
        static const uint16_t kIndices[6] = {0, 1, 2, 0, 2, 3};
        auto data = std::make_unique<engine3D::VertexData>(mask, engine3D::kPrimitiveModeTriangles,
                                                           engine3D::kBufferUsageStaticDraw, true, false);
        // corners must point to four vertices laid out as mask says. The helpers below pass local
        // arrays, so the pointer is good only during this call.
        data->setData(4, corners, 6, kIndices);
        return keep(std::move(data));
    }

    // A square over x0..x1, y0..y1 at height z with texture coordinates 0..1.
    engine3D::VertexData* texturedQuad(float x0, float y0, float x1, float y1, float z = 0.0f)
    {
        // Five floats per corner, x, y, z, u, v, to match the two attribute bits below. v is 0 at
        // y0 and 1 at y1.
        const float corners[20] = {x0, y0, z, 0, 0, x1, y0, z, 1, 0, x1, y1, z, 1, 1, x0, y1, z, 0, 1};
        return quadOf((1u << engine3D::eVertexAttributePosition3D) | (1u << engine3D::eVertexAttributeTexCoord0),
                      corners);
    }

    // A lit square over x0..x1, y0..y1 at height z with the given packed
    // normal and tangent.
    engine3D::VertexData* litQuad(float x0, float y0, float x1, float y1, float z, const int8_t normal[3],
                                  const int8_t tangent[3])
    {
        // Zeroed because the loop fills three of the four bytes of normal and tangent; the fourth
        // stays 0.
        LitVertex corners[4] = {};
        const float xy[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i)
        {
            corners[i].position[0] = xy[i][0];
            corners[i].position[1] = xy[i][1];
            corners[i].position[2] = z;
            for (int c = 0; c < 3; ++c)
            {
                corners[i].normal[c] = normal[c];
                corners[i].tangent[c] = tangent[c];
            }
            corners[i].texCoord[0] = uv[i][0];
            corners[i].texCoord[1] = uv[i][1];
        }
        // 12 bytes of position, 4 of normal, 4 of tangent and 8 of texture coordinates. Padding
        // between them would shift the attributes behind it.
        static_assert(sizeof(LitVertex) == 28, "the layout of mask 0x1E");
        return quadOf(kLitMask, corners);
    }

    // The renderable belongs to renderables and the mesh stays with its owner; the list gets only
    // a pointer. The returned reference remains valid when more are added.
    engine3D::Renderable& add(const std::shared_ptr<engine3D::Material>& shared, engine3D::VertexData* data,
                              engine3D::RenderList<engine3D::Renderable>& into)
    {
        renderables.push_back(std::make_unique<engine3D::Renderable>());
        engine3D::Renderable& made = *renderables.back();
        made.setMaterial(shared);
        made.setVertexData(data, false);
        into.push(&made);
        return made;
    }
    engine3D::Renderable& add(const std::shared_ptr<engine3D::Material>& shared, engine3D::VertexData* data)
    {
        return add(shared, data, list);
    }

    // An RGBA texture of width x height pixels (rows from the bottom),
    // sampled at the nearest texel.
    static std::shared_ptr<engine3D::Texture> texture(int width, int height, const std::vector<unsigned char>& rgba,
                                                      bool hasAlpha = true)
    {
        auto made = std::make_shared<engine3D::Texture>();
        // rgba must hold width * height * 4 bytes even when hasAlpha is false, as the format
        // passed is RGBA in both cases.
        made->create("programShaders", uint32_t(width), uint32_t(height), hasAlpha,
                     engine3D::Texture::kFormatRGBA, 1, rgba.data(), false);
        // Nearest filtering takes one texel unmixed for each sample, so a test can expect the very
        // colours it put in.
        made->setMinFilter(engine3D::Texture::kFilterNearest);
        made->setMagFilter(engine3D::Texture::kFilterNearest);
        // Leaves no 2D texture bound to the active unit, so a draw cannot pick this one up by
        // accident.
        glBindTexture(GL_TEXTURE_2D, 0);
        return made;
    }

    // The framebuffer's pixels, top row first, RGBA.
    static std::vector<unsigned char> picture()
    {
        std::vector<unsigned char> pixels;
        EXPECT_TRUE(engine3D::RenderDriver::readPixels(0, 0, kSize, kSize, pixels));
        return pixels;
    }

    static const unsigned char* pixelAt(const std::vector<unsigned char>& pixels, int x, int yFromTop)
    {
        // Row first, then column, four bytes each: x 3, yFromTop 2 gives (2 * 64 + 3) * 4 = 524.
        // The pointer leads to r, g, b, a and is valid only as long as the vector is unchanged.
        return &pixels[(size_t(yFromTop) * kSize + size_t(x)) * 4];
    }

    std::unique_ptr<StartUpEnvironment> environment;
    engine3D::RenderEngine engine;
    std::unique_ptr<CallerFramebuffer> caller;
    // Members are destroyed from the bottom up: list, renderables, meshes, programs. Whatever
    // points to something else thus goes before it, and the order of these declarations matters.
    std::vector<std::unique_ptr<engine3D::ShaderProgram>> programs;
    std::vector<std::unique_ptr<engine3D::VertexData>> vertexData;
    std::vector<std::unique_ptr<engine3D::Renderable>> renderables;
    engine3D::RenderList<engine3D::Renderable> list;
    const math::Matrix4 identity = math::Matrix4::IDENTITY;
};
} // namespace gltest
