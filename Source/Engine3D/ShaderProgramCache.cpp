#include "Engine3D/GLFunctions.h"
#include "Engine3D/RenderDriver.h"
#include "Engine3D/Shader.h"
#include "Engine3D/ShaderProgram.h"
#include "Engine3D/engine3D.pb.h"
#include "Platform/FileHelper.h"
#include "Utilities/Log.h"

#include <GL/glew.h>

#include <algorithm>
#include <string>

namespace engine3D
{
namespace
{
// The cache of the whole process and the file it is kept in (empty: none).
struct ProgramCache
{
    proto::engine3D::ShaderProgramCache message;
    std::string path;
};

ProgramCache& programCache()
{
    // Never destroyed: a program may be linked while the process ends.
    static ProgramCache* cache = new ProgramCache;
    return *cache;
}

bool programBinariesAvailable()
{
    return RenderDriver::hasExtension(RenderDriver::eGetProgramBinary);
}
} // namespace

void ShaderProgram::loadProgramCache(const std::string& path)
{
    if (!programBinariesAvailable())
    {
        return;
    }
    ProgramCache& cache = programCache();
    cache.path = path;
    cache.message.Clear();
    if (path.empty())
    {
        return;
    }
    std::string bytes;
    if (!platform::FileHelper::readFile(path, bytes))
    {
        return;
    }
    utilities::log(eLogLevelDebug, __FILE__, __LINE__, "cache file size %d", int(bytes.size()));
    // Bounds the start-up parse and the rewrite after every link: a file
    // that grew this large starts over.
    if (bytes.size() >= size_t(kProgramCacheLimit))
    {
        return;
    }
    if (!cache.message.ParseFromString(bytes))
    {
        // Whatever the parser accepted before failing is dropped with the rest.
        cache.message.Clear();
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't parse shader cache.");
        return;
    }
    if (cache.message.vendor() != RenderDriver::getVendorName() ||
        cache.message.renderer() != RenderDriver::getRendererName() ||
        cache.message.version() != RenderDriver::getVersionName())
    {
        // The stored strings stay until the next save replaces them.
        cache.message.clear_binaries();
    }
}

void ShaderProgram::saveProgramCache(const ShaderProgram& program)
{
    ProgramCache& cache = programCache();
    if (!programBinariesAvailable() || cache.path.empty())
    {
        return;
    }
    cache.message.set_vendor(RenderDriver::getVendorName());
    cache.message.set_renderer(RenderDriver::getRendererName());
    cache.message.set_version(RenderDriver::getVersionName());

    const GLFunctions& f = gl();
    const GLuint name = program.getGLName();
    GLint status = 0;
    f.getProgramiv(name, GL_LINK_STATUS, &status);
    if (status == 0)
    {
        return;
    }
    // Errors left by earlier calls must not pass for a failed fetch.
    for (int i = 0; i < 16 && f.getError() != GL_NO_ERROR; ++i)
    {
    }
    GLint length = 0;
    f.getProgramiv(name, GL_PROGRAM_BINARY_LENGTH, &length);
    std::string binary(size_t(std::max(length, 0)), '\0');
    GLsizei written = 0;
    GLenum format = 0;
    f.getProgramBinary(name, GLsizei(binary.size()), &written, &format, binary.data());
    // A driver without any binary format reports an error here.
    if (f.getError() != GL_NO_ERROR)
    {
        return;
    }
    binary.resize(size_t(std::clamp<GLsizei>(written, 0, GLsizei(binary.size()))));

    proto::engine3D::CompiledProgram* entry = cache.message.add_binaries();
    const Shader* vertex = program.getVertexShader();
    const Shader* fragment = program.getFragmentShader();
    entry->set_vertex_source(vertex ? vertex->getSource() : std::string());
    entry->set_fragment_source(fragment ? fragment->getSource() : std::string());
    entry->set_format(int32_t(format));
    entry->set_binary(binary);

    std::string bytes;
    if (!cache.message.SerializeToString(&bytes) || !platform::FileHelper::writeFile(cache.path, bytes))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't save file : \"%s\"", cache.path.c_str());
    }
}
} // namespace engine3D
