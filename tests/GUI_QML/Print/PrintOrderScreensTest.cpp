// The 3D-print order screens of the program's own user interface, in this
// process, with the print order on the scripted fake (content server and
// order service in one): each step's screen loads without a QML warning,
// its driven controls are where the layout table says, the views of the
// four print models show what the fake and the project give them, a
// room's check box leaves it out and takes it back, and the paid order's
// popup leads back to the plan. A
// suite of its own (the payment page starts the web engine, once per
// process).
#include "Core/Settings/ServiceSettings.h"
#include "FixtureProject.h"
#include "GUI_QML/Shell/CbxDeclarativeView.h"
#include "GUI_QML/Print/PrintableObjExporterWrapper.h"
#include "Platform/PlatformSpecifications.h"
#include "PlatformTestSupport.h"
#include "Projects/ProjectsStartFixture.h"
#include "ScriptedService.h"
#include "TestData.h"
#include "UiLayout.h"
#include "Application/WrapperFixture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace print_order_screens_test
{
namespace ui = testsupport::uilayout;

// Every visible item of that name, in the item tree's order.
void shownItems(QQuickItem* root, const char* objectName, std::vector<QQuickItem*>& items)
{
    if (!root->isVisible())
        return;
    if (root->objectName() == QLatin1String(objectName))
        items.push_back(root);
    for (QQuickItem* child : root->childItems())
        shownItems(child, objectName, items);
}

std::vector<QQuickItem*> shownItems(QQuickItem* root, const char* objectName)
{
    std::vector<QQuickItem*> items;
    shownItems(root, objectName, items);
    return items;
}

// Their "text".
std::vector<std::string> shownTexts(QQuickItem* root, const char* objectName)
{
    std::vector<std::string> texts;
    for (QQuickItem* item : shownItems(root, objectName))
        texts.push_back(item->property("text").toString().toStdString());
    return texts;
}

// A check box toggled as a click toggles it.
bool toggle(QQuickItem* check)
{
    return QMetaObject::invokeMethod(check, "toggle") && QMetaObject::invokeMethod(check, "toggled");
}

// The rows of the layout table for the state that are not a visible item
// centred where the table says, by name.
std::vector<std::string> misplacedRows(QQuickItem* root, ui::EUiState state)
{
    std::vector<std::string> misplaced;
    for (const ui::Control& control : ui::kControls)
    {
        if (control.state != state)
            continue;
        QQuickItem* item = testsupport::visibleItem(root, control.objectName);
        const QPointF centre =
            item ? item->mapToScene(QPointF(item->width() / 2.0, item->height() / 2.0)) : QPointF(-100, -100);
        if (std::abs(centre.x() - control.x) > 2.0 || std::abs(centre.y() - control.y) > 2.0)
            misplaced.push_back(std::string(control.objectName) + " at " + std::to_string(int(centre.x())) + "," +
                                std::to_string(int(centre.y())));
    }
    return misplaced;
}

bool click(QQuickItem* root, const char* objectName)
{
    QQuickItem* button = testsupport::visibleItem(root, objectName);
    return button && button->isEnabled() && QMetaObject::invokeMethod(button, "clicked");
}

// The fixture room with a sofa, and a second room far from it: two room
// sets. The sofa's printable model is not on the fake's list, so the print
// leaves it out.
bool writeTwoRoomSets()
{
    return !testsupport::writeFixtureProject(projects_start_test::home(), "Fixture house", {{"sofa_01", 2.5f, 2.0f}},
                                             {{20.0f, 0.0f, 24.0f, 4.0f}})
                .empty();
}
} // namespace print_order_screens_test

TEST(PrintOrderScreens, EachStepLoadsWithoutWarningAndItsViewsShowTheFakesRows)
{
    using namespace print_order_screens_test;
    using testsupport::programLog;
    using testsupport::runEventsUntil;
    HD_REQUIRE_GL_CONTEXT(std::getenv("DISPLAY") != nullptr);
    projects_start_test::StartedProgram program(&writeTwoRoomSets);
    ASSERT_TRUE(program.ready) << programLog();
    QQuickItem* root = program.wrapper.view()->rootObject();
    ASSERT_TRUE(runEventsUntil([&] {
        return program.manager().getCurrentProject() && program.wrapper.editionMode() == 0 &&
               testsupport::visibleItem(root, ui::kPrint3D.objectName);
    }, testsupport::kAnswerBound)) << programLog();

    // Served by the program's own event loop; named before the print mode
    // first reads the deployment file.
    testsupport::ScriptedService service;
    testsupport::orderservice::scriptWholeOrder(service, platform::PlatformSpecifications::instance()->versionName(),
                                                42.0);
    testsupport::TemporaryFolder folder;
    testsupport::writeText(folder / "services.conf", testsupport::orderservice::wholeOrderServices(service.base()));
    testsupport::ScopedEnvironment servicesFile(core::ServiceSettings::kPathVariable, folder / "services.conf");
    qml::PrintableObjExporterWrapper& print = *qml::PrintableObjExporterWrapper::getInstance();

    // The preview, once priced: every room set, the rooms of both, and the
    // sofa left out for want of a printable model.
    ASSERT_TRUE(click(root, ui::kPrint3D.objectName));
    ASSERT_TRUE(runEventsUntil([&] {
        return testsupport::visibleItem(root, "printPreviewSettings") && print.price().startsWith("42.00") &&
               shownTexts(root, "printExcludedObjectReason").size() == 1 && !print.priceRequestRunning();
    }, testsupport::kAnswerBound)) << programLog();
    EXPECT_EQ(program.wrapper.editionMode(), 2);
    EXPECT_EQ(shownTexts(root, "printRoomSetRow"),
              (std::vector<std::string>{"Whole house", "Room set 1", "Room set 2"}));
    const std::vector<std::string> rooms = shownTexts(root, "printRoomCheck");
    ASSERT_EQ(rooms.size(), 2u);
    for (const std::string& room : rooms)
        EXPECT_EQ(room.rfind("Unnamed Room", 0), 0u) << room;
    EXPECT_EQ(shownTexts(root, "printExcludedObjectReason"), std::vector<std::string>{"Cannot be printed"});
    EXPECT_EQ(shownTexts(root, "printPreviewPriceLabel"),
              std::vector<std::string>{"Price: " + print.price().toStdString()});
    EXPECT_EQ(misplacedRows(root, ui::eUiStatePrintPreview), std::vector<std::string>{});

    // The rooms' check boxes: the first room left out and taken back, the
    // other one printed throughout.
    const auto roomChecks = [&] { return shownItems(root, "printRoomCheck"); };
    const auto checked = [&](size_t row) { return roomChecks().at(row)->property("checked").toBool(); };
    ASSERT_EQ(roomChecks().size(), 2u);
    EXPECT_TRUE(roomChecks()[0]->isEnabled() && roomChecks()[1]->isEnabled());
    ASSERT_TRUE(toggle(roomChecks()[0]));
    ASSERT_TRUE(runEventsUntil([&] { return roomChecks().size() == 2 && !checked(0) && checked(1); },
                               testsupport::kAnswerBound));
    ASSERT_TRUE(toggle(roomChecks()[0]));
    ASSERT_TRUE(runEventsUntil([&] { return roomChecks().size() == 2 && checked(0) && checked(1); },
                               testsupport::kAnswerBound));
    EXPECT_EQ(testsupport::visibleItem(root, "printOneRoomRequiredLabel"), nullptr);

    // The account: the fake's one country chosen in the list.
    ASSERT_TRUE(click(root, ui::kPrintPreviewContinue.objectName));
    ASSERT_TRUE(runEventsUntil([&] { return testsupport::visibleItem(root, "printAccount") != nullptr; },
                               testsupport::kAnswerBound))
        << programLog();
    QQuickItem* countries = testsupport::visibleItem(root, ui::kPrintCountry.objectName);
    ASSERT_NE(countries, nullptr);
    EXPECT_EQ(countries->property("count").toInt(), 1);
    EXPECT_EQ(countries->property("currentText").toString().toStdString(), "France");
    EXPECT_EQ(misplacedRows(root, ui::eUiStatePrintAccount), std::vector<std::string>{});

    // The recap, once the address is taken.
    print.setEmail(QStringLiteral("ada@example.test"));
    print.setName(QStringLiteral("Ada Lovelace"));
    print.setAddressMain(QStringLiteral("12 Rue des Lilas"));
    print.setPostCode(QStringLiteral("75011"));
    print.setCity(QStringLiteral("Paris"));
    print.setPhone(QStringLiteral("0102030405"));
    ASSERT_TRUE(click(root, ui::kPrintAccountContinue.objectName));
    ASSERT_TRUE(runEventsUntil([&] {
        return testsupport::visibleItem(root, "printRecap") != nullptr && !print.priceRequestRunning();
    }, testsupport::kAnswerBound)) << programLog();
    EXPECT_EQ(shownTexts(root, ui::kPrintTotal.objectName), std::vector<std::string>{print.price().toStdString()});
    EXPECT_EQ(misplacedRows(root, ui::eUiStatePrintRecap), std::vector<std::string>{});

    // A popup of the order over the recap, and its answer.
    print.setGenericPopupTitle(QStringLiteral("Error"));
    print.setGenericPopupText(QStringLiteral("Something went wrong."));
    print.setGenericPopupVisible(true);
    ASSERT_TRUE(runEventsUntil([&] { return testsupport::visibleItem(root, "printErrorPopup") != nullptr; },
                               testsupport::kAnswerBound));
    EXPECT_EQ(shownTexts(root, "printPopupText"), std::vector<std::string>{"Something went wrong."});
    EXPECT_EQ(misplacedRows(root, ui::eUiStatePrintPopup), std::vector<std::string>{});
    ASSERT_TRUE(click(root, ui::kPrintPopupOk.objectName));
    EXPECT_FALSE(print.genericPopupVisible());

    // The payment: the fake's checkout page in the embedded view.
    ASSERT_TRUE(click(root, ui::kPrintOrder.objectName));
    ASSERT_TRUE(runEventsUntil([&] {
        return testsupport::occurrences(programLog(), "Print checkout page loaded: " + service.base() +
                                                          "checkout/31") == 1;
    }, testsupport::kAnswerBound)) << programLog();
    EXPECT_NE(testsupport::visibleItem(root, "printCheckoutView"), nullptr);
    EXPECT_EQ(print.previewStep(), 3);

    // The page's return with the payment authorised: the paid order's
    // popup, whose answer leads back to the plan in 2D and lets the screen
    // go.
    print.galleryWebViewCustomSchemeEvent(QUrl(QStringLiteral("fabzat://paymentdone?authResult=AUTHORISED")));
    ASSERT_TRUE(runEventsUntil([&] { return testsupport::visibleItem(root, "printCompletedPopup") != nullptr; },
                               testsupport::kAnswerBound))
        << programLog();
    EXPECT_EQ(print.previewStep(), 4);
    EXPECT_EQ(shownTexts(root, "printPopupTitle"), std::vector<std::string>{"Order completed"});
    QPointer<QQuickItem> screen(testsupport::visibleItem(root, "printOrderScreen"));
    ASSERT_TRUE(click(root, ui::kPrintPopupOk.objectName));
    ASSERT_TRUE(runEventsUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return screen.isNull() && program.wrapper.editionMode() == 0;
    }, testsupport::kAnswerBound)) << programLog();
    EXPECT_NE(testsupport::visibleItem(root, ui::kPrint3D.objectName), nullptr);
    EXPECT_EQ(program.warnings, "");
    EXPECT_EQ(testsupport::qmlWarnings(programLog()), "");
}
