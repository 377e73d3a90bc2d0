/*
 * Builds small GLSL programs through the engine and asks both the engine's objects and GL itself
 * whether they agree. The first tests construct a program directly from source text and look at
 * what linking leaves behind, on success and on failure. The next two delete a program while the
 * driver's state stack still names it, and relink one whose shaders the test owns. The last ones
 * go through the process-wide manager, whose programs and counts outlive a single test, so sources
 * there carry tags.
 */
#include "GLFixture.h"
#include "LogCapture.h"

#include "Engine3D/RenderDriver.h"
#include "Engine3D/Shader.h"
#include "Engine3D/ShaderProgram.h"
#include "Engine3D/ShaderProgramManager.h"

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace shader_program_gl_test
{
using engine3D::GLint;

namespace
{
// Reads a position and a normal, samples the third custom texture.
const char* const kProgramVertex = "attribute vec3 in_position3D;\n"
                            "attribute vec3 in_normal;\n"
                            "varying vec3 v_normal;\n"
                            "void main() { v_normal = in_normal; gl_Position = vec4(in_position3D, 1.0); }\n";
// Both samplers feed the output colour; a sampler that added nothing could be dropped by the
// linker and would then have no location to query.
const char* const kProgramFragment = "uniform sampler2D u_customTexture2;\n"
                              "uniform sampler2D u_texture0;\n"
                              "varying vec3 v_normal;\n"
                              "void main() { gl_FragColor = texture2D(u_customTexture2, v_normal.xy)"
                              " + texture2D(u_texture0, v_normal.yz); }\n";

class ShaderProgram : public gltest::GLFixture
{
protected:
    const engine3D::GLFunctions& f = engine3D::gl();
};

TEST_F(ShaderProgram, LinkedProgramKnowsItsInputsAndSamplers)
{
    engine3D::ShaderProgram program(kProgramVertex, kProgramFragment, false, "test");
    ASSERT_NE(program.getGLName(), 0u);
    EXPECT_TRUE(program.ownsShaders());
    // One bit per declared input: 0x6 is binary 110, so bits 1 and 2 stand for the position and
    // the normal.
    EXPECT_EQ(program.getAttributeMask(), 0x6u);
    EXPECT_EQ(program.getVertexShader()->getPath(), "test.vsh");
    EXPECT_EQ(program.getFragmentShader()->getPath(), "test.fsh");
    // Searching backwards from position 0 can only match at the start, so this holds only if the
    // stored source begins with the prologue.
    EXPECT_EQ(program.getVertexShader()->getSource().rfind(engine3D::Shader::kPrologue, 0), 0u);
    // Linking has to point each sampler at the texture unit equal to its index in the uniform
    // table: the sampler at index 5 must read back 5. Starting from -1 keeps a query that writes
    // nothing from passing.
    for (int index : {0, 5})
    {
        ASSERT_NE(program.getUniformLocation(index), engine3D::ShaderProgram::kNoLocation);
        GLint unit = -1;
        f.getUniformiv(program.getGLName(), program.getUniformLocation(index), &unit);
        EXPECT_EQ(unit, index) << engine3D::ShaderProgram::uniformName(index);
    }
    // Neither shader declares the uniform at index 1, so it has no location.
    EXPECT_EQ(program.getUniformLocation(1), engine3D::ShaderProgram::kNoLocation);
    GLint current = 0;
    f.getIntegerv(GL_CURRENT_PROGRAM, &current);
    // No bind was called here: construction itself leaves the new program current.
    EXPECT_EQ(GLint(program.getGLName()), current);
    EXPECT_EQ(f.getError(), GLenum(GL_NO_ERROR));
}

TEST_F(ShaderProgram, FailuresLeaveNoProgramAndSayWhy)
{
    struct Case
    {
        const char* name;
        const char* vertex;
        const char* fragment;
        // Compared with the total of logged problems and with the error lines containing the text
        // below, so 1 means the expected line is the only complaint.
        int errorLines;
        const char* fragment_of_line;
    };
    const Case cases[] = {
        {"empty vertex text", "", kProgramFragment, 0, ""},
        {"compile error", "void main() { gl_Position = undefinedThing; }\n", kProgramFragment, 1,
         "[Shader::compile] broken.vsh does not compile: "},
        {"link error", "attribute vec3 in_position3D;\nvoid main() { gl_Position = vec4(in_position3D, 1.0); }\n",
         kProgramFragment, 1, "[ShaderProgram::link] broken.vsh with broken.fsh does not link: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Must exist before the program, because compiling and linking log from the constructor.
        testing_support::LogCapture log;
        engine3D::ShaderProgram program(c.vertex, c.fragment, false, "broken");
        EXPECT_EQ(program.getGLName(), 0u);
        EXPECT_EQ(program.getAttributeMask(), 0u);
        for (int i = 0; i < engine3D::ShaderProgram::kUniformCount; ++i)
            EXPECT_EQ(program.getUniformLocation(i), engine3D::ShaderProgram::kNoLocation);
        EXPECT_EQ(log.problems(), c.errorLines);
        EXPECT_EQ(log.count(eLogLevelError, c.fragment_of_line), c.errorLines);
        // Binding a program that failed must leave GL with program 0 current.
        program.bind();
        GLint current = -1;
        f.getIntegerv(GL_CURRENT_PROGRAM, &current);
        EXPECT_EQ(current, 0);
    }
}

TEST_F(ShaderProgram, DeletedProgramLeavesNoStackedRecord)
{
    engine3D::RenderDriver::detectExtensions();
    auto program = std::make_unique<engine3D::ShaderProgram>(kProgramVertex, kProgramFragment, false, "deleted");
    const engine3D::GLuint name = program->getGLName();
    ASSERT_NE(name, 0u);
    engine3D::RenderDriver::push(); // captures the bound program
    program->bind();
    engine3D::RenderDriver::push();
    // Deleted while the stack still holds records taken with it bound; the pops below must not
    // bring the dead name back.
    program.reset();
    EXPECT_EQ(engine3D::RenderDriver::getCurrentState().program, 0);
    engine3D::RenderDriver::pop();
    engine3D::RenderDriver::pop();
    GLint current = -1;
    f.getIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
    // GL keeps a deleted program alive as long as it is current, so this also shows that nothing
    // still uses it.
    EXPECT_FALSE(f.isProgram(name));
    EXPECT_EQ(f.getError(), GLenum(GL_NO_ERROR));
}

TEST_F(ShaderProgram, RelinkAfterNewSources)
{
    // Declared before the program so that they are destroyed after it; the program only borrows
    // them.
    engine3D::Shader vertex(engine3D::Shader::kVertexShader, kProgramVertex, false, "shared");
    engine3D::Shader fragment(engine3D::Shader::kFragmentShader, kProgramFragment, false, "shared");
    engine3D::ShaderProgram program(&vertex, &fragment);
    ASSERT_NE(program.getGLName(), 0u);
    EXPECT_FALSE(program.ownsShaders());
    EXPECT_TRUE(program.link(&vertex, &fragment)); // the same pair: kept

    // The new text still writes v_normal, which the unchanged fragment shader reads; without it
    // the relink would fail.
    vertex.setSource("attribute vec2 in_position2D;\nattribute vec2 in_texCoord0;\nvarying vec3 v_normal;\n"
                     "void main() { v_normal = vec3(in_texCoord0, 0.0); gl_Position = vec4(in_position2D, 0.0, 1.0); "
                     "}\n");
    EXPECT_FALSE(vertex.isCompiled());
    ASSERT_TRUE(program.relink());
    // 0x11 is bits 0 and 4, the two new inputs; the bits of the old position and normal are gone.
    EXPECT_EQ(program.getAttributeMask(), 0x11u);

    vertex.setSource("void main() { broken }\n");
    testing_support::LogCapture log;
    EXPECT_FALSE(program.relink());
    EXPECT_EQ(log.count(eLogLevelError, "shared.vsh does not compile"), 1);
}
// A flat red program with a tag of its own, so that each test makes its own
// shaders in the process-wide manager.
std::string taggedVertex(const std::string& tag)
{
    return "// " + tag + "\nattribute vec3 in_position3D;\nvoid main() { gl_Position = vec4(in_position3D, 1.0); }\n";
}
const char* const kRed = "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n";

TEST_F(ShaderProgram, ManagerSharesAPairAndNeverDeletesIt)
{
    engine3D::ShaderProgramManager& manager = engine3D::ShaderProgramManager::getInstance();
    engine3D::ShaderProgram* first = manager.acquire(taggedVertex("shared"), kRed, false, "shared");
    engine3D::ShaderProgram* second = manager.acquire(taggedVertex("shared"), kRed, false, "shared");
    ASSERT_EQ(first, second);
    ASSERT_NE(first->getGLName(), 0u);
    EXPECT_EQ(manager.getReferenceCount(*first), 2);
    EXPECT_EQ(manager.acquireFromShaders(*first), first);
    // Four releases outnumber the three acquire calls above, so the count has to stop at 0 instead
    // of going negative.
    for (int i = 0; i < 4; ++i)
        manager.release(*first);
    EXPECT_EQ(manager.getReferenceCount(*first), 0);
    EXPECT_NE(first->getGLName(), 0u);
    EXPECT_NE(manager.acquire(taggedVertex("other"), kRed, false, "other"), first);
}

TEST_F(ShaderProgram, TwoMissingPairsGiveTwoPrograms)
{
    engine3D::ShaderProgramManager& manager = engine3D::ShaderProgramManager::getInstance();
    engine3D::ShaderProgram* a = manager.acquireFromPaths("Shader/MissingA.vsh", "Shader/MissingA.fsh");
    engine3D::ShaderProgram* b = manager.acquireFromPaths("Shader/MissingB.vsh", "Shader/MissingB.fsh");
    // Both have GL name 0, so only the pointers show that the manager keeps failed pairs apart by
    // path.
    EXPECT_NE(a, b);
    EXPECT_EQ(a->getGLName(), 0u);
    EXPECT_EQ(b->getGLName(), 0u);
    EXPECT_EQ(manager.getReferenceCount(*a), 1);
    EXPECT_TRUE(a->getVertexShader()->isReadFromPackage());
}

} // namespace
} // namespace shader_program_gl_test
