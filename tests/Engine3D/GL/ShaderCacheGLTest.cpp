/*
 * Tests how linked programs are recorded in the shader cache file, a protobuf message with the
 * driver's strings and an entry for each recorded link. Most tests install a copy of the real GL
 * table with faked binary calls, load a cache, link a small program and parse the file again.
 * loadProgramCache comes before the link, as it also sets the path the link saves to. Further
 * tests use a driver that offers no binaries, and the last one starts this test program again as
 * child processes, so that a real binary passes from one run to the next.
 */
#include "GLFixture.h"
#include "GLTestContext.h"
#include "LogCapture.h"
#include "PlatformTestSupport.h"
#include "StartUpEnvironment.h"

#include "Engine3D/RenderDriver.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/Shader.h"
#include "Engine3D/ShaderProgram.h"
#include "Engine3D/engine3D.pb.h"

#include <GL/glew.h>

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

using engine3D::GLenum;
using engine3D::GLint;
using engine3D::GLsizei;
using engine3D::GLuint;
using engine3D::RenderDriver;
using CacheMessage = proto::engine3D::ShaderProgramCache;

namespace
{
namespace fs = std::filesystem;

// A minimal pair that links. Entries record these texts with Shader::kPrologue in front, so a
// comparison has to add it.
const char* const kCacheVertex = "attribute vec3 in_position3D;\n"
                            "void main() { gl_Position = vec4(in_position3D, 1.0); }\n";
const char* const kCacheFragment = "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n";

// The answers of a driver that has a binary for every program.
const std::string kFakeBinary("\x00\x01 a program binary \xfe\xff", 22);
// The explicit length of 22 above keeps the binary's leading zero byte, at which a C string would
// end. A cache that cut binaries at a zero would fail the comparisons.
constexpr GLenum kFakeFormat = 0x1234;
// The version and extensions of a driver without program binaries.
std::string sExtensionsWithoutBinaries;

// Replaces glGetProgramiv. Only the binary's length is made up; the link status and other queries
// still go to the context, so programs really have to link.
void binaryLength(GLuint program, GLenum name, GLint* value)
{
    if (name == GL_PROGRAM_BINARY_LENGTH)
        *value = GLint(kFakeBinary.size());
    else
        gltest::contextGL().getProgramiv(program, name, value);
}

// Replaces glGetProgramBinary. It copies no more than the buffer holds: a size of 10 gets the
// first 10 of the 22 bytes, and a negative size counts as 0. The caller has to pass length and
// format, as both are written.
void programBinary(GLuint, GLsizei size, GLsizei* length, GLenum* format, void* binary)
{
    const size_t count = std::min(size_t(std::max(size, 0)), kFakeBinary.size());
    std::memcpy(binary, kFakeBinary.data(), count);
    *length = GLsizei(count);
    *format = kFakeFormat;
}

// Describes a driver without program binaries. The version has to change along with the extension
// list, because program binaries are core from GL 4.1 on.
const engine3D::GLubyte* stringsWithoutBinaries(GLenum name)
{
    if (name == GL_VERSION)
        return reinterpret_cast<const engine3D::GLubyte*>("4.0 (Compatibility Profile) Mesa");
    // The pointer is valid only until the string changes, so the test fills the string before it
    // installs this function.
    if (name == GL_EXTENSIONS)
        return reinterpret_cast<const engine3D::GLubyte*>(sExtensionsWithoutBinaries.c_str());
    return gltest::contextGL().getString(name);
}

class ShaderCache : public gltest::DetectedGLFixture
{
protected:

    // The real table with binaries for every program.
    static engine3D::GLFunctions tableWithBinaries()
    {
        engine3D::GLFunctions table = gltest::contextGL();
        // The table is a copy, so replacing these two entries leaves the context's own table as it
        // was.
        table.getProgramiv = binaryLength;
        table.getProgramBinary = programBinary;
        return table;
    }
    // Needed before a link that should leave an entry: under the test harness Mesa offers no
    // binary format, and a link then writes nothing.
    static void installBinaries() { RenderDriver::setGLFunctions(tableWithBinaries()); }

    // The program is gone when this returns, but its cache entry stays. A failed ASSERT leaves
    // only this helper, and the calling test goes on.
    static void link()
    {
        engine3D::ShaderProgram program(kCacheVertex, kCacheFragment, false, "cached");
        ASSERT_NE(program.getGLName(), 0u);
    }

    // The cache file's message; fails the test when it does not parse.
    static CacheMessage readCache(const std::string& path)
    {
        // EXPECT is used because ASSERT returns without a value, which a function returning a
        // message cannot do.
        CacheMessage cache;
        EXPECT_TRUE(cache.ParseFromString(testsupport::readText(path))) << path;
        return cache;
    }

    // A cache of this driver whose one entry is padded to make `size` bytes.
    static std::string cacheOfSize(size_t size)
    {
        CacheMessage cache = currentDriverCache();
        proto::engine3D::CompiledProgram* entry = cache.add_binaries();
        entry->set_vertex_source("earlier vertex text");
        entry->set_fragment_source("earlier fragment text");
        entry->set_format(int32_t(kFakeFormat));
        std::string padding;
        // Adding the missing bytes as padding overshoots at first, because the binary field brings
        // its own tag and length, and the entry's length prefix grows from 1 byte to 4. Each round
        // corrects by what is left, which may be negative, hence the signed sums. If the first
        // round ends 8 bytes over, the second shortens the padding by 8 and, with the prefixes
        // still 4 bytes long, the size fits. The check after the loop catches a size that was not
        // reached in 8 rounds.
        for (int i = 0; i < 8 && cache.ByteSizeLong() != size; ++i)
        {
            padding.resize(size_t(int64_t(padding.size()) + int64_t(size) - int64_t(cache.ByteSizeLong())), 'p');
            entry->set_binary(padding);
        }
        EXPECT_EQ(cache.ByteSizeLong(), size);
        return cache.SerializeAsString();
    }

    // Uses the strings the driver holds at the time of the call, so the detection has to come
    // first.
    static CacheMessage currentDriverCache()
    {
        CacheMessage cache;
        cache.set_vendor(RenderDriver::getVendorName());
        cache.set_renderer(RenderDriver::getRendererName());
        cache.set_version(RenderDriver::getVersionName());
        return cache;
    }

    static void expectCurrentDriver(const CacheMessage& cache)
    {
        EXPECT_EQ(cache.vendor(), RenderDriver::getVendorName());
        EXPECT_EQ(cache.renderer(), RenderDriver::getRendererName());
        EXPECT_EQ(cache.version(), RenderDriver::getVersionName());
    }

    // Declared before path, which is built from it: members are initialised in the order of their
    // declaration.
    testsupport::TemporaryFolder folder;
    const std::string path = folder / "shader.cache";
};

// A file of the limit's size is dropped without parsing; one byte less is
// parsed and its entry kept beside the new one.
TEST_F(ShaderCache, SizeLimit)
{
    struct Case
    {
        size_t size;
        int entriesAfterLink;
    };
    // A dropped file leaves only the new link's entry, 1 in all; a parsed one keeps the padded
    // entry as well, which makes 2.
    const Case cases[] = {{16000000, 1}, {15999999, 2}};
    installBinaries();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        testsupport::writeText(path, cacheOfSize(c.size));
        testing_support::LogCapture log;
        // Loading replaces the entries in memory. The second case expects 2 entries and not 3,
        // although the first case left one behind.
        engine3D::ShaderProgram::loadProgramCache(path);
        link();
        EXPECT_EQ(log.count(eLogLevelDebug, "cache file size " + std::to_string(c.size)), 1);
        // Dropping a file for its size is not reported as a problem.
        EXPECT_EQ(log.problems(), 0);
        const CacheMessage cache = readCache(path);
        ASSERT_EQ(cache.binaries_size(), c.entriesAfterLink);
        // New entries go to the end, so the last one belongs to this link.
        EXPECT_EQ(cache.binaries(c.entriesAfterLink - 1).binary(), kFakeBinary);
    }
}

// Bytes that are no cache are reported and replaced at the next link.
TEST_F(ShaderCache, UnparseableFileIsRewritten)
{
    installBinaries();
    // Field 1 with wire type 7, which does not exist, then noise.
    std::string bytes("\x0f", 1);
    // The noise is computed rather than random, so every run parses the same bytes.
    for (int i = 0; i < 4096; ++i)
        bytes += char((i * 131) ^ (i >> 3));
    testsupport::writeText(path, bytes);

    testing_support::LogCapture log;
    engine3D::ShaderProgram::loadProgramCache(path);
    EXPECT_EQ(log.count(eLogLevelError, "Can't parse shader cache."), 1);
    link();
    const CacheMessage cache = readCache(path);
    ASSERT_EQ(cache.binaries_size(), 1);
    expectCurrentDriver(cache);
    // The parse error is the one problem; the link and the save after it add none.
    EXPECT_EQ(log.problems(), 1);
}

// A cache written under another driver starts empty; the first link writes
// its entry under this driver's strings.
TEST_F(ShaderCache, OtherDriverStartsEmpty)
{
    struct Case
    {
        const char* name;
        std::function<void(CacheMessage&)> change;
    };
    // Each case alters one of the three strings and keeps the other two, so a comparison that left
    // one out would fail its case. The last case removes the field instead of changing it.
    const Case cases[] = {
        {"renderer", [](CacheMessage& c) { c.set_renderer("Another GPU"); }},
        {"vendor", [](CacheMessage& c) { c.set_vendor("Another vendor"); }},
        {"version", [](CacheMessage& c) { c.set_version("4.6 Another driver"); }},
        {"absent renderer", [](CacheMessage& c) { c.clear_renderer(); }},
    };
    installBinaries();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CacheMessage earlier = currentDriverCache();
        // Marks the old entry. The count of 1 alone would not tell whether the old entry or the
        // new one is left.
        earlier.add_binaries()->set_vertex_source("earlier");
        c.change(earlier);
        testsupport::writeText(path, earlier.SerializeAsString());

        engine3D::ShaderProgram::loadProgramCache(path);
        link();
        const CacheMessage cache = readCache(path);
        ASSERT_EQ(cache.binaries_size(), 1);
        EXPECT_NE(cache.binaries(0).vertex_source(), "earlier");
        expectCurrentDriver(cache);
    }
}

// Every link appends the complete texts it compiled, also for texts already
// recorded.
TEST_F(ShaderCache, SameTextsTwiceGiveTwoEqualEntries)
{
    installBinaries();
    // Nothing has written the file yet, so this load starts an empty cache and sets where the
    // links save.
    engine3D::ShaderProgram::loadProgramCache(path);
    link();
    link();
    const CacheMessage cache = readCache(path);
    ASSERT_EQ(cache.binaries_size(), 2);
    // Comparing the serialised bytes covers all the fields of both entries at once.
    EXPECT_EQ(cache.binaries(0).SerializeAsString(), cache.binaries(1).SerializeAsString());
    const proto::engine3D::CompiledProgram& entry = cache.binaries(0);
    EXPECT_EQ(entry.vertex_source(), std::string(engine3D::Shader::kPrologue) + kCacheVertex);
    EXPECT_EQ(entry.fragment_source(), std::string(engine3D::Shader::kPrologue) + kCacheFragment);
    EXPECT_EQ(entry.format(), int32_t(kFakeFormat));
    EXPECT_EQ(entry.binary(), kFakeBinary);
    expectCurrentDriver(cache);
}

// A failed write is reported with the path; the entry stays in memory and
// the next link writes it with its own.
TEST_F(ShaderCache, FailedSaveIsTriedAgain)
{
    installBinaries();
    // A plain file in the place of a folder makes the save fail for every user. Missing write
    // permission would not stop root.
    const std::string blocker = folder / "blocker";
    testsupport::writeText(blocker, "a file where the cache folder should be");
    const std::string blockedPath = blocker + "/shader.cache";
    testing_support::LogCapture log;
    engine3D::ShaderProgram::loadProgramCache(blockedPath);
    link();
    EXPECT_EQ(log.count(eLogLevelError, "Can't save file : \"" + blockedPath + "\""), 1);
    link();
    EXPECT_EQ(log.count(eLogLevelError, "Can't save file : \"" + blockedPath + "\""), 2);

    // With a folder of the same name in place of the file, the unchanged path can be written.
    fs::remove(blocker);
    fs::create_directory(blocker);
    link();
    // Two entries come from the failed saves and one from this link.
    EXPECT_EQ(readCache(blockedPath).binaries_size(), 3);
    EXPECT_EQ(log.problems(), 2);
}

// Under the test harness Mesa offers no binary format: nothing is written.
TEST_F(ShaderCache, RealDriverWithoutFormatsWritesNothing)
{
    // Starting at -1 tells a query that wrote nothing from a real answer of 0.
    GLint formats = -1;
    gltest::contextGL().getIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    ASSERT_EQ(formats, 0);
    // The capability is there although the driver has no format, so a link cannot go by the
    // capability alone when it decides whether to record a binary.
    ASSERT_TRUE(RenderDriver::hasExtension(RenderDriver::eGetProgramBinary));
    testing_support::LogCapture log;
    engine3D::ShaderProgram::loadProgramCache(path);
    link();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(log.problems(), 0);
    EXPECT_EQ(gltest::contextGL().getError(), GLenum(GL_NO_ERROR));
}

// A driver without program binaries: a whole start-up and a link neither
// create nor touch the cache file, though every program has a binary.
TEST_F(ShaderCache, DriverWithoutBinariesLeavesTheFileAlone)
{
    sExtensionsWithoutBinaries = reinterpret_cast<const char*>(gltest::contextGL().getString(GL_EXTENSIONS));
    const std::string name = "GL_ARB_get_program_binary";
    const size_t found = sExtensionsWithoutBinaries.find(name);
    // A driver that does not list the name needs no cut, and erase would throw for npos.
    if (found != std::string::npos)
        sExtensionsWithoutBinaries.erase(found, name.size());
    // init loads the table anew, so a table set beforehand would be replaced and the changed one
    // has to come from the loader. It keeps the faked binaries, so only the version and the
    // extension list speak against writing.
    RenderDriver::setGLLoader([](engine3D::GLFunctions& table, std::string&) {
        table = tableWithBinaries();
        table.getString = stringsWithoutBinaries;
        return true;
    });

    for (const bool fileBefore : {false, true})
    {
        SCOPED_TRACE(fileBefore ? "earlier file" : "no file");
        gltest::StartUpEnvironment environment;
        const std::string cachePath = environment.cachePath();
        if (fileBefore)
            testsupport::writeText(cachePath, "earlier cache");
        struct stat before = {};
        // Without a file this fails and before stays zero; it is compared only when the file was
        // there.
        stat(cachePath.c_str(), &before);

        engine3D::RenderEngine engine;
        ASSERT_TRUE(engine.init());
        EXPECT_FALSE(RenderDriver::hasExtension(RenderDriver::eGetProgramBinary));
        ASSERT_NE(engine3D::RenderEngine::getShadowCasterProgram(), nullptr);
        EXPECT_NE(engine3D::RenderEngine::getShadowCasterProgram()->getGLName(), 0u);
        link();

        struct stat after = {};
        // stat returns 0 when the file exists, so this also shows that no file was created in the
        // first case.
        EXPECT_EQ(stat(cachePath.c_str(), &after) == 0, fileBefore);
        if (fileBefore)
        {
            EXPECT_EQ(testsupport::readText(cachePath), "earlier cache");
            // The text alone would not reveal a rewrite with equal content. A replaced file would
            // normally have another inode, and one written in place a later modification time.
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
            EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        }
    }
}

// With Mesa's own shader cache on (in a folder of the test) the driver offers
// a binary format. Each start runs in a process of its own: the first link
// records one entry, and the next start loads that entry's binary into a
// program.
const char* const kChildRun = "HD_TEST_PROGRAM_CACHE_RUN";

// The test's body inside a child process. A failed ASSERT ends this function and reaches the
// parent as a non-zero exit code.
void childRun(const std::string& run, const std::string& cachePath)
{
    GLint formats = 0;
    engine3D::gl().getIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    ASSERT_GE(formats, 1);
    engine3D::ShaderProgram::loadProgramCache(cachePath);
    if (run == "second")
    {
        CacheMessage earlier;
        ASSERT_TRUE(earlier.ParseFromString(testsupport::readText(cachePath)));
        ASSERT_EQ(earlier.binaries_size(), 1);
        const proto::engine3D::CompiledProgram& entry = earlier.binaries(0);
        // Hands the recorded binary straight to the driver, apart from the engine's own loading.
        // glProgramBinary reports a binary it rejects through the link status, which is why that
        // is checked.
        const GLuint program = glCreateProgram();
        glProgramBinary(program, GLenum(entry.format()), entry.binary().data(), GLsizei(entry.binary().size()));
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE);
        glDeleteProgram(program);
    }
    engine3D::ShaderProgram program(kCacheVertex, kCacheFragment, false, "cached");
    ASSERT_NE(program.getGLName(), 0u);
    // Read while the program still exists: the entry has to be in the file once the constructor
    // returns, not only when the process ends.
    const CacheMessage cache = [&] {
        CacheMessage message;
        EXPECT_TRUE(message.ParseFromString(testsupport::readText(cachePath)));
        return message;
    }();
    // The second run keeps the first run's entry and appends its own, so the last entry is this
    // run's in both.
    ASSERT_EQ(cache.binaries_size(), run == "second" ? 2 : 1);
    const proto::engine3D::CompiledProgram& entry = cache.binaries(cache.binaries_size() - 1);
    EXPECT_FALSE(entry.binary().empty());
    EXPECT_EQ(entry.vertex_source(), std::string(engine3D::Shader::kPrologue) + kCacheVertex);
}

TEST_F(ShaderCache, MesaBinaryLoadsOnTheNextStart)
{
    // The same test is parent and child. With the variable set it does the child's part and
    // returns, as it would otherwise start children without end.
    if (const char* run = std::getenv(kChildRun))
    {
        const std::string text = run;
        // Splits at the first colon only, so a path may contain others: "first:/a:b" gives the run
        // "first" and the path "/a:b".
        const size_t colon = text.find(':');
        childRun(text.substr(0, colon), text.substr(colon + 1));
        return;
    }
    for (const char* run : {"first", "second"})
    {
        SCOPED_TRACE(run);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Both children get the same Mesa folder and the same cache file, so the second finds what
        // the first left.
        environment.insert("HD_TEST_MESA_CACHE_DIR", QString::fromStdString(folder / "mesa"));
        environment.insert(kChildRun, QString(run) + ":" + QString::fromStdString(path));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The filter repeats this test's own name, so renaming the test means changing it here
        // too.
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=ShaderCache.MesaBinaryLoadsOnTheNextStart"});
        // -1 waits without a time limit.
        ASSERT_TRUE(child.waitForFinished(-1));
        const std::string output = child.readAll().toStdString();
        ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
        ASSERT_EQ(child.exitCode(), 0) << output;
        // googletest also exits with 0 when the filter matches no test, so the output has to show
        // that one test passed.
        ASSERT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    }
    EXPECT_EQ(readCache(path).binaries_size(), 2);
}
} // namespace
