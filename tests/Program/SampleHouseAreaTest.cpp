// A first start opens the sample house, and the project bar shows its
// indoor area: the floor inside its walls, 54.0 m², not nothing. Shared for
// the VR viewer from the share screen, the house is described with every
// piece of furniture the viewer has a model of.
#include "DrivenProgram.h"
#include "PlatformTestSupport.h"
#include "UiLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace sample_house_area_test
{
using namespace std::chrono_literals;

class SampleHouseArea : public programtest::DrivenProgram
{
protected:
    SampleHouseArea() : DrivenProgram(true) {}
};

TEST_F(SampleHouseArea, TheFirstStartShowsTheSampleHousesArea)
{
    ASSERT_TRUE(launch("Opening project")) << testsupport::lastLines(program->output());
    ASSERT_TRUE(program->waitForOutput("View ready: plan", 180s)) << testsupport::lastLines(program->output());
    // The bar reads 0.0 m\xC2\xB2 until the house is open; the last figure it shows
    // is the house's.
    const std::string kShown = "Project area shown: ";
    EXPECT_TRUE(program->waitForOutput(kShown + "54.0 m\xC2\xB2", 60s)) << testsupport::lastLines(program->output());
    const std::string output = program->output();
    const size_t last = output.rfind(kShown);
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(output.substr(last + kShown.size(), output.find('\n', last) - last - kShown.size()), "54.0 m\xC2\xB2");
    expectCleanEnd();
}
class SampleHouseVR : public programtest::DrivenProgram
{
protected:
    SampleHouseVR() : DrivenProgram(true) {}
};

// The names of the described objects, in the description's order.
std::vector<std::string> describedNames(const std::string& xml)
{
    std::vector<std::string> names;
    const std::string open = "<object name=\"";
    for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1))
    {
        const size_t start = at + open.size();
        names.push_back(xml.substr(start, xml.find('"', start) - start));
    }
    return names;
}

// Share > VR scene on the sample house: the popup says where the description
// went, it holds the house's thirty pieces the viewer knows (doors, beds,
// tables and the rest: every object but those the viewer has no model of,
// the sofa, the bookcase, the plant and one kind of window), and the archive's
// lack of an earlier description logs no error.
TEST_F(SampleHouseVR, TheSampleHouseIsDescribedWithItsFurniture)
{
    namespace ui = testsupport::uilayout;
    ASSERT_TRUE(launch("Opening project")) << testsupport::lastLines(program->output());
    ASSERT_TRUE(program->waitForOutput("View ready: plan", 180s)) << testsupport::lastLines(program->output());
    ASSERT_TRUE(click(ui::kShare.x, ui::kShare.y));
    ASSERT_TRUE(program->waitForOutput("Share screen shown", 60s)) << testsupport::lastLines(program->output());
    ASSERT_TRUE(click(ui::kShareVr.x, ui::kShareVr.y));
    const std::string kExported = "Popup \"OK\": VR Exported to ";
    ASSERT_TRUE(program->waitForOutput(kExported, 120s)) << testsupport::lastLines(program->output());
    const std::string box = harness.waitForWindow("OK", 60s);
    const std::string output = program->output();
    const size_t at = output.find(kExported) + kExported.size();
    const std::string path = output.substr(at, output.find('\n', at) - at);
    const std::vector<std::string> names = describedNames(testsupport::readText(path));
    EXPECT_EQ(names.size(), 30u) << path;
    for (const char* piece : {"door_01", "bed_double_01", "dining_table_01"})
        EXPECT_NE(std::find(names.begin(), names.end(), piece), names.end()) << piece;
    for (const char* unknown : {"sofa_01", "bookcase_01", "plant_01", "window_01"})
        EXPECT_EQ(std::find(names.begin(), names.end(), unknown), names.end()) << unknown;
    EXPECT_EQ(output.find("removeFileFromArchive"), std::string::npos) << testsupport::lastLines(output);
    ASSERT_FALSE(box.empty());
    ASSERT_EQ(harness.runTool({"xdotool", "windowfocus", "--sync", box, "key", "Return"}, typed), 0) << typed;
    expectCleanEnd();
}
} // namespace sample_house_area_test
