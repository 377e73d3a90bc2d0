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
// went, it holds all the house's thirty-five pieces (doors, windows, beds,
// tables, the sofa, the bookcase, the plant and the rest: every catalogue
// object has its VR record), and the archive's lack of an earlier
// description logs no error.
TEST_F(SampleHouseVR, TheSampleHouseIsDescribedWithItsFurniture)
{
    ASSERT_TRUE(launch("Opening project")) << testsupport::lastLines(program->output());
    ASSERT_TRUE(program->waitForOutput("View ready: plan", 180s)) << testsupport::lastLines(program->output());
    const std::string path = exportForVR();
    ASSERT_FALSE(path.empty()) << typed;
    const std::string output = program->output();
    const std::vector<std::string> names = describedNames(testsupport::readText(path));
    EXPECT_EQ(names.size(), 35u) << path;
    for (const char* piece :
         {"door_01", "bed_double_01", "dining_table_01", "sofa_01", "bookcase_01", "plant_01", "window_01"})
        EXPECT_NE(std::find(names.begin(), names.end(), piece), names.end()) << piece;
    EXPECT_EQ(output.find("removeFileFromArchive"), std::string::npos) << testsupport::lastLines(output);
    expectCleanEnd();
}
} // namespace sample_house_area_test
