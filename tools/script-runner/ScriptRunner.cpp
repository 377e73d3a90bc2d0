/*
 * Feeds file contents or given text to one engine and turns a thrown script exception into a false
 * result with a message; file runs end in the text path.
 */
#include "ScriptRunner.h"

#include "ScriptEngine/CScriptException.h"
#include "ScriptEngine/CTinyJS.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <ostream>
#include <sstream>

namespace
{
void nativePrint(const CScriptVarScopeFncPtr& scope, void* userData)
{
    std::ostream& output = *static_cast<std::ostream*>(userData);
    output << scope->parameter("text")->toText() << '\n' << std::flush;
}
} // namespace

ScriptRunner::ScriptRunner(std::ostream& out) : output(out), scriptEngine(std::make_unique<CTinyJS>())
{
    // The engine gets the address of the caller's stream, which must therefore outlive this
    // runner.
    scriptEngine->setOutput(&output);
    scriptEngine->addNative("function print(text)", nativePrint, &output);
}

// Defined here because deleting the engine needs the complete CTinyJS type, which the header only
// forward-declares.
ScriptRunner::~ScriptRunner() = default;

bool ScriptRunner::runText(const std::string& code, const std::string& fileName, std::string& error)
{
    try
    {
        scriptEngine->execute(code, fileName);
        return true;
    }
    catch (CScriptException* e)
    {
        // The exception arrives as a pointer, so it is owned here and freed even if toString()
        // throws.
        std::unique_ptr<CScriptException> owned(e);
        error = e->toString();
        return false;
    }
}

bool ScriptRunner::runFile(const std::string& fileName, std::string& error)
{
    // Cleared so that a stale value cannot be reported as the reason below.
    errno = 0;
    std::ifstream file(fileName, std::ios::binary);
    std::ostringstream text;
    if (file)
        text << file.rdbuf();
    // An empty file passes: inserting no characters sets failbit on `text`, not on `file`.
    if (!file || file.bad())
    {
        error = "cannot read '" + fileName + "'" + (errno ? std::string(": ") + std::strerror(errno) : std::string());
        return false;
    }
    return runText(text.str(), fileName, error);
}
