// The price of the printed selection with its cache per scale and material,
// the promo code, the order's checkout page and the payment page's return.
#include "GUI_QML/Print/PrintableObjExporterWrapper.h"

#include "Core/Application/Application.h"
#include "Core/Print/FabZatWrapper.h"
#include "GUI_QML/Print/ExcludedObjectModel.h"
#include "Platform/NetworkManager.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"

#include <QDesktopServices>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace qml
{
namespace
{
// The entry that read takes from the exporter's state; "0" without exporter.
template <typename Read>
QString priceOrZero(Read read)
{
    const engine3D::PrintableObjExporter* exporter = PrintableObjExporterWrapper::exporter();
    return exporter ? read(*exporter) : QStringLiteral("0");
}

// The payment page's verdicts: the "authResult" value of the return
// address, the analytics result, the payment popup's title and text keys
// (none without), and the step that follows. A pending payment changes
// nothing.
struct PaymentVerdict
{
    const char* value;
    const char* result;
    const char* popupTitle;
    const char* popupText;
    int step;
};

const PaymentVerdict kPaymentVerdicts[] = {
    {"AUTHORISED", "Ok", nullptr, nullptr, 4},
    // A refused or failed payment goes back to the recap, where the order
    // can be placed again: the return itself never places one.
    {"REFUSED", "Refused", "PRINT3D_PAYMENT_REFUSED_TITLE", "PRINT3D_PAYMENT_REFUSED", 2},
    {"CANCELLED", "Cancelled", nullptr, nullptr, 2},
    {"PENDING", nullptr, nullptr, nullptr, -1},
    {"ERROR", "Error", "PRINT3D_PAYMENT_FAILED_TITLE", "PRINT3D_PAYMENT_FAILED", 2},
};

// The verdict of a payment return: exactly "fabzat://paymentdone" with one
// "authResult" whose value is one of the table's; none for anything else.
const PaymentVerdict* paymentVerdict(const QUrl& url)
{
    if (!url.isValid() || url.scheme() != QLatin1String("fabzat") || url.host() != QLatin1String("paymentdone") ||
        !url.userInfo().isEmpty() || url.port() != -1 || !(url.path().isEmpty() || url.path() == QLatin1String("/")))
        return nullptr;
    const QStringList values =
        QUrlQuery(url).allQueryItemValues(QStringLiteral("authResult"), QUrl::FullyDecoded);
    if (values.size() != 1)
        return nullptr;
    for (const PaymentVerdict& verdict : kPaymentVerdicts)
        if (values.front() == QLatin1String(verdict.value))
            return &verdict;
    return nullptr;
}

void logAnalytics(const char* event, const platform::PlatformSpecifications::AnalyticsParameters& parameters)
{
    if (platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance())
        platform->analyticsLogEvent(event, parameters, false);
}
} // namespace

QString PrintableObjExporterWrapper::price() const
{
    return priceOrZero([this](const engine3D::PrintableObjExporter& printExporter) {
        const PriceCell cell = priceCell(printExporter);
        return mPrices[cell.scale][cell.material][cell.delivery];
    });
}

QString PrintableObjExporterWrapper::totalPromoCode() const
{
    return priceOrZero([this](const engine3D::PrintableObjExporter& printExporter) {
        const PriceCell cell = priceCell(printExporter);
        return mTotalPromoCodes[cell.scale][cell.material];
    });
}

QString PrintableObjExporterWrapper::vat() const
{
    return priceOrZero([this](const engine3D::PrintableObjExporter& printExporter) {
        const PriceCell cell = priceCell(printExporter);
        return mVats[cell.scale][cell.material];
    });
}

QString PrintableObjExporterWrapper::unitPrice() const
{
    return priceOrZero([this](const engine3D::PrintableObjExporter& printExporter) {
        const PriceCell cell = priceCell(printExporter);
        return mUnitPrices[cell.scale][cell.material];
    });
}

QString PrintableObjExporterWrapper::deliveryPrice() const
{
    return priceOrZero([this](const engine3D::PrintableObjExporter& printExporter) {
        const PriceCell cell = priceCell(printExporter);
        return mDeliveryPrices[cell.scale][cell.material][cell.delivery];
    });
}

QString PrintableObjExporterWrapper::deliveryPriceStandard() const
{
    return priceOrZero([this](const engine3D::PrintableObjExporter& printExporter) {
        const PriceCell cell = priceCell(printExporter);
        return mDeliveryPrices[cell.scale][cell.material][0];
    });
}

QString PrintableObjExporterWrapper::deliveryPriceExpress() const
{
    return priceOrZero([this](const engine3D::PrintableObjExporter& printExporter) {
        const PriceCell cell = priceCell(printExporter);
        return mDeliveryPrices[cell.scale][cell.material][1];
    });
}

QString PrintableObjExporterWrapper::promoCode() const
{
    const engine3D::PrintableObjExporter* printExporter = exporter();
    return printExporter ? printExporter->fabZatWrapper()->mPromoCode : QString();
}

void PrintableObjExporterWrapper::setPromoCode(const QString& code)
{
    engine3D::PrintableObjExporter* printExporter = exporter();
    if (!printExporter)
        return;
    printExporter->fabZatWrapper()->mPromoCode = code;
    emit promoCodeChanged(code);
}

void PrintableObjExporterWrapper::setConsumePromoCode(bool consume)
{
    mConsumePromoCode = consume;
    emit consumePromoCodeChanged(consume);
}

QString PrintableObjExporterWrapper::webViewUrl() const
{
    const engine3D::PrintableObjExporter* printExporter = exporter();
    return printExporter ? printExporter->fabZatWrapper()->webViewUrl() : QStringLiteral("about:blank");
}

bool PrintableObjExporterWrapper::applicationWebViewAvailable()
{
    const core::Application* application = core::Application::instance();
    return application && application->isWebViewAvailable();
}

void PrintableObjExporterWrapper::clearPrices()
{
    for (auto& scale : mPrices)
        for (auto& material : scale)
            for (QString& total : material)
                total.clear();
}

void PrintableObjExporterWrapper::askPrice(bool exportPrint, bool continueToRecap)
{
    engine3D::PrintableObjExporter* printExporter = exporter();
    if (!printExporter)
        return;
    using Self = PrintableObjExporterWrapper;
    FabZatWrapper* client = printExporter->fabZatWrapper();
    mContinueToRecap = continueToRecap;
    // Only an exported model can be sent again: without a price of either
    // material at this scale there may be none of this scale.
    const int scale = printExporter->getPrintScale() == 0 ? 0 : 1;
    if (!exportPrint && mPrices[scale][0][0].isEmpty() && mPrices[scale][1][0].isEmpty())
        exportPrint = true;
    // Prices hold for the country they were asked for.
    if (client->getSelectedCountryIndex() != client->pricedCountryIndex())
        clearPrices();
    reconnect(printExporter, &engine3D::PrintableObjExporter::sendPriceToGUI, &Self::onPriceRetrieved);
    reconnect(client, &FabZatWrapper::onPriceProgress, &Self::onPriceProgress);
    setPriceRequestRunning(true);
    printExporter->exportForPrice(exportPrint);
}

void PrintableObjExporterWrapper::onPriceRetrieved(QString priceStandard, QString priceExpress, QString unitPrice,
                                                   QString vat, QString standardShipping, QString expressShipping,
                                                   QString errorString, bool /*promoCodeUsed*/,
                                                   QString totalPromoCode)
{
    engine3D::PrintableObjExporter* printExporter = exporter();
    if (!printExporter)
        return;
    FabZatWrapper* client = printExporter->fabZatWrapper();
    setPriceRequestRunning(false);
    const PriceCell cell = priceCell(*printExporter);
    if (core::Application* application = core::Application::instance())
        application->setExportFor3DPrintProgressVisibility(false);
    emit excludedCountriesChanged(client->mExcludedCountries);

    if (priceStandard.isEmpty() && priceExpress.isEmpty())
    {
        // No total: nothing cached may stand for this selection any more,
        // so the next request exports again.
        clearPrices();
        emitPrices(*printExporter);
        emit wasModifiedRecentlyChanged(modifiedSincePrice(*printExporter));
        priceRequestFailed(*client, errorString);
        return;
    }

    const int scale = cell.scale;
    const int material = cell.material;
    mPrices[scale][material][0] = priceStandard;
    mPrices[scale][material][1] = priceExpress;
    mTotalPromoCodes[scale][material] = totalPromoCode;
    mVats[scale][material] = vat;
    mUnitPrices[scale][material] = unitPrice;
    mDeliveryPrices[scale][material][0] = standardShipping;
    mDeliveryPrices[scale][material][1] = expressShipping;
    emit wasModifiedRecentlyChanged(modifiedSincePrice(*printExporter));
    emitPrices(*printExporter);

    fillCountryModel(*client);
    const int excluded = int(printExporter->excludedObjects().size());
    if (mExcludedObjectModel->excludedObjectsCount() == 0 && excluded > 0)
        mExcludedObjectModel->setExcludedObjectsCount(excluded);

    if (mContinueToRecap)
        continueToRecap();
}

void PrintableObjExporterWrapper::priceRequestFailed(const FabZatWrapper& client, const QString& errorString)
{
    // Only a request that carried a promo code can have been refused for
    // it; any other failure (network, service, no model) is a failed
    // request, not a bad code.
    const char* key = "PRINT3D_REQUEST_ERROR";
    if (!client.mPromoCode.isEmpty())
        key = errorString.contains(QLatin1String("utilis"), Qt::CaseSensitive) ? "PRINT3D_PROMOCODE_ALREADY_USED"
                                                                               : "PRINT3D_PROMOCODE_INVALID";
    showErrorPopup(translate(key));
}

void PrintableObjExporterWrapper::onOrderUploadSuccess(QString browserUrl, QString webViewUrl, bool paymentDone)
{
    engine3D::PrintableObjExporter* printExporter = exporter();
    if (!printExporter)
        return;
    core::Application* application = core::Application::instance();
    // Either way the upload is over: the busy state and the progress end.
    setPriceRequestRunning(false);
    if (application)
        application->setExportFor3DPrintProgressVisibility(false);
    if (paymentDone)
    {
        showPaymentPopup("PRINT3D_ORDER_COMPLETED_TITLE", "PRINT3D_ORDER_COMPLETED", "PRINT3D_BACK_TO_EDITION");
        enterStep(*printExporter, 0);
        return;
    }
    logOrderUploaded(*printExporter);
    enterStep(*printExporter, mRequestedStep);
    const bool embedded = mEmbeddedWebViewAvailable();
    const QString& checkout = embedded ? webViewUrl : browserUrl;
    if (!checkoutAddressAllowed(*printExporter->fabZatWrapper(), checkout))
    {
        // The order stays at the payment step, where it can be tried again.
        utilities::log(eLogLevelError, __FILE__, __LINE__, "The checkout address \"%s\" is refused: no secure web page",
                       platform::addressForLog(checkout.toStdString()).c_str());
        showErrorPopup(translate("PRINT3D_CHECKOUT_NOT_OPENED"));
        return;
    }
    if (embedded)
    {
        // QML opens the checkout page in the embedded view and waits for its
        // return through the payment scheme.
        mCheckoutOpen = true;
        emit webViewUrlChanged(webViewUrl);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl(browserUrl, QUrl::StrictMode)))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "No browser opened the checkout page \"%s\"",
                       platform::addressForLog(browserUrl.toStdString()).c_str());
        showErrorPopup(translate("PRINT3D_REQUEST_ERROR"));
        return;
    }
    mCheckoutOpen = true;
    enterStep(*printExporter, 4);
}

bool PrintableObjExporterWrapper::checkoutAddressAllowed(const FabZatWrapper& client, const QString& address)
{
    // The address comes from the service's answer: only a secure web page
    // may open, never a script, a local file or another program's scheme.
    // Plain http is taken only from the configured service itself.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return url.scheme() == QLatin1String("http") && client.isServiceAddress(url);
}

void PrintableObjExporterWrapper::logOrderUploaded(const engine3D::PrintableObjExporter& printExporter)
{
    FabZatWrapper* client = printExporter.fabZatWrapper();
    const PriceCell cell = priceCell(printExporter);
    logAnalytics("Print3D_Order_Successfully_uploaded",
                 {{"Price ", mPrices[cell.scale][cell.material][cell.delivery].toStdString()},
                  {"Delivery Type", cell.delivery == 1 ? "Express" : "Standard"},
                  {"Scale", cell.scale == 1 ? "1/50" : "1/100"},
                  {"Country", countryName(*client, client->address().countryIndex).toStdString()}});
}

void PrintableObjExporterWrapper::galleryWebViewCustomSchemeEvent(QUrl url)
{
    const QString text = url.toString();
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "FABZAT event: %s\n", qUtf8Printable(text));
    // Any page and any later start of the program can send such an address:
    // only the exact return of a checkout this program opened counts, once.
    const PaymentVerdict* verdict = paymentVerdict(url);
    if (!verdict)
    {
        utilities::log(eLogLevelWarning, __FILE__, __LINE__, "Payment return ignored: \"%s\" is no payment return",
                       qUtf8Printable(text));
        return;
    }
    if (!mCheckoutOpen || !exporter())
    {
        utilities::log(eLogLevelWarning, __FILE__, __LINE__, "Payment return ignored: no checkout is open for \"%s\"",
                       qUtf8Printable(text));
        return;
    }
    // A pending payment leaves the checkout open for its final verdict.
    if (!verdict->result)
        return;
    mCheckoutOpen = false;
    logAnalytics("Print3D_Payment_Finished_Back_To_Merchant_Clicked",
                 {{"Price", price().toStdString()}, {"Result", verdict->result}});
    if (verdict->popupTitle)
        showPaymentPopup(verdict->popupTitle, verdict->popupText, "PRINT3D_BACK_TO_EDITION");
    setPreviewStep(verdict->step);
}
} // namespace qml
