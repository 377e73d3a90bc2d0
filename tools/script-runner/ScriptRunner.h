#pragma once

// Runs script texts one after another in one engine that has the native
// "function print(text)": the text form of its argument and a line feed go to
// the runner's output, flushed at once.

#include <iosfwd>
#include <memory>
#include <string>

class CTinyJS;

class ScriptRunner
{
public:
    explicit ScriptRunner(std::ostream& output);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    CTinyJS& engine() { return *scriptEngine; }

    // Runs the text under `fileName`. False when a script exception leaves
    // the engine: `error` then holds its text form. Any other exception is
    // passed on.
    bool runText(const std::string& code, const std::string& fileName, std::string& error);
    // Reads the file and runs its text under the name as given; an unreadable
    // file is an error as well.
    bool runFile(const std::string& fileName, std::string& error);

private:
    std::ostream& output;
    std::unique_ptr<CTinyJS> scriptEngine;
};
