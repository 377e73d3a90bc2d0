#pragma once

#include "Core/Trophies/Trophies.h"
#include "Platform/NetworkManager.h"
#include "Platform/ResourceLocator.h"

#include "MountedPackage.h"
#include "PlatformTestSupport.h"
#include "SilentNetworkClient.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace core
{
// Reaches the private state of the trophies.
class TrophiesTestPeer
{
public:
    static void enable(Trophies& trophies) { trophies.mEnabled = true; }
    static int summaryValue(const Trophies& trophies) { return trophies.summaryValue(); }
    static TrophyInformation& record(Trophies& trophies, const std::string& id) { return trophies.mTrophies.at(id); }
    static bool enabled(const Trophies& trophies) { return trophies.mEnabled; }
    static void setPoints(Trophies& trophies, int points) { trophies.mPoints = points; }
};
} // namespace core

namespace trophiestest
{
using core::Trophies;
using core::TrophiesTestPeer;
using packagetest::fileRecord;
using testsupport::FileSizeLimit;
using testsupport::LogCapture;
using testsupport::readText;
using testsupport::TemporaryFolder;
using testsupport::writeText;

// Popups are recorded; the backup folder is a temporary folder.
class TrophyPlatform : public testsupport::TestPlatform
{
public:
    explicit TrophyPlatform(std::string backup) : backup(std::move(backup)) {}
    void errorPopup(const char*, int32_t, const std::string& title, const std::string& message) override
    {
        popups.push_back(title + "|" + message);
    }
    std::string backup;
    std::vector<std::string> popups;

protected:
    void computeBackupPath() override { mBackupPath = backup; }
};

// A 38-cell table row.
inline std::string row(const std::string& id, int reward, int order, int threshold, const std::string& en = "",
                const std::string& fr = "")
{
    std::vector<std::string> cells(38);
    cells[0] = id;
    cells[1] = std::to_string(reward);
    cells[2] = std::to_string(order);
    cells[5] = std::to_string(threshold);
    cells[6] = en;
    cells[7] = fr;
    cells[22] = en.empty() ? "" : "About " + en;
    cells[23] = fr.empty() ? "" : "Sur " + fr;
    std::string text;
    for (size_t i = 0; i < cells.size(); ++i)
        text += cells[i] + (i + 1 < cells.size() ? ";" : "\n");
    return text;
}

inline const std::string kHeader = "id;reward;order;u3;u4;threshold\n";

// 13 records: the three summary trophies (thresholds 10, 50, 100) and ten others.
inline std::string standardTable()
{
    std::string table = kHeader + row("grand_aventurier", 5, 1, 10) + row("pluie_de_medailles", 5, 2, 50) +
                        row("je_suis_une_legende", 5, 3, 100) +
                        row("importateur", 50, 4, 3, "Importer", "Importateur") + row("chef_dœuvre", 25, 5, 1);
    for (int i = 0; i < 8; ++i)
        table += row("other" + std::to_string(i), 10, 10 + i, 1);
    return table;
}

// Trophies over a packed table and a temporary backup folder; saves counted.
struct Fixture
{
    explicit Fixture(const std::string& table = standardTable())
        : platform(folder.path()), package({fileRecord("Database/trophies.csv", table)})
    {
    }
    std::unique_ptr<Trophies> make() { return make(std::make_unique<testsupport::SilentNetworkClient>()); }
    std::unique_ptr<Trophies> make(std::unique_ptr<platform::NetworkManager> client)
    {
        return std::make_unique<Trophies>(
            [this] {
                ++saves;
                return initialized;
            },
            std::move(client));
    }
    std::string statePath() const { return folder / "trophies.proto"; }
    void writeState(const std::string& text)
    {
        // Text format, encoded by the outside tool.
        const std::string textPath = folder / "state.txt";
        writeText(textPath, text);
        const std::string command = std::string("'") + HD_PROTOC + "' --proto_path='" + HD_SCHEMA_ROOT +
                                    "' --encode=proto.core.Trophies Core/core.proto < '" + textPath + "' > '" +
                                    statePath() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    std::string decodedState() const
    {
        const std::string out = folder / "decoded.txt";
        const std::string command = std::string("'") + HD_PROTOC + "' --proto_path='" + HD_SCHEMA_ROOT +
                                    "' --decode=proto.core.Trophies Core/core.proto < '" + statePath() + "' > '" +
                                    out + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return readText(out);
    }

    TemporaryFolder folder;
    TrophyPlatform platform;
    packagetest::MountedPackage package;
    platform::ResourceLocator locator{"/resources.obb", "/home/tester", "/nonexistent"};
    bool initialized = true;
    int saves = 0;
};

inline std::string stored(const std::string& id, int count, int rewarded, int unlocked)
{
    return "trophies { id: \"" + id + "\" count: " + std::to_string(count) +
           " rewarded_points: " + std::to_string(rewarded) + " server_rewarded_points: 0 unlocked: " +
           std::to_string(unlocked) + " server_unlocked: 0 }\n";
}

inline bool logged(int level, const std::string& text)
{
    for (const LogCapture::Line& line : LogCapture::lines())
        if (line.level == level && line.text == text)
            return true;
    return false;
}
} // namespace trophiestest
