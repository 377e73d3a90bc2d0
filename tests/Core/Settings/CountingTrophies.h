/*
 * Mounts a package with a five-row trophies table, loads the table into a Trophies object with a
 * silent network client, and turns counting on through the test peer. A test only has to construct
 * it and then change settings.
 */
#pragma once

#include "Core/Trophies/Trophies.h"
#include "Platform/ResourceLocator.h"

#include "MountedPackage.h"
#include "SilentNetworkClient.h"
#include "Tools/TrophiesTestPeer.h"

#include <memory>
#include <string>

namespace settingstest
{
// The trophies that the user's setting choices count towards, from a table
// (ids with a high threshold) in a mounted package, counting on.
struct CountingTrophies
{
    // The text up to the threshold of 100 fills six columns; the loop's 32 further separators (6
    // to 37) bring the row to 38.
    static std::string row(const std::string& id)
    {
        std::string text = id + ";10;1;;;100";
        for (int i = 6; i < 38; ++i)
            text += ";";
        return text + "\n";
    }
    CountingTrophies()
        : package({packagetest::fileRecord("Database/trophies.csv", "id;reward;order;u3;u4;threshold\n" +
                                                                        row("perfectionniste") + row("innovateur") +
                                                                        row("grand_aventurier") +
                                                                        row("pluie_de_medailles") +
                                                                        row("je_suis_une_legende"))}),
          trophies([] { return false; }, std::make_unique<testsupport::SilentNetworkClient>())
    {
        trophies.load("en");
        core::TrophiesTestPeer::enable(trophies);
    }
    // Built in this order and destroyed in reverse, so package and locator are there for as long
    // as trophies is.
    packagetest::MountedPackage package;
    platform::ResourceLocator locator{"/resources.obb", "/home/tester", "/nonexistent"};
    core::Trophies trophies;
};
} // namespace settingstest
