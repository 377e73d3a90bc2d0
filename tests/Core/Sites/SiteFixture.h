#pragma once

#include "ApplicationFixture.h"

#include "Architecture/Architecture.h"
#include "Architecture/NodeList.h"
#include "Architecture/Storey.h"
#include "Architecture/StoreyDesc.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Sites/ArchitectureSiteManager.h"
#include "Engine3D/SceneNode.h"
#include "PlanBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace sitetest
{
// A started application in an empty temporary home with a site manager
// installed on it and a listener that records what the application tells.
struct SiteFixture
{
    SiteFixture() { application.addListener(&listener); }
    ~SiteFixture() { application.removeListener(&listener); }

    // Draws an open line of two walls at the altitude inside a command group
    // of its own; returns the node list.
    arch::NodeList* drawWalls(core::ArchitectureSite& site, float altitude, float x = 0.0f)
    {
        application.beginCommandGroup("SiteFixture::drawWalls", false);
        arch_test::PlanBuilder builder(*site.architecture()->currentStorey());
        arch::NodeList* list =
            builder.draw({{{x, 0.0f}, {x + 4.0f, 0.0f}, {x + 4.0f, 3.0f}}, false, 2.5f, 0.2f, altitude});
        application.endCommandGroup();
        return list;
    }

    // Moves the list to the altitude inside a command group of its own.
    void moveList(arch::NodeList& list, float altitude)
    {
        application.beginCommandGroup("SiteFixture::moveList", false);
        list.setAltitude(altitude);
        application.endCommandGroup();
    }

    static std::vector<float> levelAltitudes(const core::ArchitectureSite& site)
    {
        std::vector<float> altitudes;
        for (const arch::Architecture::StoreyDesc* level : site.architecture()->storeyDescs())
            altitudes.push_back(level->mAltitude);
        return altitudes;
    }

    int countJournal(const std::string& entry) const
    {
        return static_cast<int>(std::count(journal.begin(), journal.end(), entry));
    }

    // The names of the nodes below the node, depth first, each indented by
    // its depth; an unnamed node shows as "()".
    static std::vector<std::string> tree(const engine3D::SceneNode& node, int depth = 0)
    {
        std::vector<std::string> names{std::string(static_cast<size_t>(depth) * 2, ' ') +
                                       (node.getName().empty() ? "()" : node.getName())};
        for (const engine3D::SceneNode* child : node.children.value())
        {
            const std::vector<std::string> below = tree(*child, depth + 1);
            names.insert(names.end(), below.begin(), below.end());
        }
        return names;
    }

    apptest::StartedApplication started;
    core::Application& application = *started.application;
    std::vector<std::string> journal;
    apptest::RecordingListener listener{"app", journal};
    core::ArchitectureSiteManager manager;
};
} // namespace sitetest
