#pragma once

#include "FakeThumbnailManager.h"
#include "PrintRoomSetsFixture.h"
#include "ScriptedService.h"

#include "Core/Application/IProject.h"
#include "Core/Print/FabZatWrapper.h"
#include "Core/Print/PrintableObjExporter.h"
#include "Core/Settings/ServiceSettings.h"
#include "Platform/FileHelper.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QObject>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace printtest
{
// Marker values of the settings file and the fake's tokens: none may reach the log.
const char* const kOrderClientId = "print-client-id-5512";
const char* const kOrderClientSecret = "marker-print-secret-Vb33";
const char* const kOrderPublisherName = "marker-print-publisher@example.test";
const char* const kOrderPublisherPassword = "marker-print-publisher-pw-Hq70";
const char* const kOrderPriceKey = "marker-print-price-key-Dn48";
const QByteArray kOrderToken = "marker-print-token-T61";
const QByteArray kOrderRefreshToken = "marker-print-refresh-W05";

// The nine values of one price, as a signal carried them.
struct PriceValues
{
    std::vector<std::string> texts;
    bool promoCodeUsed = false;
    bool operator==(const PriceValues& other) const
    {
        return texts == other.texts && promoCodeUsed == other.promoCodeUsed;
    }
};

// Records the nine values of every emission of a price signal.
struct PriceRecorder
{
    template <typename Sender, typename Signal>
    PriceRecorder(Sender* sender, Signal signal)
    {
        QObject::connect(sender, signal, &receiver,
                         [this](QString standard, QString express, QString unit, QString vat, QString standardShipping,
                                QString expressShipping, QString error, bool used, QString totalPromoCode) {
                             PriceValues values;
                             for (const QString& text : {standard, express, unit, vat, standardShipping,
                                                         expressShipping, error, totalPromoCode})
                                 values.texts.push_back(text.toStdString());
                             values.promoCodeUsed = used;
                             prices.push_back(values);
                         });
    }
    QObject receiver;
    std::vector<PriceValues> prices;
};

// A project of the name whose archive is the file at the path.
class ArchivedProject : public core::IProject
{
public:
    ArchivedProject(std::string name, std::string path) : mName(std::move(name)), mPath(std::move(path)) {}
    std::string getName() const override { return mName; }
    std::string getFilePath() const override { return mPath; }

private:
    std::string mName;
    std::string mPath;
};

// Room plans on the engine harness with the order service played by a
// scripted service of its own, named with the content server in the settings
// file before the exporter (and its order client) is made.
class PriceOrderFixture : public PrintRoomSetsFixture
{
protected:
    PriceOrderFixture() { writeSettings(orders.base(), emptyContentServer.base()); }

    // The settings file naming both services, with the marker credentials.
    static void writeSettings(const std::string& orderBase, const std::string& contentBase)
    {
        using core::ServiceSettings;
        const std::string path = platform::PlatformSpecifications::instance()->internalStoragePath() +
                                 ServiceSettings::kFileName;
        const std::map<std::string, std::string> values = {
            {ServiceSettings::kOrderServiceBase, orderBase},
            {ServiceSettings::kOrderClientId, kOrderClientId},
            {ServiceSettings::kOrderClientSecret, kOrderClientSecret},
            {ServiceSettings::kOrderPublisherName, kOrderPublisherName},
            {ServiceSettings::kOrderPublisherPassword, kOrderPublisherPassword},
            {ServiceSettings::kOrderPriceKey, kOrderPriceKey},
            {ServiceSettings::kContentServerBase, contentBase},
            {ServiceSettings::kTransferTimeout, "10000"},
        };
        std::string text;
        for (const auto& [key, value] : values)
            text += key + " = " + value + "\n";
        ASSERT_TRUE(platform::FileHelper::writeFile(path, text));
    }

    // The token and the country list of a connection, then the prices in
    // turn (the last one repeats).
    static void scriptPrices(testsupport::ScriptedService& service, std::vector<testsupport::ScriptedReply> prices)
    {
        namespace orderservice = testsupport::orderservice;
        service.script("POST", "oauth/v2/token",
                       {testsupport::ScriptedReply::answer("200 OK",
                                                           orderservice::token(kOrderToken, kOrderRefreshToken))});
        service.script("GET", "v1/countries",
                       {testsupport::ScriptedReply::answer(
                           "200 OK", orderservice::countries({{1, "FR", "France", 0.2, true},
                                                              {2, "DE", "Germany", 0.19, true}}))});
        service.script("POST", "v1/price", std::move(prices));
    }

    // The plan in 3D, where the walls have their faces, then the entry and
    // the preview that follows the model downloads.
    engine3D::PrintableObjExporter& enterPreview()
    {
        application().switchTo3D(true);
        engine.frame();
        engine3D::PrintableObjExporter& exporter = enter();
        for (int frame = 0; frame < 3; ++frame)
            engine.frame();
        exporter.runPrepareSceneForPreview();
        engine.frame();
        return exporter;
    }

    // Waits (widely bounded) until the recorder holds the count of prices.
    static bool waitForPrices(const PriceRecorder& recorder, size_t count)
    {
        return testsupport::runEventLoopUntil([&] { return recorder.prices.size() >= count; }, 60000);
    }

    // The order service's answers to one order: order 31 is created and its
    // upload answered with the checkout addresses of an order still to pay.
    void scriptOrder()
    {
        namespace orderservice = testsupport::orderservice;
        using testsupport::ScriptedReply;
        orders.script("POST", "v1/order", {ScriptedReply::answer("200 OK", orderservice::orderCreated(31, "upload-31"))});
        orders.script("PATCH", "v1/order/31/upload",
                      {ScriptedReply::answer("200 OK", orderservice::orderUploaded(kCheckoutBrowserUrl,
                                                                                   kCheckoutWebViewUrl, 1))});
    }
    static constexpr const char* kCheckoutBrowserUrl = "https://pay.example.test/31";
    static constexpr const char* kCheckoutWebViewUrl = "https://view.example.test/31";

    // What an order step takes from the application, while the object
    // lives: a current project whose archive (in the temporary folder) the
    // order copies, and the capture of the preview picture.
    class OrderedProject
    {
    public:
        explicit OrderedProject(core::Application& application)
            : mApplication(application), mInstalled(application.thumbnailManager())
        {
            EXPECT_TRUE(platform::FileHelper::writeFile(project.getFilePath(), "project archive bytes"));
            application.setThumbnailManager(&thumbnails);
        }
        ~OrderedProject() { mApplication.setThumbnailManager(mInstalled); }
        OrderedProject(const OrderedProject&) = delete;
        OrderedProject& operator=(const OrderedProject&) = delete;

        // Makes the project the exporter's own.
        void take(engine3D::PrintableObjExporter& exporter)
        {
            engine3D::PrintableObjExporterContentPeer::setProject(exporter, &project);
        }

        ArchivedProject project{"My house",
                                platform::PlatformSpecifications::instance()->temporaryPath() + "/house-archive"};
        core_test::FakeThumbnailManager thumbnails;

    private:
        core::Application& mApplication;
        core::IThumbnailManager* mInstalled;
    };

    // The content server serves every texture the written model names.
    void scriptTextures(engine3D::PrintableObjExporter& exporter)
    {
        const std::string textures = "FabzatDatas/" + platform::PlatformSpecifications::instance()->versionName() +
                                     "/Database/PrintableTextures/";
        for (const auto& entry : engine3D::PrintableObjExporterContentPeer::textures(exporter))
            emptyContentServer.script("GET", QByteArray::fromStdString(textures + entry.second.mFileName),
                                      {testsupport::ScriptedReply::answer("200 OK",
                                                                          textureBytes(entry.second.mFileName))});
    }

    int priceRequests() const { return static_cast<int>(orders.requestsTo("POST", "v1/price").size()); }
    std::string priceArchive() { return backupFolder() + "/" + engine3D::PrintableObjExporter::kPriceArchiveName; }

    // The file part of a price request: the archive's text.
    static QByteArray pricePart(const testsupport::HttpRequest& request, const std::string& name)
    {
        std::vector<testsupport::MultipartPart> parts;
        EXPECT_TRUE(testsupport::readMultipart(request.header("Content-Type"), request.body, parts));
        for (const testsupport::MultipartPart& part : parts)
            if (part.name == name)
                return part.bytes;
        ADD_FAILURE() << "no part " << name;
        return QByteArray();
    }

    // An image of the extension's format for a downloaded texture.
    static QByteArray textureBytes(const std::string& name)
    {
        QImage image(4, 2, QImage::Format_ARGB32);
        image.fill(QColor(200, 120, 40, 255));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        const bool png = name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
        image.save(&buffer, png ? "PNG" : "JPG");
        return bytes;
    }

    testsupport::ScriptedService orders;
};
} // namespace printtest
