#pragma once

#include "TestData.h"

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace exporttest
{
// What an outside program printed on its standard output, and its exit
// status (-1 when it could not be run or did not end by itself).
struct ToolRun
{
    int status = -1;
    std::string output;
};

// Runs the shell command and collects what it prints.
inline ToolRun runTool(const std::string& command)
{
    ToolRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
} // namespace exporttest

