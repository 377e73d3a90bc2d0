// The sample house a first launch opens is an ordinary house: its indoor
// area is the floor inside its walls, and the VR viewer's checks pass it.
#include "SampleHouse.h"

#include "Architecture/Architecture.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Core/Application/Application.h"
#include "Core/Application/VRExportData.h"
#include "Core/Sites/ArchitectureSite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(SampleHouse, ReadsItsAreaAndExportsForVR)
{
    samplecatalogue::SampleHouse house;
    ASSERT_TRUE(house.open);
    // The plan: a living room of 4.5 by 4 m and a kitchen of 3.5 by 4 m,
    // behind them a bedroom of 4.5 by 3.5 m and a bathroom of 3.5 by 3.5 m,
    // measured between wall axes; walls 0.2 m thick leave 0.1 m less on
    // every side.
    const float inside = 4.3f * 3.8f + 3.3f * 3.8f + 4.3f * 3.3f + 3.3f * 3.3f;
    EXPECT_NEAR(house.engine.site().architecture()->indoorAreaSize(), inside, 0.01f);
    float rooms = 0.0f;
    for (const arch::Room* room : house.engine.storey().rooms())
    {
        EXPECT_TRUE(room->isCeilingVisible()) << room->name();
        rooms += room->getIndoorAreaSize();
    }
    EXPECT_NEAR(rooms, inside, 0.01f);

    const std::vector<core::VRExportData> checks = house.engine.application().exportVRDatas();
    ASSERT_FALSE(checks.empty());
    EXPECT_EQ(checks.front().code, "OBJECTS_TO_SKIP");
    std::string refusal;
    EXPECT_TRUE(house.engine.application().exportForVR(&refusal)) << refusal;
}
