#pragma once

#include "Engine3D/GLFunctions.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine3D
{
struct TextureFileInfo;

// The thin layer between the engine and OpenGL. It has no instance: its data
// is process-wide and belongs to the thread that owns the GL context.
//
// It keeps a stack of complete GL state records: code that changes GL state
// outside the regular frame brackets its work with push and pop, and pop puts
// back what GL held at the outermost push, issuing only the calls needed.
class RenderDriver
{
public:
    // Logical capabilities, detected once from the GL version and extensions.
    enum Capability
    {
        eDepthTexture = 0,
        eStencilTexturing = 1,
        eVertexArrayObject = 2,
        eGetProgramBinary = 3,
        eFramebufferBlit = 4,
        eFramebufferMultisample = 5,
        eLogicalMultisample = 6,
        eMultipleRenderTargets = 7,
        eDebugMarker = 8,
        eOpenGL2 = 9,
        eCapabilityCount = 10,
    };

    // The number of texture units whose bindings a record holds, at most.
    static constexpr int kMaxTextureUnits = 32;

    // One complete GL state record of the stack.
    struct GLState
    {
        // 0 disabled, 1 enabled, per capability.
        std::map<GLenum, int> capabilities;
        float clearDepth;
        GLenum depthFunc;
        GLboolean depthWriteMask;
        int stencilClearValue;
        int stencilWriteMask;
        // Front and back face.
        GLenum stencilFail[2];
        GLenum stencilDepthFail[2];
        GLenum stencilDepthPass[2];
        GLenum stencilFunc[2];
        int stencilRef[2];
        int stencilValueMask[2];
        GLenum polygonMode[2];
        float clearColor[4];
        GLboolean colorWriteMask[4];
        GLenum cullFaceMode;
        float polygonOffsetFactor;
        float polygonOffsetUnits;
        float lineWidth;
        GLenum blendSrc;
        GLenum blendDst;
        GLenum blendSrcRGB;
        GLenum blendDstRGB;
        GLenum blendSrcAlpha;
        GLenum blendDstAlpha;
        GLenum blendEquationRGB;
        GLenum blendEquationAlpha;
        float blendColor[4];
        GLenum activeTexture;
        int activeTextureIndex;
        // Per unit: 2D, cube map, 2D multisample.
        int textureBindings[kMaxTextureUnits][3];
        int framebuffer;
        int program;

        // The driver's idea of a clean state.
        static GLState defaults();
    };

    // Fills a GLFunctions table from the current context; false with a reason
    // when it cannot.
    using Loader = std::function<bool(GLFunctions& table, std::string& error)>;

    // Loads the GL entry points of the current context into the installed
    // table (GLEW under the default loader). On failure logs the reason at
    // error level, leaves the table as it was and returns false.
    static bool loadGL();
    // Replaces the loader used by loadGL; an empty one restores GLEW's.
    static void setGLLoader(Loader loader);
    // Installs a table directly (tests install a recording one).
    static void setGLFunctions(const GLFunctions& table);
    // Counts the tables installed so far (by loadGL or setGLFunctions): GL
    // objects made under an earlier table are not names of the current one.
    static uint32_t glTableGeneration();

    // Forgets everything detected and stacked: capabilities, device strings,
    // maxima, depth formats and state records. For a new context, and tests.
    static void reset();

    // Reads the device strings, the maxima and the capability table.
    static void detectExtensions();
    static bool hasExtension(Capability capability);
    // Whether the context takes DXT1, DXT3 and DXT5 compressed textures
    // (GL_EXT_texture_compression_s3tc); asked of GL once after each reset.
    static bool hasS3TCCompression();

    // "NoRendererName" until the renderer is known.
    static const std::string& getRendererName();
    static const std::string& getVendorName();
    static const std::string& getVersionName();
    static int getMaxTextureSize();
    static int getMaxTextureUnits();
    static float getMaxAnisotropy();

    // Saves the GL state; every push is paired with a pop.
    static void push();
    // Restores the state saved by the matching push. Without one, logs an
    // error and does nothing.
    static void pop();
    // Number of records on the stack (0 outside every bracket).
    static size_t getStackDepth();
    // The record that mirrors what GL holds as far as the driver knows.
    static const GLState& getCurrentState();

    // Cached setters: a GL call only when the current record differs.
    static void bindFramebuffer(int framebuffer);
    static void setClearColor(float red, float green, float blue, float alpha);
    static void setPolygonMode(GLenum face, GLenum mode);
    // Unbinds the program where it is current and forgets it in every saved
    // record, before the caller deletes it.
    static void releaseProgram(int program);

    // Allocate depth storage for what the caller has bound, searching for a
    // depth format and type the driver accepts the first time and reusing it
    // afterwards. False when none works.
    static bool detectAndAttachDepthTexture(int width, int height, GLenum& internalFormat, GLenum& type,
                                            int samples);
    static bool detectAndAttachDepthTextureAndRenderbuffer(int width, int height, GLenum& internalFormat,
                                                           GLenum& type, int samples);
    static bool detectAndAttachShadowMapDepthTexture(int width, int height, GLenum& internalFormat, GLenum& type);

    // RGBA pixels of the region of the bound read framebuffer, top row first.
    // False when GL reports an error.
    static bool readPixels(int x, int y, int width, int height, std::vector<unsigned char>& pixels);

    // Debug groups and framebuffer invalidation issue no GL call.
    static void pushDebugGroup(const std::string& label);
    static void popDebugGroup();
    static void invalidateFramebuffer(GLenum target, int count, const GLenum* attachments);
    // The state a scene's frame starts from, set on GL directly: line width
    // 1, filled polygons, depth test with GL_LEQUAL, back faces culled, alpha
    // blending's function, no dithering.
    static void setSceneFrameState();
    // Told of every debug group pushed (the label) and popped (null); for tests.
    using DebugGroupHook = std::function<void(const std::string* label)>;
    static void setDebugGroupHook(DebugGroupHook hook);
    // A debug group open for the scope's lifetime. The label is read, not
    // copied: a static text keeps a frame free of allocations.
    class DebugGroupScope
    {
    public:
        explicit DebugGroupScope(const std::string& label) { pushDebugGroup(label); }
        ~DebugGroupScope() { popDebugGroup(); }
        DebugGroupScope(const DebugGroupScope&) = delete;
        DebugGroupScope& operator=(const DebugGroupScope&) = delete;
    };

    // Reads the packed GPU-ready form of the texture at `path`: the envelope
    // path + ".dxtc.lzham" when it exists, else the bare container
    // path + ".dxtc". True when a container with uploadable data was read;
    // `info.data` then holds the pixel data (delete[] by the caller).
    static bool loadTextureFile(const std::string& path, TextureFileInfo& info);
};
} // namespace engine3D
