// script-runner [--time-limit SECONDS] [--memory-limit MIB] FILE...
//
// Runs the files in order in one fresh engine. Exit status 0 when every file
// ran; 1 when a script exception leaves the engine (its text goes to standard
// error) or a file cannot be read; 2 when the time limit passes, in which case
// the program ends at once without any clean-up.

#include "ScriptRunner.h"

#include "ScriptEngine/CTinyJS.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace
{
int usage()
{
    std::cerr << "usage: script-runner [--time-limit SECONDS] [--memory-limit MIB] FILE...\n";
    return 1;
}

bool parsePositive(const char* text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && value > 0 && value < 1e9;
}
} // namespace

int main(int argc, char** argv)
{
    double timeLimit = 0;
    double memoryLimit = 0;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument == "--time-limit" || argument == "--memory-limit")
        {
            if (i + 1 >= argc || !parsePositive(argv[i + 1], argument == "--time-limit" ? timeLimit : memoryLimit))
                return usage();
            ++i;
        }
        else
            files.push_back(argument);
    }
    if (files.empty())
        return usage();

    if (timeLimit > 0)
    {
        // Ends the process from its own thread: the script may be anywhere.
        std::thread([timeLimit]() {
            std::this_thread::sleep_for(std::chrono::duration<double>(timeLimit));
            std::fflush(stdout);
            std::_Exit(2);
        }).detach();
    }

    ScriptRunner runner(std::cout);
    if (memoryLimit > 0)
        runner.engine().setMemoryLimit(static_cast<std::size_t>(memoryLimit * 1024 * 1024));
    try
    {
        for (const std::string& file : files)
        {
            std::string error;
            if (!runner.runFile(file, error))
            {
                std::cout.flush();
                std::cerr << error << '\n';
                return 1;
            }
        }
    }
    catch (const std::exception& e)
    {
        std::cerr << "script-runner: an exception other than a script error left the engine: " << e.what() << '\n';
        std::abort();
    }
    catch (...)
    {
        std::cerr << "script-runner: an unknown exception left the engine\n";
        std::abort();
    }
    return 0;
}
