/*
 * Checks the text that an architecture's dump writes to the log, line by line. Each test builds or
 * loads an architecture, starts a log capture, calls dump() and compares the info lines with the
 * expected list. One test covers a storey with nothing in it, the other a loaded room with one
 * closed node list.
 */
#include "LogCapture.h"
#include "PersistenceFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing_support::LogCapture;

namespace
{
std::vector<std::string> infoLines(const LogCapture& log)
{
    std::vector<std::string> lines;
    for (const LogCapture::Entry& entry : log.entries)
        if (entry.level == eLogLevelInfo)
            lines.push_back(entry.text);
    return lines;
}

TEST(ArchitectureDump, AnEmptyStoreyWritesTheHeaderSixZeroCountsAndTheClosingLine)
{
    arch::Architecture architecture(9);
    architecture.createDefaultEnvironment();
    architecture.createStorey();
    // Created after the set-up, so that only what dump() logs is compared.
    LogCapture log;
    architecture.dump();
    EXPECT_EQ((std::vector<std::string>{"ARCHITECTURE ===============================", "  Nb walls : 0",
                                        "  Nb rooms : 0", "  Nb control points : 0", "  Nb objects : 0",
                                        "  Nb total nodes : 0", "  Nb nodes lists : 0",
                                        "============================================"}),
              infoLines(log));
    // Equal sizes mean that dump() logged nothing at another level, which infoLines() would have
    // dropped unseen.
    EXPECT_EQ(infoLines(log).size(), log.entries.size());
}

TEST(ArchitectureDump, EachNodeListIsDescribedBeforeTheClosingLine)
{
    arch::Architecture architecture(9);
    architecture.load(arch_test::readArchitectureFixture("square-room.txtpb"), 9);
    const size_t walls = architecture.currentStorey()->walls().size();
    LogCapture log;
    architecture.dump();
    const std::vector<std::string> lines = infoLines(log);
    // The header, the wall count and the ten lines compared below. This has to be an ASSERT:
    // lines[1] and begin() + 2 are valid only if the lines are there.
    ASSERT_EQ(12u, lines.size());
    EXPECT_EQ("  Nb walls : " + std::to_string(walls), lines[1]);
    EXPECT_EQ((std::vector<std::string>{"  Nb rooms : 1", "  Nb control points : 4", "  Nb objects : 0",
                                        "  Nb total nodes : 4", "  Nb nodes lists : 1", "   Node list id : 20",
                                        "   Node list closed : true", "   Nb nodes : 4",
                                        "   --------------------------------------",
                                        "============================================"}),
              std::vector<std::string>(lines.begin() + 2, lines.end()));
}
} // namespace
