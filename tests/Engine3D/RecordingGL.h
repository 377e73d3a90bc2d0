#pragma once

#include "Engine3D/GLFunctions.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace rendertest
{
// One recorded GL call: the function's name ("glClearColor") and its
// arguments as text ("1, 0, 0, 1"; enumerations in hexadecimal).
struct GLCall
{
    std::string name;
    std::string args;
};

// A stand-in for OpenGL, installed as the engine's table while it lives: it
// records every call with its arguments and keeps a small GL state that the
// setters change and the queries read, starting from GL's initial values.
// One at a time.
class RecordingGL
{
public:
    RecordingGL();
    ~RecordingGL();
    RecordingGL(const RecordingGL&) = delete;
    RecordingGL& operator=(const RecordingGL&) = delete;

    // Values answered by glGetIntegerv, glGetFloatv and glGetBooleanv.
    std::map<engine3D::GLenum, std::vector<double>> values;
    // Answers of glIsEnabled (absent: disabled).
    std::map<engine3D::GLenum, bool> enabled;
    // Answers of glGetString; a name absent here answers null.
    std::map<engine3D::GLenum, std::string> strings;
    // Answers of glGetStringi(GL_EXTENSIONS, i).
    std::vector<std::string> indexedExtensions;
    // Per texture unit: 2D, cube map, 2D multisample.
    engine3D::GLuint textureBindings[192][3] = {};
    // A call for which this returns true leaves GL_INVALID_OPERATION behind
    // (allocations and glReadPixels only).
    std::function<bool(const GLCall&)> fails;
    // The colour channel c of framebuffer pixel (x, y), y counted from the bottom.
    std::function<unsigned char(int x, int y, int c)> pixel;
    // Labels of the debug groups the render driver reported ("" for a pop).
    std::vector<std::string> debugGroups;
    // The bytes glMapBuffer hands out (null while empty).
    std::vector<unsigned char> mappedBuffer;

    std::vector<GLCall> calls;

    // Calls of that name, and their arguments in order.
    int count(const std::string& name) const;
    std::vector<std::string> argsOf(const std::string& name) const;
    // Calls other than queries (glGet*, glIsEnabled), in order.
    std::vector<GLCall> changes() const;
    // Every call as one line per call, for failure messages.
    std::string trace() const;

    double value(engine3D::GLenum name, size_t index = 0) const;

    static RecordingGL& active();

private:
    friend struct RecordingCalls;
    engine3D::GLenum pendingError = 0;
};
} // namespace rendertest
