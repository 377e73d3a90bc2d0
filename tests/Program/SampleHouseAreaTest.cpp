// A first start opens the sample house, and the project bar shows its
// indoor area: the floor inside its walls, 54.0 m², not nothing.
#include "DrivenProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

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
} // namespace sample_house_area_test
