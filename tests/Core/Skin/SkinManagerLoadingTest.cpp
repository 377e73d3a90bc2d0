/*
 * Checks how the skin manager turns the results of skins.js into typed properties, and how it
 * picks its points-to-pixels factor. A table pairs key names with a member pointer and two
 * expected values; valueOf() reads a property through the pointer and textOf() makes it text, so
 * one loop compares colours, numbers, strings and flags alike. The failure tests take a snapshot,
 * change the script or the resource root, call loadSkin() and compare again. Captured log lines
 * are shared and pile up, so a test that judges a single load clears them first. The screen tests
 * set up the platform before they build the manager.
 */
#include "Utilities/ComputedProperty.h"

#include "SkinFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace
{
using core::SkinManager;
using Colour = SkinManager::Colour;
using testsupport::LogCapture;

// 120 / 264 = 0.4545..., the factor expected on a 96 dpi desktop; the widths and bar heights in
// the key table are worked out with it.
constexpr double kDesktopFactor = 96.0 * 1.25 / 264.0;

using Member = std::variant<SkinManager::Skin<Colour> SkinManager::*, SkinManager::Skin<float> SkinManager::*,
                            SkinManager::Skin<std::string> SkinManager::*, SkinManager::Skin<bool> SkinManager::*>;
using Value = std::variant<Colour, float, std::string, bool>;

// Visits the member pointer with a generic lambda, so the property's own type selects the matching
// alternative of Value. A property of a further type needs an entry in both variants and an
// overload in textOf().
Value valueOf(const SkinManager& manager, const Member& member)
{
    return std::visit([&](auto pointer) -> Value { return (manager.*pointer).get(); }, member);
}

// Values are compared as text, which also makes failures readable. std::to_string keeps six
// decimals, so floats that differ by less can compare equal; strings are quoted so that the string
// "true" stays distinct from the flag true.
std::string textOf(const Value& value)
{
    struct Text
    {
        std::string operator()(const Colour& c) const
        {
            return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ", " + std::to_string(c.z) + ", " +
                   std::to_string(c.w) + ")";
        }
        std::string operator()(float f) const { return std::to_string(f); }
        std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
    };
    return std::visit(Text{}, value);
}

// The red part carries the key's row number in the table, so a property filled from a neighbouring
// key shows up. Multiples of 1/64 are exact in a float and need at most six decimals (1/64 =
// 0.015625), so textOf() loses nothing.
Colour light(int n)
{
    return Colour(n / 64.0f, 0.5f, 0.25f, 1.0f);
}
// Green, blue and alpha differ from light(), so the two colours of a row cannot be equal even
// though they share the same red.
Colour dark(int n)
{
    return Colour(n / 64.0f, 0.25f, 0.5f, 0.75f);
}

// One row of the table: the name serves failure messages, the member pointer reaches the property,
// and the two values are those of the default and of the dark skin.
struct Key
{
    const char* name;
    Member member;
    Value first;
    Value second;
};

// Every key with its value under the default skin and under "AlderThemeDark".
const std::vector<Key>& keys()
{
    // The argument of light() and dark() is the row's position counted from 1, which is why 12 is
    // absent: that row is an icon name. Strings are wrapped in std::string because a bare literal
    // could select the bool alternative under the older variant rules. guiFont has the same value
    // in both skins, so it cannot reveal a missed reload.
    static const std::vector<Key> sKeys = {
        {"accentuationColor", &SkinManager::accentuationColor, light(1), dark(1)},
        {"accentuationAlphaColor", &SkinManager::accentuationAlphaColor, light(2), dark(2)},
        {"invalidColor", &SkinManager::invalidColor, light(3), dark(3)},
        {"dimensionLineColor", &SkinManager::dimensionLineColor, light(4), dark(4)},
        {"dimensionLineSelectedColor", &SkinManager::dimensionLineSelectedColor, light(5), dark(5)},
        {"dimensionFrameColor", &SkinManager::dimensionFrameColor, light(6), dark(6)},
        {"dimensionFrameBorderColor", &SkinManager::dimensionFrameBorderColor, light(7), dark(7)},
        {"dimensionFrameSelectedColor", &SkinManager::dimensionFrameSelectedColor, light(8), dark(8)},
        {"dimensionFrameBorderSelectedColor", &SkinManager::dimensionFrameBorderSelectedColor, light(9), dark(9)},
        {"dimensionTextColor", &SkinManager::dimensionTextColor, light(10), dark(10)},
        {"dimensionTextSelectedColor", &SkinManager::dimensionTextSelectedColor, light(11), dark(11)},
        {"dimensionEditIcon", &SkinManager::dimensionEditIcon, std::string("Alder/editDimension.png"),
         std::string("Alder/editDimensionDark.png")},
        {"distanceLineColor", &SkinManager::distanceLineColor, light(13), dark(13)},
        {"distanceFrameColor", &SkinManager::distanceFrameColor, light(14), dark(14)},
        {"distanceTextColor", &SkinManager::distanceTextColor, light(15), dark(15)},
        {"wallStrokeColor", &SkinManager::wallStrokeColor, light(16), dark(16)},
        {"wallBelowStrokeColor", &SkinManager::wallBelowStrokeColor, light(17), dark(17)},
        // pt(4) and pt(10) at 0.4545...: 1.82 and 4.55 rounded up.
        {"wallStrokeWidth", &SkinManager::wallStrokeWidth, 2.0f, 5.0f},
        {"wallStrokeSelectedWidth", &SkinManager::wallStrokeSelectedWidth, 2.5f, 3.5f},
        {"wallFillWithHatching", &SkinManager::wallFillWithHatching, false, true},
        {"wallFillColor", &SkinManager::wallFillColor, light(21), dark(21)},
        {"wallBelowFillColor", &SkinManager::wallBelowFillColor, light(22), dark(22)},
        {"wallFillInvalidColor", &SkinManager::wallFillInvalidColor, light(23), dark(23)},
        {"roomNameColor", &SkinManager::roomNameColor, light(24), dark(24)},
        {"roomFillColor", &SkinManager::roomFillColor, light(25), dark(25)},
        {"roomBelowFillColor", &SkinManager::roomBelowFillColor, light(26), dark(26)},
        {"roomFillInvalidColor", &SkinManager::roomFillInvalidColor, light(27), dark(27)},
        {"objectTopViewColor", &SkinManager::objectTopViewColor, light(28), dark(28)},
        {"objectTopViewLineWidth", &SkinManager::objectTopViewLineWidth, 0.1f, 0.2f},
        {"objectBayTopViewColor", &SkinManager::objectBayTopViewColor, light(30), dark(30)},
        {"objectBayTopViewLineWidth", &SkinManager::objectBayTopViewLineWidth, 1.0f, 2.0f},
        {"snapLineColor", &SkinManager::snapLineColor, light(32), dark(32)},
        {"groundMaterial", &SkinManager::groundMaterial, std::string("grass"), std::string("concrete")},
        {"guiFont", &SkinManager::guiFont, std::string("Segoe UI"), std::string("Segoe UI")},
        // Stored as the skin file the name resolves to on this desktop.
        {"view2DBackgroundImage", &SkinManager::view2DBackgroundImage, std::string("/GUI/AlderThemeMilli/paper.png"),
         std::string("/GUI/AlderThemeDark/Desktop/night.png")},
        {"view2DBackgroundRepeatImage", &SkinManager::view2DBackgroundRepeatImage, true, false},
        {"view2DBackgroundColor", &SkinManager::view2DBackgroundColor, light(37), dark(37)},
        {"gridDivision_0", &SkinManager::gridDivision_0, Colour(100, 1, 0.5f, 1), Colour(100, 2, 0.5f, 1)},
        {"gridDivision_1", &SkinManager::gridDivision_1, Colour(10, 1, 0.25f, 1), Colour(10, 2, 0.25f, 1)},
        {"gridDivision_2", &SkinManager::gridDivision_2, Colour(1, 1, 0.125f, 1), Colour(1, 2, 0.125f, 1)},
        {"gridDivision_3", &SkinManager::gridDivision_3, Colour(0.5f, 1, 0.0625f, 1), Colour(0.5f, 2, 0.0625f, 1)},
        {"thumbnailRatio", &SkinManager::thumbnailRatio, static_cast<float>(4.0 / 3.0),
         static_cast<float>(16.0 / 9.0)},
        // pt(100) and pt(50): 45.45 and 22.7 rounded up.
        {"guiBarHeight", &SkinManager::guiBarHeight, 46.0f, 23.0f},
        {"guiMenuIconMargin", &SkinManager::guiMenuIconMargin, 6.0f, 8.0f},
    };
    return sKeys;
}

// Copies the values in table order, so a later load cannot alter them and index i belongs to
// keys()[i].
std::vector<Value> snapshot(const SkinManager& manager)
{
    std::vector<Value> values;
    for (const Key& key : keys())
        values.push_back(valueOf(manager, key.member));
    return values;
}

// The expected list must come from snapshot(), or at least have an entry for each row, since both
// lists are indexed by the table's size.
void expectValues(const SkinManager& manager, const std::vector<Value>& expected)
{
    const std::vector<Value> values = snapshot(manager);
    for (size_t i = 0; i < keys().size(); ++i)
        EXPECT_EQ(textOf(values[i]), textOf(expected[i])) << keys()[i].name;
}

// Counts lines of level 6 exactly, over everything captured since the last clear. The texts are
// appended to the given vector, which is not emptied first.
int errorLines(std::vector<std::string>* texts = nullptr)
{
    int count = 0;
    for (const LogCapture::Line& line : LogCapture::lines())
    {
        if (line.level != 6)
            continue;
        ++count;
        if (texts)
            texts->push_back(line.text);
    }
    return count;
}

// Needs the whole text to match, including the trailing newline that the callers write out.
bool logged(int level, const std::string& text)
{
    for (const LogCapture::Line& line : LogCapture::lines())
        if (line.level == level && line.text == text)
            return true;
    return false;
}

// The measured time after this prefix varies from run to run, so timeLogged() tests the start of
// the line alone.
const char* const kTimeLinePrefix = "************************* LOAD skins.js TIME : ";

bool timeLogged()
{
    // rfind() with position 0 can match at the start of the text and nowhere else, which makes it
    // a starts-with test.
    for (const LogCapture::Line& line : LogCapture::lines())
        if (line.level == 2 && line.text.rfind(kTimeLinePrefix, 0) == 0)
            return true;
    return false;
}

class SkinManagerLoading : public skintest::SkinEnvironment
{
};

// Reads every property once per evaluation, counting the evaluations.
class CountingDependent
{
public:
    explicit CountingDependent(const SkinManager& manager) : manager(manager) {}
    // Fetching the value triggers bind() if the property needs evaluating; the returned count then
    // tells whether that happened since the last read.
    int read()
    {
        value.get();
        return evaluations;
    }

private:
    int bind()
    {
        // Taking a snapshot inside the evaluation reads all the properties of the table, so the
        // computed value depends on each of them and a change to one is enough to mark it.
        ++evaluations;
        snapshot(manager);
        return evaluations;
    }
    void changed() {}

    const SkinManager& manager;
    int evaluations = 0;
    // Declared after bind() and changed() because their addresses are template arguments, which
    // must be known at this point in the class.
    utilities::ComputedProperty<int, CountingDependent, &CountingDependent::bind, &CountingDependent::changed> value{
        this};
};

TEST_F(SkinManagerLoading, FixtureSetsEveryKeyAndLogsItsProgress)
{
    // Building the manager is enough to load the skin; the values and log lines checked below
    // appear without a call to loadSkin().
    manager = std::make_unique<SkinManager>();
    EXPECT_EQ(SkinManager::instance(), manager.get());
    EXPECT_EQ(errorLines(), 0);
    for (const Key& key : keys())
        EXPECT_EQ(textOf(valueOf(*manager, key.member)), textOf(key.first)) << key.name;
    EXPECT_EQ(platform.platformName(), "Windows");
    EXPECT_TRUE(logged(2, "************************* START LOAD skins.js TIME ************************\n"));
    EXPECT_TRUE(timeLogged());
    EXPECT_TRUE(logged(2, "> loading AlderThemeMilli\n"));

    manager.reset();
    EXPECT_EQ(SkinManager::instance(), nullptr);
}

TEST_F(SkinManagerLoading, ReloadOfTheSameSkinMarksNoDependentAndASkinChangeReloads)
{
    manager = std::make_unique<SkinManager>();
    CountingDependent dependent(*manager);
    EXPECT_EQ(dependent.read(), 1);
    // The reload sets the same values again, so the dependent must stay unmarked and the count
    // stay at 1.
    manager->loadSkin();
    EXPECT_EQ(dependent.read(), 1);

    settings->setSkin("AlderThemeDark");
    // Nearly all keys change here, yet the count rises by just one: the changes mark the
    // dependent, and the next read evaluates it once.
    EXPECT_EQ(dependent.read(), 2);
    for (const Key& key : keys())
        EXPECT_EQ(textOf(valueOf(*manager, key.member)), textOf(key.second)) << key.name;
    EXPECT_TRUE(logged(2, "> loading AlderThemeDark\n"));
    EXPECT_EQ(errorLines(), 0);
}

TEST_F(SkinManagerLoading, AFailingLoadLogsOneErrorAndChangesNoKey)
{
    struct Case
    {
        const char* name;
        const char* extra;
        const char* error;  // the ERROR line starts with it (empty: contains `contains` only)
        const char* contains;
    };
    // Changes containing "() {" replace the fixture's line for that function; the last two lack it
    // and are appended to the script. An empty expectation matches any text, so for the syntax
    // error only the single error line is checked, not its wording.
    const Case cases[] = {
        {"string for a number", "function wallStrokeWidth() { return \"2\"; }\n", "Error: wallStrokeWidth ",
         "is not a number"},
        {"number for a bool", "function wallFillWithHatching() { return 1; }\n",
         "Error: wallFillWithHatching Error: is not a bool", ""},
        {"NaN", "function guiBarHeight() { return NaN; }\n", "Error: guiBarHeight ", "is not a number"},
        {"Infinity", "function guiMenuIconMargin() { return Infinity; }\n", "Error: guiMenuIconMargin ",
         "is not a number"},
        {"three-part colour", "function snapLineColor() { return [1, 0.5, 0]; }\n", "Error: snapLineColor ",
         "is not a number"},
        {"number for a colour", "function view2DBackgroundColor() { return 5; }\n",
         "Error: view2DBackgroundColor ", ""},
        {"syntax error", "function broken( {\n", "", ""},
        {"runaway recursion", "function deeper(n) { return deeper(n + 1); }\ndeeper(0);\n", "",
         "too much recursion"},
    };
    manager = std::make_unique<SkinManager>();
    // These are the default skin's values, while useVariant() gives the other keys their second
    // value. A load that stored some keys before failing on another would therefore differ from
    // this snapshot.
    const std::vector<Value> before = snapshot(*manager);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        useVariant(c.extra);
        // Drops the lines of the previous loads; otherwise the count below would grow with each
        // case.
        LogCapture::lines().clear();
        manager->loadSkin();
        std::vector<std::string> errors;
        // Asserted rather than expected because errors[0] is read next; a failure here ends the
        // whole test, not just this case.
        ASSERT_EQ(errorLines(&errors), 1);
        EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.contains), std::string::npos) << errors[0];
        EXPECT_TRUE(timeLogged());
        expectValues(*manager, before);
    }

    // The unmodified variant loads: the cases above failed only on their change.
    useVariant("");
    manager->loadSkin();
    // 5 is the second value, pt(10) rounded up, so the manager still takes a good script after a
    // row of failed ones.
    EXPECT_EQ(textOf(manager->wallStrokeWidth.get()), textOf(5.0f));
}

TEST_F(SkinManagerLoading, AMissingScriptIsLoggedAndChangesNothing)
{
    manager = std::make_unique<SkinManager>();
    const std::vector<Value> before = snapshot(*manager);
    // Nothing is written to this folder, so the script cannot be found there. Moving the root does
    // not reload anything by itself; loadSkin() does.
    platform.setResourceRoot(folder / "empty");
    LogCapture::lines().clear();
    manager->loadSkin();
    std::vector<std::string> errors;
    ASSERT_EQ(errorLines(&errors), 1);
    EXPECT_EQ(errors[0].rfind("Can't load skins.js", 0), 0u);
    EXPECT_TRUE(timeLogged());
    expectValues(*manager, before);
}

TEST_F(SkinManagerLoading, PointsToPixelsFollowsTheScreen)
{
    struct Case
    {
        const char* name;
        double dpi;
        int32_t shortSide;
        platform::PlatformSpecifications::DeviceType type;
        double expected;
        bool warns;
    };
    // Kept in float on purpose: EXPECT_DOUBLE_EQ tolerates just 4 units in the last place of a
    // double, and the same quotients computed in double would miss by far more.
    const float smallDesktop = 500.0f / 96.0f;
    const float phoneInches = 1000.0f / 400.0f;
    // Desktops under 6 inches shrink in proportion: 500 / 96 = 5.21 inches gives 0.4545 * 0.868 =
    // 0.395. Phones under 3 inches lose half of the shortfall: 2.5 / 3 = 0.833 gives 1.534 * 0.917
    // = 1.406, while 1400 / 400 = 3.5 inches keeps the full 1.534. A zero dpi or short side gives
    // the 96 dpi desktop factor and a warning, even on a tablet.
    const Case cases[] = {
        {"desktop", 96.0, 1080, platform::PlatformSpecifications::DeviceTypeDesktop, kDesktopFactor, false},
        {"small desktop", 96.0, 500, platform::PlatformSpecifications::DeviceTypeDesktop,
         kDesktopFactor * (smallDesktop / 6.0f), false},
        {"2.5-inch phone", 400.0, 1000, platform::PlatformSpecifications::DeviceTypePhone,
         400.0 * 1.25 / 326.0 * (1.0f - (1.0f - phoneInches / 3.0f) * 0.5f), false},
        {"large phone", 400.0, 1400, platform::PlatformSpecifications::DeviceTypePhone, 400.0 * 1.25 / 326.0,
         false},
        {"dpi 0", 0.0, 1080, platform::PlatformSpecifications::DeviceTypeDesktop, kDesktopFactor, true},
        {"no short side", 96.0, 0, platform::PlatformSpecifications::DeviceTypeTablet, kDesktopFactor, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        platform.setScreenDpi(c.dpi);
        platform.shortSide = c.shortSide;
        platform.setDeviceType(c.type);
        LogCapture::lines().clear();
        manager = std::make_unique<SkinManager>();
        EXPECT_DOUBLE_EQ(manager->pointsToPixels, c.expected);
        bool warned = false;
        // Any line of level 4 counts as the warning; its text is not checked.
        for (const LogCapture::Line& line : LogCapture::lines())
            warned = warned || line.level == 4;
        EXPECT_EQ(warned, c.warns);
        // Without this, the assignment in the next round would build the new manager while the old
        // one still exists.
        manager.reset();
    }
}

TEST_F(SkinManagerLoading, SimulatedDevicesForceTheFactorAndNotSimulatedRestoresIt)
{
    manager = std::make_unique<SkinManager>();
    const struct
    {
        platform::SimulatedDeviceType type;
        float factor;
    } devices[] = {
        {platform::SimultatedTypeiPhoneSE, 0.41359919f},      {platform::SimultatedTypeiPhone8, 0.44171801f},
        {platform::SimultatedTypeiPhone8Plus, 0.46165600f},   {platform::SimultatedTypeiPhoneX, 0.44171801f},
        {platform::SimultatedTypeiPadLandscape, 0.48484799f}, {platform::SimultatedTypeiPadPortrait, 0.48484799f},
    };
    for (const auto& device : devices)
    {
        manager->setSimulatedDevice(device.type);
        // Compared exactly, so the float is widened to double: the decimal written as a double
        // literal would be a slightly different number. Some neighbouring rows share a factor, so
        // moving between those shows no change.
        EXPECT_EQ(manager->pointsToPixels, static_cast<double>(device.factor)) << device.type;
    }
    // Leaves a simulated factor in force, so the next call has to bring back the one computed from
    // the screen, 0.4545 here.
    manager->setSimulatedDevice(platform::SimultatedTypeiPhoneSE);
    manager->setSimulatedDevice(platform::SimultatedDeviceTypeNotSimulated);
    EXPECT_DOUBLE_EQ(manager->pointsToPixels, kDesktopFactor);
}
} // namespace
