// The 3D-print order end to end, as a user goes through it from the plan
// editor: the preview, the account and address, the recap with the price,
// the order and the payment page in the program's own web view. The order
// service and the content server are the scripted fake, served by a thread
// of the test and named by the deployment file in the program's private
// home; the fixture room is the project open at start.
#include "DecodedScene.h"
#include "DrivenProgram.h"
#include "FixtureProject.h"
#include "ProgramHarness.h"
#include "ScriptedService.h"
#include "ServedFake.h"
#include "TestData.h"
#include "UiLayout.h"


#include <gtest/gtest.h>

#include <google/protobuf/util/message_differencer.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

namespace print_order_test
{
namespace ui = testsupport::uilayout;
namespace orderservice = testsupport::orderservice;

const char* const kEmail = "ada@example.test";
// How far a pixel of a step's panel may change, as a share of the colour
// range, and still count as the same: the preview turning behind the 95 %
// opaque panel moves its pixels by 5 % at most, a change of text by far more.
constexpr double kShowingThrough = 0.1;
} // namespace print_order_test

// The program in a private home with a display of its own, the fixture
// room open in the plan, driven by clicks at the layout table's places and
// typed text.
class PrintOrder : public programtest::DrivenProgram
{
protected:
    // The fixture room open on the plan, the fake answering with the price
    // (refused when negative).
    bool launch(double total)
    {
        using namespace print_order_test;
        if (testsupport::writeFixtureProject(home, "Fixture house").empty())
            return false;
        fake = std::make_unique<programtest::ServedFake>([total](testsupport::ScriptedService& service) {
            orderservice::scriptWholeOrder(service, HD_VERSION_NAME, total);
        });
        const std::string base = fake->serve();
        if (base.empty() || !programtest::writeServices(home, orderservice::wholeOrderServices(base)))
            return false;
        return DrivenProgram::launch("View ready: plan");
    }
    // Types the text into the field, over what it held, as a user does
    // after clicking it.
    bool type(const testsupport::uilayout::Control& field, const std::string& text)
    {
        return click(field) && harness.runTool({"xdotool", "key", "--window", window, "ctrl+a"}, typed) == 0 &&
               harness.runTool({"xdotool", "type", "--window", window, "--delay", "30", text}, typed) == 0;
    }
    // The log line of the QML side, seen `count` times.
    bool logged(const std::string& line, int count = 1)
    {
        return program->waitForOutput(line, testsupport::kAnswerBound, count);
    }
    bool stepShown(int step, int count = 1)
    {
        return logged("Print order step shown: " + std::to_string(step), count);
    }

    // "print in 3D": the preview with its first price (`price` the text it
    // ends with, or the error popup when empty).
    bool enterPreview(const std::string& price)
    {
        const int shown = program->countInOutput("Print order shown");
        const int priced = program->countInOutput("Print price: " + price);
        return click(print_order_test::ui::kPrint3D) && logged("Print order shown", shown + 1) &&
               (price.empty() ? logged("Print popup shown: printErrorPopup")
                              : logged("Print price: " + price, priced + 1));
    }
    // From the preview to the account page, the e-mail and the address
    // typed and "FR" chosen, then "continue" to the recap.
    bool fillAccount()
    {
        namespace ui = print_order_test::ui;
        const int accounts = program->countInOutput("Print order step shown: 1");
        const int recaps = program->countInOutput("Print order step shown: 2");
        const int chosen = program->countInOutput("Print country chosen: FR");
        offeredBefore = program->countInOutput("Print order can be placed");
        return click(ui::kPrintPreviewContinue) && stepShown(1, accounts + 1) &&
               type(ui::kPrintEmail, print_order_test::kEmail) && type(ui::kPrintName, "Ada Lovelace") &&
               type(ui::kPrintAddress, "12 Rue des Lilas") && type(ui::kPrintPostCode, "75011") &&
               type(ui::kPrintCity, "Paris") && type(ui::kPrintPhone, "0102030405") &&
               click(ui::kPrintCountry) && click(ui::kPrintCountry.x, ui::kPrintCountry.y + 44) &&
               logged("Print country chosen: FR", chosen + 1) && click(ui::kPrintAccountContinue) &&
               stepShown(2, recaps + 1);
    }
    // "order" once the recap offers it (after the last fillAccount).
    bool placeOrder()
    {
        return logged("Print order can be placed", offeredBefore + 1) && click(print_order_test::ui::kPrintOrder);
    }
    // "back": the plan again, in 2D.
    bool backToPlan()
    {
        const int plans = program->countInOutput("View ready: plan");
        const int left = program->countInOutput("Print order left");
        return click(print_order_test::ui::kPrintBack) && logged("Print order left", left + 1) &&
               logged("View ready: plan", plans + 1);
    }

    // The recap's price region as a PNG once it settles. The preview turns
    // by itself behind the steps' panels and shows through them faintly:
    // the window's picture never stands still, the panel's text does.
    bool priceRegion(const std::string& png)
    {
        namespace ui = print_order_test::ui;
        return harness.settledScreenshot(window, png, ui::kPrintTotal.x - 120, ui::kPrintTotal.y - 20, 240, 40,
                                         print_order_test::kShowingThrough);
    }

    std::unique_ptr<programtest::ServedFake> fake;
    // How many times the recap had offered the order before the last
    // fillAccount.
    int offeredBefore = 0;
};

// The whole order: the preview differs from the plan, scale 1/50, the
// account, the recap showing the fake's price, the order uploaded with its
// archive, and the checkout page's return completing it.
TEST_F(PrintOrder, TheOrderGoesFromThePreviewToThePaidCheckout)
{
    using namespace print_order_test;
    using testsupport::lastLines;
    // The recap's price region of a run with the fake's price.
    const auto recapOf = [this](double total, const std::string& text, const std::string& region) {
        const std::string planShot = home + "/plan.png";
        const std::string previewShot = home + "/preview.png";
        if (!launch(total) || !harness.settledScreenshot(window, planShot) || !enterPreview(text))
            return -1.0;
        // The preview turns by itself after a few idle seconds and never
        // stands still: pictures are taken until one differs from the
        // plan's.
        double differing = -1.0;
        testsupport::waitUntil(
            [&] {
                differing = harness.screenshot(window, previewShot)
                                ? harness.differingShare(planShot, previewShot)
                                : -1.0;
                return differing > 0.05;
            },
            testsupport::kAnswerBound);
        // The recap is pictured once the window shows it offering the order
        // at the price (the price line itself was told before the account
        // was filled in).
        const int priced = program->countInOutput("Print price: " + text);
        return click(ui::kPrintScale50) && logged("Print price: " + text, priced + 1) && fillAccount() &&
                       logged("Print order can be placed: " + text, offeredBefore + 1) && priceRegion(region)
                   ? differing
                   : -1.0;
    };

    // A control run at another price, for the price region's picture.
    const std::string control = home + "/price57.png";
    ASSERT_GE(recapOf(57.0, "57.00", control), 0.0) << typed << lastLines(program->output());
    expectCleanEnd();
    fake.reset();

    const std::string region = home + "/price42.png";
    const double previewDiffers = recapOf(42.0, "42.00", region);
    ASSERT_GE(previewDiffers, 0.0) << typed << lastLines(program->output());
    EXPECT_GT(previewDiffers, 0.05);
    EXPECT_GT(harness.differingShare(control, region, kShowingThrough), 0.0);
    EXPECT_EQ(program->countInOutput("Print order step shown: 3"), 0);

    // "order": the textures, the order and its upload, then the checkout
    // page in the embedded view.
    ASSERT_TRUE(placeOrder()) << typed << lastLines(program->output());
    ASSERT_TRUE(logged("Print checkout page loaded: " + fake->origin() + "/checkout/31"))
        << lastLines(program->output());
    const std::vector<testsupport::HttpRequest> uploads = fake->requests("PATCH", "v1/order/31/upload");
    ASSERT_EQ(uploads.size(), 1u) << testing::PrintToString(fake->log());
    EXPECT_EQ(fake->requests("POST", "v1/order").size(), 1u);
    const std::string archive = home + "/order.zip";
    ASSERT_TRUE(programtest::writeBytes(
        archive, QByteArray::fromBase64(QByteArray::fromStdString(testsupport::formValue(
                                            testsupport::decodeForm(uploads[0].body), "order[file]")))
                     .toStdString()));
    std::string listing;
    EXPECT_EQ(harness.runTool({"unzip", "-l", archive}, listing), 0) << listing;
    EXPECT_NE(listing.find("export_line.zip"), std::string::npos) << listing;

    // "pay" on the checkout page: the authorised return completes the order.
    ASSERT_TRUE(click(512, 330)) << typed;
    EXPECT_TRUE(logged("FABZAT event: fabzat://paymentdone")) << lastLines(program->output());
    EXPECT_TRUE(stepShown(4)) << lastLines(program->output());
    EXPECT_TRUE(logged("Print popup shown: printCompletedPopup")) << lastLines(program->output());
    EXPECT_EQ(program->countInOutput("Print3D_Payment_Finished_Back_To_Merchant_Clicked"), 1);
    // The return ordered nothing again.
    EXPECT_EQ(fake->requests("PATCH", "v1/order/31/upload").size(), 1u);
    EXPECT_EQ(fake->requests("POST", "v1/order").size(), 1u);
    const int plans = program->countInOutput("View ready: plan");
    ASSERT_TRUE(click(ui::kPrintPopupOk)) << typed;
    EXPECT_TRUE(logged("View ready: plan", plans + 1)) << lastLines(program->output());
    expectCleanEnd();
}

// A price the service refuses (no totals, no promo code) shows the error
// popup with the failed request's text, on the preview and again on the
// recap, which stays where it is with nothing to order.
TEST_F(PrintOrder, ARefusedPriceShowsTheRequestErrorAndTheRecapStays)
{
    using namespace print_order_test;
    using testsupport::lastLines;
    const std::string popup = "Print popup shown: printErrorPopup: Error: The request failed. Try again later.";
    ASSERT_TRUE(launch(-1.0)) << lastLines(program->output());
    ASSERT_TRUE(enterPreview("")) << typed << lastLines(program->output());
    EXPECT_TRUE(logged(popup)) << lastLines(program->output());
    ASSERT_TRUE(click(ui::kPrintPopupOk)) << typed;
    ASSERT_TRUE(fillAccount()) << typed << lastLines(program->output());
    EXPECT_TRUE(logged(popup, 2)) << lastLines(program->output());
    ASSERT_TRUE(click(ui::kPrintPopupOk)) << typed;
    // "order" is not offered without a price: a click orders nothing.
    ASSERT_TRUE(click(ui::kPrintOrder)) << typed;
    // The recap's panel (the window less its frame of 3D view), once it
    // stands still, shows what the click did.
    const std::string shot = home + "/recap.png";
    EXPECT_TRUE(harness.settledScreenshot(window, shot, 16, 72, 992, 512, kShowingThrough));
    EXPECT_EQ(program->countInOutput("Print order step shown: 3"), 0);
    EXPECT_TRUE(fake->requests("POST", "v1/order").empty());
    EXPECT_EQ(program->countInOutput("Print order can be placed"), 0);
    EXPECT_EQ(program->countInOutput(popup), 2);
    expectCleanEnd();
}

// "back" from each step (the preview, the account, the recap and the
// payment) leads to the plan in 2D, and the project's scene is the one it
// was before the order.
TEST_F(PrintOrder, BackFromEachStepReturnsToTheUnchangedPlan)
{
    using namespace print_order_test;
    using testsupport::lastLines;
    ASSERT_TRUE(launch(42.0)) << lastLines(program->output());
    const proto::core::SceneManager before = testsupport::decodedScene(home);
    ASSERT_GT(before.ByteSizeLong(), 0u);
    const auto unchanged = [&] {
        return google::protobuf::util::MessageDifferencer::Equals(before, testsupport::decodedScene(home));
    };

    ASSERT_TRUE(enterPreview("42.00")) << typed << lastLines(program->output());
    ASSERT_TRUE(backToPlan()) << typed << lastLines(program->output());
    EXPECT_TRUE(unchanged()) << "from the preview";

    ASSERT_TRUE(enterPreview("42.00")) << typed << lastLines(program->output());
    ASSERT_TRUE(click(ui::kPrintPreviewContinue) && stepShown(1)) << typed << lastLines(program->output());
    ASSERT_TRUE(backToPlan()) << typed << lastLines(program->output());
    EXPECT_TRUE(unchanged()) << "from the account";

    ASSERT_TRUE(enterPreview("42.00")) << typed << lastLines(program->output());
    ASSERT_TRUE(fillAccount()) << typed << lastLines(program->output());
    ASSERT_TRUE(backToPlan()) << typed << lastLines(program->output());
    EXPECT_TRUE(unchanged()) << "from the recap";

    ASSERT_TRUE(enterPreview("42.00")) << typed << lastLines(program->output());
    ASSERT_TRUE(fillAccount()) << typed << lastLines(program->output());
    ASSERT_TRUE(placeOrder()) << typed << lastLines(program->output());
    ASSERT_TRUE(logged("Print checkout page loaded")) << lastLines(program->output());
    ASSERT_TRUE(backToPlan()) << typed << lastLines(program->output());
    EXPECT_TRUE(unchanged()) << "from the payment";
    expectCleanEnd();
}
