// The print preview's settings on the application's exporter: scale and
// material, the printed size, wall thickening, room exclusion and the
// modification state that decides whether the shown price still holds.

#include "LogCapture.h"
#include "PrintWrapperFixture.h"

#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/CommandGroupController.h"
#include "Core/Settings/Settings.h"
#include "Utilities/UndoStack.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace
{
using printwrappertest::AllSignals;
using Strings = std::vector<std::string>;

// The print wrapper with its price requests recorded instead of sent: the
// wrapper asks through the exporter's interface, which this overrides.
class PriceAskingWrapper : public qml::PrintableObjExporterWrapper
{
public:
    void askPrice(bool exportPrint, bool continueToRecap) override { asked.emplace_back(exportPrint, continueToRecap); }
    std::vector<std::pair<bool, bool>> asked;
};
} // namespace

class PrintPreviewSettings : public printtest::PriceOrderFixture
{
protected:
    using Exporter = engine3D::PrintableObjExporter;
    using Peer = qml::PrintableObjExporterWrapperTestPeer;
    using ExporterPeer = engine3D::PrintableObjExporterTestPeer;

    ~PrintPreviewSettings() override
    {
        if (core::Settings* settings = application().settings())
            settings->setInMeters(true);
    }

    const Strings& analytics() { return environment().platform.analytics; }
    bool recorded(const std::string& event)
    {
        return std::find(analytics().begin(), analytics().end(), event) != analytics().end();
    }
    // Distinct texts in every cell of the price tables: "<table> <s><m><d>".
    void fillPriceTables()
    {
        for (int scale = 0; scale < 2; ++scale)
            for (int material = 0; material < 2; ++material)
            {
                const std::string cell = std::to_string(scale) + std::to_string(material);
                for (int delivery = 0; delivery < 2; ++delivery)
                {
                    Peer::total(print, scale, material, delivery) = text("total " + cell + std::to_string(delivery));
                    Peer::delivery(print, scale, material, delivery) =
                        text("delivery " + cell + std::to_string(delivery));
                }
                Peer::promo(print, scale, material) = text("promo " + cell);
                Peer::vat(print, scale, material) = text("vat " + cell);
                Peer::unitPrice(print, scale, material) = text("unit " + cell);
            }
    }
    static QString text(const std::string& value) { return QString::fromStdString(value); }
    // The thicknesses of the storey's walls, in ascending order.
    std::vector<float> thicknesses()
    {
        std::vector<float> values;
        for (const arch::Wall* wall : engine.storey().walls())
            values.push_back(wall->getThickness());
        std::sort(values.begin(), values.end());
        return values;
    }
    // A straight wall of the thickness, 4 m long, from (0, y), with its
    // entity made by the next frame.
    void wall(float y, float thickness)
    {
        application().beginCommandGroup("PrintPreviewSettings::wall", false);
        builder.draw({{{0.0f, y}, {4.0f, y}}, false, 2.5f, thickness, 0.0f});
        application().endCommandGroup();
        engine.frame();
    }
    int undoSteps() { return application().commandGroupController().undoStack().index() + 1; }

    PriceAskingWrapper print;
};

// Depth, then width, then height: the extents are centimetres at the small
// scale, doubled at the large one; the height is the exporter's printed one.
TEST_F(PrintPreviewSettings, SizeTextFollowsTheScaleAndTheUnit)
{
    rectangle(0.0f, 0.0f, 4.0f, 4.0f);
    Exporter& exporter = enterPrintable();
    struct Row
    {
        bool metres;
        int scale;
        const char* expected;
    };
    const std::vector<Row> rows = {
        {true, 0, "50.00cm x 100.00cm x 2.70cm"},
        {true, 1, "100.00cm x 200.00cm x 5.20cm"},
        {false, 0, "19.69\" x 39.37\" x 1.06\""},
        {false, 1, "39.37\" x 78.74\" x 2.05\""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.expected);
        application().settings()->setInMeters(row.metres);
        exporter.setPrintScale(row.scale);
        ExporterPeer::allRoomSetsSize(exporter) = math::Vector2<float>(100.0f, 50.0f);
        AllSignals spies(print);
        print.updateSizeText();
        // The numbers are written in the system's locale.
        QString expected = QString::fromUtf8(row.expected);
        expected.replace(QLatin1Char('.'), QLocale::system().decimalPoint());
        EXPECT_EQ(print.dimensionsString(), expected);
        EXPECT_EQ(spies.emitted(), Strings{"dimensionsStringChanged:1"});
        EXPECT_EQ(spies["dimensionsStringChanged"].at(0).at(0).toString(), expected);
    }
}

// Each thin wall becomes 9 cm in an undo step of its own; thicker ones and
// those of exactly 9 cm are left.
TEST_F(PrintPreviewSettings, ThickenWallsMendsTheThinOnesOneUndoStepEach)
{
    wall(0.0f, 0.05f);
    rectangle(0.0f, 1.0f, 4.0f, 4.0f);
    wall(6.0f, 0.09f);
    wall(7.0f, 0.20f);
    print.setWallsTooThinSilently(true);
    const int before = undoSteps();

    AllSignals spies(print);
    {
        testing_support::LogCapture log(testing_support::LogCapture::ePassOn);
        print.thickenWalls();
        // The undo group is named after the print wrapper.
        EXPECT_EQ(log.count(eLogLevelDebug, "begin command group PrintableObjExporterWrapper::thickenWalls"), 1);
    }
    std::vector<float> after = thicknesses();
    ASSERT_GE(after.size(), 3u);
    EXPECT_NEAR(after[0], 0.09f, 1e-5f);
    EXPECT_NEAR(after[1], 0.09f, 1e-5f);
    EXPECT_NEAR(after[2], 0.20f, 1e-5f);
    EXPECT_EQ(undoSteps(), before + 1);
    EXPECT_FALSE(print.wallsTooThin());
    EXPECT_EQ(spies.emitted(), Strings{"wallsTooThinChanged:1"});
    EXPECT_FALSE(spies["wallsTooThinChanged"].at(0).at(0).toBool());
    EXPECT_TRUE(recorded("Print3D_Thicken_Walls_Accepted"));

    application().undo();
    EXPECT_NEAR(thicknesses()[0], 0.05f, 1e-5f);

    // Two thin walls: two steps, the first undo leaves one of them mended.
    wall(8.0f, 0.07f);
    const int withTwo = undoSteps();
    print.thickenWalls();
    EXPECT_EQ(undoSteps(), withTwo + 2);
    EXPECT_NEAR(thicknesses()[0], 0.09f, 1e-5f);
    application().undo();
    after = thicknesses();
    EXPECT_LT(after[0], 0.08f);
    EXPECT_NEAR(after[1], 0.09f, 1e-5f);
}

TEST_F(PrintPreviewSettings, MaterialToggleIsLoggedEvenWithoutExporter)
{
    AllSignals spies(print);
    print.toggleMaterial();
    print.toggleScale();
    EXPECT_TRUE(recorded("Print3D Material Toggled"));
    EXPECT_EQ(spies.emitted(), Strings());
    EXPECT_TRUE(print.isScaleSmall());
    EXPECT_TRUE(print.isMaterialColor());
    EXPECT_TRUE(print.wasModifiedRecently());
    EXPECT_TRUE(print.asked.empty());
}

// A scale at which no room set can be printed is refused: the former scale
// stays, without the whole-house selection, and nothing is priced.
TEST_F(PrintPreviewSettings, AScaleWithoutPrintableRoomSetIsRefused)
{
    // 25 m long: printable at 1/100 only.
    rectangle(0.0f, 0.0f, 25.0f, 5.0f);
    Exporter& exporter = enterPrintable();
    ASSERT_TRUE(exporter.allRoomSets());
    AllSignals spies(print);
    print.toggleScale();
    EXPECT_EQ(exporter.getPrintScale(), 0);
    EXPECT_FALSE(exporter.allRoomSets());
    EXPECT_TRUE(print.unprintableProjectAtScale());
    EXPECT_EQ(spies.emitted(), Strings{"unprintableProjectAtScaleChanged:1"});
    EXPECT_TRUE(print.asked.empty());
}

// After a switch the preview shows the new choice's cached prices; a price is
// asked, without a new export, only when the new choice has no total and the
// model was not cut.
TEST_F(PrintPreviewSettings, SwitchesShowTheNewChoiceAndAskAMissingPrice)
{
    rectangle(0.0f, 0.0f, 4.0f, 4.0f);
    rectangle(10.0f, 0.0f, 4.0f, 4.0f);
    Exporter& exporter = enterPrintable();
    struct Row
    {
        const char* name;
        bool material;
        int scale;
        int materialAfter;
        bool cached;
        bool cut;
        size_t asks;
    };
    const std::vector<Row> rows = {
        {"scale, nothing cached", false, 1, 0, false, false, 1},
        {"material, nothing cached", true, 1, 1, false, false, 1},
        {"scale, the model cut", false, 0, 1, false, true, 0},
        {"material, a total cached", true, 0, 0, true, false, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Another room set chosen before: the switch selects them all.
        exporter.setCurrentRoomSet(exporter.getRoomSetIndicesAtScale().back());
        ExporterPeer::setModelCut(exporter, row.scale, row.cut);
        fillPriceTables();
        if (!row.cached)
            for (int delivery = 0; delivery < 2; ++delivery)
                Peer::total(print, row.scale, row.materialAfter, delivery).clear();
        print.asked.clear();
        AllSignals spies(print);
        if (row.material)
            print.toggleMaterial();
        else
            print.toggleScale();

        EXPECT_EQ(exporter.getPrintScale(), row.scale);
        EXPECT_EQ(exporter.getPrintMaterial(), row.materialAfter);
        EXPECT_TRUE(exporter.allRoomSets());
        EXPECT_EQ(print.isScaleSmall(), row.scale == 0);
        EXPECT_EQ(spies["isScaleSmallChanged"].at(0).at(0).toBool(), row.scale == 0);
        EXPECT_EQ(spies["isMaterialColorChanged"].at(0).at(0).toBool(), row.materialAfter == 0);
        const std::string cell = std::to_string(row.scale) + std::to_string(row.materialAfter);
        const std::vector<std::pair<const char*, std::string>> prices = {
            {"priceChanged", row.cached ? "total " + cell + "0" : ""},
            {"totalPromoCodeChanged", "promo " + cell},
            {"vatChanged", "vat " + cell},
            {"unitPriceChanged", "unit " + cell},
            {"deliveryPriceChanged", "delivery " + cell + "0"},
            {"deliveryPriceStandardChanged", "delivery " + cell + "0"},
            {"deliveryPriceExpressChanged", "delivery " + cell + "1"},
        };
        for (const auto& [signal, value] : prices)
        {
            ASSERT_EQ(spies[signal].count(), 1) << signal;
            EXPECT_EQ(spies[signal].at(0).at(0).toString().toStdString(), value) << signal;
        }
        // Told before and after the cut flag is taken.
        ASSERT_EQ(spies["modelWasCutChanged"].count(), 2);
        EXPECT_EQ(spies["modelWasCutChanged"].at(1).at(0).toBool(), row.cut);
        EXPECT_EQ(print.modelWasCut(), row.cut);
        EXPECT_EQ(spies["dimensionsStringChanged"].count(), 1);
        EXPECT_EQ(print.asked, (std::vector<std::pair<bool, bool>>(row.asks, {false, false})));
    }
    EXPECT_EQ(std::count(analytics().begin(), analytics().end(), "Print3D Material Toggled"), 2);
}

// A refused exclusion leaves the room list alone; an accepted one refills it
// and tells the modification state.
TEST_F(PrintPreviewSettings, RoomExclusionRefusedOrAccepted)
{
    rectangle(0.0f, 0.0f, 4.0f, 4.0f);
    rectangle(10.0f, 0.0f, 4.0f, 4.0f);
    Exporter& exporter = enterPrintable();
    print.retrieveRooms();
    ASSERT_EQ(print.roomModel()->rowCount(), 2);
    QSignalSpy inserted(print.roomModel(), &QAbstractItemModel::rowsInserted);
    struct Row
    {
        const char* name;
        void (qml::PrintableObjExporterWrapper::*operation)(int);
        int row;
        bool refused;
    };
    const std::vector<Row> rows = {
        {"exclude the first room", &qml::PrintableObjExporterWrapper::excludeRoom, 0, false},
        {"exclude the last included room", &qml::PrintableObjExporterWrapper::excludeRoom, 1, true},
        {"exclude the last included set", &qml::PrintableObjExporterWrapper::excludeRoomSet, 1, true},
        {"include the first set again", &qml::PrintableObjExporterWrapper::includeRoomSet, 0, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        inserted.clear();
        AllSignals spies(print);
        (print.*row.operation)(row.row);
        if (row.refused)
        {
            EXPECT_EQ(spies.emitted(), Strings{"oneRoomRequiredChanged:1"});
            EXPECT_TRUE(print.oneRoomRequired());
            EXPECT_EQ(inserted.count(), 0);
        }
        else
        {
            EXPECT_EQ(spies.emitted(), Strings{"wasModifiedRecentlyChanged:1"});
            EXPECT_EQ(inserted.count(), 1);
        }
        print.setOneRoomRequired(false);
    }
    EXPECT_FALSE(exporter.isRoomExcluded(0));
    EXPECT_FALSE(exporter.isRoomExcluded(1));
    EXPECT_TRUE(recorded("Print3D Room Set Reincluded"));
}

// The names of the rooms too large for the scale, in ascending order; an
// empty list keeps what was shown.
TEST_F(PrintPreviewSettings, UnprintableRoomNamesAreJoinedInOrder)
{
    rectangle(0.0f, 0.0f, 4.0f, 4.0f);
    Exporter& exporter = enterPrintable();
    struct Row
    {
        int scale;
        std::vector<QString> names;
        const char* shown;
        int emissions;
    };
    const std::vector<Row> rows = {
        {0, {"Kitchen", "Attic", "Bathroom"}, "Attic, Bathroom, Kitchen", 1},
        {1, {}, "Attic, Bathroom, Kitchen", 0},
        {1, {"Garage"}, "Garage", 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.shown);
        exporter.setPrintScale(row.scale);
        ExporterPeer::unprintableRoomNames(exporter, row.scale) = row.names;
        AllSignals spies(print);
        print.updateUnprintableRooms();
        EXPECT_EQ(print.unprintableRooms().toStdString(), row.shown);
        EXPECT_EQ(spies["unprintableRoomsChanged"].count(), row.emissions);
    }
}

// Whether the shown price no longer holds.
TEST_F(PrintPreviewSettings, ModificationStateTable)
{
    EXPECT_TRUE(print.wasModifiedRecently()) << "without exporter";
    rectangle(0.0f, 0.0f, 4.0f, 4.0f);
    rectangle(10.0f, 0.0f, 4.0f, 4.0f);
    Exporter& exporter = enterPrintable();
    FabZatWrapper& client = *exporter.fabZatWrapper();
    struct Row
    {
        const char* name;
        bool total;
        bool excluded;
        int pricedCountryOffset;
        bool modified;
    };
    const std::vector<Row> rows = {
        {"no total shown", false, false, 0, true},
        {"priced as shown", true, false, 0, false},
        {"a room excluded in a printable set", true, true, 0, true},
        {"another country than the priced one", true, false, 1, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Peer::total(print, 0, 0, 0) = row.total ? QStringLiteral("42.00") : QString();
        if (row.excluded)
        {
            ASSERT_TRUE(exporter.excludeRoom(0));
        }
        FabZatWrapperTestPeer::setPricedCountry(client, client.getSelectedCountryIndex() + row.pricedCountryOffset);
        EXPECT_EQ(print.wasModifiedRecently(), row.modified);
        if (row.excluded)
            exporter.includeRoom(0);
    }
}

// What the exporter's preview hands the wrapper: the printed size and the
// first price, or the whole project found unprintable.
TEST_F(PrintPreviewSettings, ThePreviewFeedsTheWrapper)
{
    struct Row
    {
        const char* name;
        float side;
        bool unprintable;
    };
    for (const Row& row : {Row{"a printable room", 4.0f, false}, Row{"a room too large at both scales", 60.0f, true}})
    {
        SCOPED_TRACE(row.name);
        rectangle(0.0f, 0.0f, row.side, row.side);
        print.asked.clear();
        AllSignals spies(print);
        enterPreview();
        EXPECT_EQ(print.unprintableProject(), row.unprintable);
        EXPECT_EQ(spies["unprintableProjectChanged"].count(), row.unprintable ? 1 : 0);
        EXPECT_EQ(print.dimensionsString().isEmpty(), row.unprintable);
        EXPECT_EQ(spies["dimensionsStringChanged"].count(), row.unprintable ? 0 : 1);
        EXPECT_EQ(print.asked, (std::vector<std::pair<bool, bool>>(row.unprintable ? 0 : 1, {true, false})));
        if (!row.unprintable)
        {
            // The next plan replaces this one.
            application().undo();
            application().switchTo2D(false);
        }
    }
}
