// The order client's goods exchanges: the price of the printable model with
// the upload of its archive, the creation of the order and the upload of the
// order file, which gives the checkout addresses.

#include "Core/Print/FabZatWrapper.h"

#include "Core/Application/Application.h"
#include "Core/Application/IProject.h"
#include "Core/Application/IProjectManager.h"
#include "Platform/FileHelper.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"

#include <QFile>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QUrlQuery>

#include <cmath>
#include <limits>

using core::ServiceSettings;

namespace
{
// The folder that holds the price and order archives and the upload body.
std::string backupPath()
{
    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    // Without a platform object the path is empty; prepareObjForPrice and uploadOrder test for
    // this and give up.
    return platform ? platform->backupPath() : std::string();
}

// A currency code not listed here gives an empty symbol.
QString currencySymbol(const QString& currency)
{
    if (currency == QLatin1String("USD"))
        return QStringLiteral("$");
    if (currency == QLatin1String("GBP"))
        return QStringLiteral("\u00a3");
    // Qt's locale data supplies the symbol for China, independent of the user's own locale.
    if (currency == QLatin1String("CNY"))
        return QLocale(QLocale::Chinese, QLocale::China).currencySymbol(QLocale::CurrencySymbol);
    return QString();
}

QString decimal(double value)
{
    // Six significant digits with a point as separator, whatever the system locale: 1234.567 gives
    // "1234.57" and 12.5 gives "12.5". The service reads these values, so the locale formatting
    // used for display must not be applied here.
    return QString::number(value, 'g', 6);
}

// Builds one text field of the multipart form. The name is put between quotes without escaping, so
// it must not contain a quote; the callers pass fixed names.
QHttpPart textPart(const QString& name, const QByteArray& body)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"%1\"").arg(name));
    part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain"));
    part.setBody(body);
    return part;
}

// The name of the project the order is for; empty when none is open.
QString currentProjectName()
{
    core::Application* application = core::Application::instance();
    core::IProjectManager* projects = application ? application->projectManager() : nullptr;
    core::IProject* project = projects ? projects->getCurrentProject() : nullptr;
    return project ? QString::fromStdString(project->getName()) : QString();
}
} // namespace

// ---------------------------------------------------------------------------
// Price archive

std::string FabZatWrapper::prepareObjForPrice(const std::string& objPath)
{
    using platform::FileHelper;
    const std::string base = backupPath();
    const std::string folder = base + "/objForPrice";
    const std::string archive = folder + ".zip";
    const std::string result = archive + "_base64";
    // The file name without its folder. For "/tmp/model.obj" this is "model.obj"; with no slash,
    // rfind gives npos, and npos + 1 wraps to 0, which keeps the whole string.
    const std::string copy = folder + "/" + objPath.substr(objPath.rfind('/') + 1);

    // A folder or archive left by an interrupted run would add its entries.
    FileHelper::deleteDirectory(folder);
    FileHelper::deleteFile(archive);
    // The chain stops at the first step that fails, so an archive is built only from a folder that
    // holds the copied model.
    const bool archived = !base.empty() && FileHelper::mkPath(folder) && FileHelper::copyFile(objPath, copy) &&
                          FileHelper::addDirectoryToArchive(archive, folder, {});
    FileHelper::deleteDirectory(folder);
    // A result of an earlier run is removed before encoding, so that a failure cannot leave the
    // old model behind under the expected name.
    FileHelper::deleteFile(result);
    const bool encoded = archived && FileHelper::base64EncodeFile(archive, result);
    // The plain archive was just an intermediate step; what is uploaded is its base64 form.
    FileHelper::deleteFile(archive);
    if (!encoded)
    {
        // An encoding that broke off may have left a partial file.
        FileHelper::deleteFile(result);
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't prepare the price archive of \"%s\"",
                       objPath.c_str());
        return std::string();
    }
    return result;
}

// ---------------------------------------------------------------------------
// Price

void FabZatWrapper::requestPrice(const QString& archivePath, float height)
{
    // A price that is already waiting for the token keeps its archive and height, and the new call
    // is ignored until that one is replayed or failed.
    if (mPricePending)
        return;
    const auto age = std::chrono::steady_clock::now() - mPublisherTokenTime;
    // The token is renewed when there is none or when it has outlived its validity. A steady clock
    // is used, so changes of the system time do not affect the age.
    if (mPublisherToken.isEmpty() || age > mPublisherTokenValidity)
    {
        // The flag and the parameters are stored before the token is requested, because
        // replayPendingPrice and failPendingPrice do nothing unless the flag is set.
        mPricePending = true;
        mPendingArchivePath = archivePath;
        mPendingHeight = height;
        requestPublisherToken();
        return;
    }
    sendPriceRequest(archivePath, height);
}

void FabZatWrapper::replayPendingPrice()
{
    if (!mPricePending)
        return;
    // Cleared before sending, so that the same request cannot be replayed twice and requestPrice
    // accepts new calls again.
    mPricePending = false;
    // Sent as it is: the token was just renewed, and a token the service
    // gave without a lifetime must not start the renewal again.
    sendPriceRequest(mPendingArchivePath, mPendingHeight);
}

void FabZatWrapper::failPendingPrice(const QString& error)
{
    if (!mPricePending)
        return;
    // Cleared before the failure is emitted: a receiver that asks for a price again right away
    // would otherwise be ignored by requestPrice.
    mPricePending = false;
    failPrice(error);
}

// Uploads the archive with shop, currency, country and height as a multipart form; priceRetrieved
// handles the answer. Each early exit goes through failPrice, so the price screen gets an answer
// even if nothing was sent.
void FabZatWrapper::sendPriceRequest(const QString& archivePath, float height)
{
    // mSelectedCountry is used as an index into mCountries further down, so an empty list or no
    // selection has to stop here.
    if (mSelectedCountry < 0 || mSelectedCountry >= static_cast<int>(mCountries.size()))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "No country to price the model for\n");
        failPrice(QStringLiteral("The list of delivery countries could not be read."));
        return;
    }
    std::string priceKey;
    QNetworkRequest request;
    if (!mSettings.require(ServiceSettings::kOrderPriceKey, priceKey) ||
        !buildRequest(QStringLiteral("v1/price"), &mPublisherToken, request))
    {
        failPrice(QStringLiteral("The order service is not configured."));
        return;
    }
    // A newer request replaces one under way; its archive goes with its reply.
    dropReply(mPriceReply);
    // The file belongs to the multipart object, which in turn belongs to the dropped reply. The
    // pointer is cleared because that reply will delete the file.
    mPriceUploadFile = nullptr;

    auto* file = new QFile(archivePath);
    if (!file->open(QIODevice::ReadOnly))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't read the price archive \"%s\"",
                       qUtf8Printable(archivePath));
        // The file has no parent yet, so it must be deleted by hand on this path.
        delete file;
        failPrice(QStringLiteral("The model could not be read."));
        return;
    }
    auto* multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    multiPart->append(textPart(QStringLiteral("shopId"), QByteArray::number(mShopId)));
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "currency %s", qUtf8Printable(mCurrency));
    multiPart->append(textPart(QStringLiteral("currencyCode"), mCurrency.toUtf8()));
    multiPart->append(textPart(QStringLiteral("countryCode"), mCountries[mSelectedCountry].code.toUtf8()));
    multiPart->append(textPart(QStringLiteral("promoCode"), mPromoCode.toUtf8()));
    multiPart->append(textPart(QStringLiteral("items[0][keyIdentifier]"), QByteArray::fromStdString(priceKey)));
    multiPart->append(textPart(QStringLiteral("items[0][height]"), decimal(height).toUtf8()));
    multiPart->append(textPart(QStringLiteral("items[0][quantity]"), QByteArrayLiteral("1")));
    QHttpPart filePart;
    filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"items[0][file]\""));
    filePart.setHeader(QNetworkRequest::ContentTypeHeader, QMimeDatabase().mimeTypeForFile(archivePath).name());
    // The part reads from the device while the upload runs and does not take ownership, so the
    // file must stay open and alive until the reply is finished.
    filePart.setBodyDevice(file);
    // Ownership goes from file to multipart object here and from there to the reply after the
    // post, so deleting the reply frees all three.
    file->setParent(multiPart);
    multiPart->append(filePart);
    // Kept so that priceRetrieved can close the file as soon as the upload is over, without
    // waiting for the reply to be deleted.
    mPriceUploadFile = file;

    request.setTransferTimeout(mSettings.transferTimeout());
    mPriceReply = mNetworkManager->post(request, multiPart);
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Upload Request Sent\n");
    // The network manager does not take ownership of the multipart object, and it must outlive the
    // transfer, so the reply becomes its parent.
    multiPart->setParent(mPriceReply);
    logRequest("POST", request, QUrlQuery());
    connect(mPriceReply, &QNetworkReply::finished, this, &FabZatWrapper::priceRetrieved);
    connect(mPriceReply, &QNetworkReply::uploadProgress, this, &FabZatWrapper::priceProgress);
}

// Cancels a running request without letting its handler run. The caller's pointer is null
// afterwards, and a null pointer on entry is accepted.
void FabZatWrapper::dropReply(QNetworkReply*& reply)
{
    if (!reply)
        return;
    QNetworkReply* running = reply;
    reply = nullptr;
    // Disconnecting has to come before abort(), because abort() emits finished, which would call
    // the handler for a request that is being given up.
    disconnect(running, nullptr, this, nullptr);
    running->abort();
    // Deleted later and not at once, since this may be called while a signal of the reply is still
    // being delivered. Objects parented to the reply go with it.
    running->deleteLater();
}

// Checks the numbers before priceRetrieved converts them, because converting a double that does
// not fit into float or int is undefined behaviour. An amount added there must be added here too.
bool FabZatWrapper::priceNumbersInRange(const QJsonObject& price, const QJsonObject& item)
{
    // The amounts are kept as float, the volume as int: a value beyond
    // either (or no number at all) cannot be a price of this model.
    const auto amount = [](const QJsonObject& source, const char* key) {
        const double value = source.value(QLatin1String(key)).toDouble();
        return std::isfinite(value) && std::fabs(value) <= double(std::numeric_limits<float>::max());
    };
    for (const char* key : {"totalAllWithStandardShipping", "totalAllWithExpressShipping", "totalStandardShipping",
                            "totalExpressShipping", "vatPrice", "totalPromoCode"})
        if (!amount(price, key))
            return false;
    for (const char* key : {"standardShippingUnitPrice", "expressShippingUnitPrice", "unitPrice", "height"})
        if (!amount(item, key))
            return false;
    const QJsonValue volume = item.value(QLatin1String("volume"));
    // The volume may be missing; priceRetrieved then stores 0.
    if (volume.isUndefined())
        return true;
    // A volume that is present but not a number becomes -1 and fails the range test. 2147483647 is
    // the largest value accepted; 2147483648 is refused.
    const double cubic = volume.toDouble(-1.0);
    return volume.isDouble() && std::isfinite(cubic) && cubic >= 0.0 &&
           cubic <= double(std::numeric_limits<int>::max());
}

// Checks the reply completely before storing anything, so a refused reply leaves no mixture of old
// and new amounts. Then it keeps the numbers for createOrder, formats the texts for display and
// emits both through the price signal.
void FabZatWrapper::priceRetrieved()
{
    QNetworkReply* reply = takeReply(mPriceReply);
    if (!reply)
        return;
    // The archive's file closes now; the object goes with the reply.
    if (mPriceUploadFile)
        mPriceUploadFile->close();
    mPriceUploadFile = nullptr;
    const QByteArray body = replyBody(reply);
    if (!replySucceeded(reply, "Error retrieving price: %s\n"))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Error retrieving price: %s\n", body.constData());
        failPrice(QString::fromUtf8(body));
        return;
    }
    // The amounts are kept in pairs, one set for each print scale. A value other than 1 selects
    // slot 0, so the index stays within the pair.
    const int scale = mPrintScale == 1 ? 1 : 0;
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    const QJsonArray items = object.value(QLatin1String("items")).toArray();
    if (items.isEmpty())
    {
        // Without an item there is no price: the price screen is told so
        // instead of waiting for a signal that never comes.
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Price reply without items\n");
        failPrice(QStringLiteral("The order service gave no price for this model."));
        return;
    }
    const QJsonObject item = items.first().toObject();
    if (!priceNumbersInRange(object, item))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Price reply refused: a number is out of range\n%s\n",
                       body.constData());
        failPrice(QStringLiteral("The order service gave a price out of range."));
        return;
    }
    // The conversion to float relies on priceNumbersInRange having checked the same keys above.
    auto number = [](const QJsonObject& source, const char* key) {
        return static_cast<float>(source.value(QLatin1String(key)).toDouble());
    };
    mTotalWithStandardShipping[scale] = number(object, "totalAllWithStandardShipping");
    mTotalWithExpressShipping[scale] = number(object, "totalAllWithExpressShipping");
    mTotalStandardShipping[scale] = number(object, "totalStandardShipping");
    mTotalExpressShipping[scale] = number(object, "totalExpressShipping");
    // The service's currency replaces the requested one; later price requests and the order use
    // it.
    mCurrency = object.value(QLatin1String("currencyCode")).toString();
    mVatPrice = number(object, "vatPrice");

    mStandardShippingUnitPrice[scale] = number(item, "standardShippingUnitPrice");
    mExpressShippingUnitPrice[scale] = number(item, "expressShippingUnitPrice");
    mUnitPrice[scale] = number(item, "unitPrice");
    mHeight[scale] = number(item, "height");
    mShopComponentId = item.value(QLatin1String("shopComponentId")).toInt();
    mVolume[scale] = static_cast<int>(item.value(QLatin1String("volume")).toDouble());
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Writing Price: %f\u20ac\n%s\n",
                   static_cast<double>(mTotalWithStandardShipping[scale]), body.constData());
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Successfully retrieved price: %f\n",
                   static_cast<double>(mTotalWithStandardShipping[scale]));

    const double totalPromoCode = object.value(QLatin1String("totalPromoCode")).toDouble();
    const QString symbol = currencySymbol(mCurrency);
    const QLocale locale = QLocale::system();
    // The dollar sign goes before the amount, other symbols after it with a space. With an English
    // locale 12.5 gives "$12.50" or "12.50 £".
    auto text = [&](double value) {
        const QString amount = locale.toString(value, 'f', 2);
        return symbol == QLatin1String("$") ? symbol + amount : amount + QLatin1Char(' ') + symbol;
    };
    mPriceStandardText = text(mTotalWithStandardShipping[scale]);
    mPriceExpressText = text(mTotalWithExpressShipping[scale]);
    mUnitPriceText = text(mUnitPrice[scale]);
    mVatText = text(mVatPrice);
    mStandardShippingText = text(mStandardShippingUnitPrice[scale]);
    mExpressShippingText = text(mExpressShippingUnitPrice[scale]);
    // Records which country these amounts were computed for, as shipping depends on it.
    mPricedCountry = mSelectedCountry;
    emit price(mPriceStandardText, mPriceExpressText, mUnitPriceText, mVatText, mStandardShippingText,
               mExpressShippingText, QString(), false, text(totalPromoCode));
}

// Reports a failure through the same signal as a price, with the error text filled. The two totals
// of the current scale become -1 and their texts empty; the unit price, VAT and shipping texts
// keep their last values and are emitted again.
void FabZatWrapper::failPrice(const QString& error)
{
    const int scale = mPrintScale == 1 ? 1 : 0;
    mTotalWithStandardShipping[scale] = -1.0f;
    mTotalWithExpressShipping[scale] = -1.0f;
    mPriceStandardText.clear();
    mPriceExpressText.clear();
    emit price(mPriceStandardText, mPriceExpressText, mUnitPriceText, mVatText, mStandardShippingText,
               mExpressShippingText, error, false, QStringLiteral("0"));
}

// ---------------------------------------------------------------------------
// Order creation and upload

void FabZatWrapper::createOrder()
{
    QNetworkRequest request;
    if (!buildRequest(QStringLiteral("v1/order"), &mPublisherToken, request))
    {
        emit onOrderUploadFailure();
        return;
    }
    // The same slot choice as in priceRetrieved, so the order uses the amounts that were stored
    // for this scale.
    const int scale = mPrintScale == 1 ? 1 : 0;
    const bool express = mExpressDelivery;
    // For a project "Vase" and a height of 12.5 the label is "Vase - 12.5". With no open project
    // it starts with the separator.
    const QString label = currentProjectName() + QStringLiteral(" - ") + decimal(mHeight[scale]);
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("order[shopId]"), QString::number(mShopId));
    form.addQueryItem(QStringLiteral("order[currencyCode]"), mCurrency);
    form.addQueryItem(QStringLiteral("order[addressId]"), QString::number(mAddress.id));
    form.addQueryItem(QStringLiteral("order[userId]"), mUserId);
    // Total, shipping total and shipping unit price all depend on the same express flag and must
    // agree with each other in the order.
    form.addQueryItem(QStringLiteral("order[totalAll]"),
                      decimal(express ? mTotalWithExpressShipping[scale] : mTotalWithStandardShipping[scale]));
    // The promotion code is left out when empty, whereas the price request sends it in either
    // case.
    if (!mPromoCode.isEmpty())
        form.addQueryItem(QStringLiteral("order[promoCode]"), mPromoCode);
    form.addQueryItem(QStringLiteral("order[totalShipping]"),
                      decimal(express ? mTotalExpressShipping[scale] : mTotalStandardShipping[scale]));
    form.addQueryItem(QStringLiteral("order[expressDelivery]"), express ? QStringLiteral("1") : QStringLiteral("0"));
    form.addQueryItem(QStringLiteral("order[lines][0][shopComponentId]"), QString::number(mShopComponentId));
    // Encoded once more so that "+", "&" and "=" of the project name survive.
    form.addQueryItem(QStringLiteral("order[lines][0][label]"), QString::fromLatin1(QUrl::toPercentEncoding(label)));
    form.addQueryItem(QStringLiteral("order[lines][0][unitPrice]"), decimal(mUnitPrice[scale]));
    form.addQueryItem(QStringLiteral("order[lines][0][shippingUnitPrice]"),
                      decimal(express ? mExpressShippingUnitPrice[scale] : mStandardShippingUnitPrice[scale]));
    form.addQueryItem(QStringLiteral("order[lines][0][quantity]"), QStringLiteral("1"));
    form.addQueryItem(QStringLiteral("order[lines][0][volume]"), QString::number(mVolume[scale]));
    form.addQueryItem(QStringLiteral("order[lines][0][controlFileName]"), QStringLiteral("preview.jpg"));
    form.addQueryItem(QStringLiteral("order[lines][0][baseFileName]"), QStringLiteral("export_line.zip"));
    // An order request still under way is given up, so that just the newest reply can start an
    // upload.
    dropReply(mOrderCreateReply);
    mOrderCreateReply = send(Method::Post, request, form, &FabZatWrapper::orderCreateFinished);
}

// Takes the upload token and the order id from the reply and goes straight on to uploadOrder,
// which needs both: the id for the path, the token for the body.
void FabZatWrapper::orderCreateFinished()
{
    QNetworkReply* reply = takeReply(mOrderCreateReply);
    if (!reply)
        return;
    const QByteArray body = replyBody(reply);
    if (!replySucceeded(reply, "Error creating order: %s\n"))
    {
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "%s", body.constData());
        emit onOrderUploadFailure();
        return;
    }
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    mUploadToken = object.value(QLatin1String("upload_token")).toString();
    mOrderId = object.value(QLatin1String("id")).toInt();
    uploadOrder();
}

// Writes the form body of the order upload to a file, piece by piece, so that a large archive need
// not be held in memory as a whole. Returns true only if the whole archive was read and written;
// on failure a partial body file may remain.
bool FabZatWrapper::writeOrderBody(const QString& archivePath, const QString& bodyPath, const QString& uploadToken)
{
    QFile archive(archivePath);
    QFile body(bodyPath);
    if (!archive.open(QIODevice::ReadOnly))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't read the order archive \"%s\"",
                       qUtf8Printable(archivePath));
        return false;
    }
    if (!body.open(QIODevice::WriteOnly | QIODevice::Truncate))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't write the order body \"%s\"",
                       qUtf8Printable(bodyPath));
        return false;
    }
    // "%5B" and "%5D" are the encoded brackets, so the two keys are order[uploadToken] and
    // order[file]. The file value comes last because the loop appends it directly.
    const QByteArray head = "order%5BuploadToken%5D=" + uploadToken.toUtf8() + "&order%5Bfile%5D=";
    bool written = body.write(head) == head.size();
    while (written)
    {
        const QByteArray chunk = archive.read(kOrderBodyChunk);
        // A failed read also returns a short or empty chunk and would look like the end of the
        // file, so the error is tested first.
        if (archive.error() != QFileDevice::NoError)
            break;
        // Percent-encoding treats each byte by itself, so the archive may be cut at any position
        // and the encoded pieces still join correctly. Of the base64 characters, "+", "/" and "="
        // are escaped, for example "+" as "%2B".
        const QByteArray encoded = chunk.toPercentEncoding();
        written = body.write(encoded) == encoded.size();
        // A chunk that is not full marks the end. If the size is an exact multiple of the chunk
        // size, one more read returns an empty chunk, which writes nothing and ends the loop.
        if (chunk.size() < kOrderBodyChunk)
            break;
    }
    // Flushed explicitly before closing: close() ignores errors of its own flush, so a full disk
    // could otherwise go unnoticed.
    const bool complete = written && archive.error() == QFileDevice::NoError && body.flush();
    body.close();
    if (!complete || body.error() != QFileDevice::NoError)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't build the order body \"%s\"",
                       qUtf8Printable(bodyPath));
        return false;
    }
    return true;
}

// Builds the body file from the order archive and sends it with PATCH. It expects mOrderId and
// mUploadToken from orderCreateFinished and the encoded archive already in the backup folder; each
// failure before sending emits onOrderUploadFailure.
void FabZatWrapper::uploadOrder()
{
    const std::string base = backupPath();
    QNetworkRequest request;
    if (base.empty() ||
        !buildRequest(QStringLiteral("v1/order/%1/upload").arg(mOrderId), &mPublisherToken, request))
    {
        emit onOrderUploadFailure();
        return;
    }
    request.setRawHeader("Content-Type",
                         "application/x-www-form-urlencoded; boundary=--BOUNDARY--" + mUserToken.toUtf8());
    const QString bodyPath = QString::fromStdString(base + "/export_request");
    if (!writeOrderBody(QString::fromStdString(base + "/export.zip_base64"), bodyPath, mUploadToken))
    {
        emit onOrderUploadFailure();
        return;
    }
    // The previous body file may still feed a running upload: that one ends first.
    dropReply(mOrderUploadReply);
    if (mOrderUploadFile)
    {
        mOrderUploadFile->close();
        mOrderUploadFile->deleteLater();
    }
    // The network manager is the parent, so the file is freed with it at the latest; before that,
    // the next upload replaces it.
    mOrderUploadFile = new QFile(bodyPath, mNetworkManager);
    // If this fails, the unopened file object stays in mOrderUploadFile and the next call disposes
    // of it.
    if (!mOrderUploadFile->open(QIODevice::ReadOnly))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't read the order body \"%s\"",
                       qUtf8Printable(bodyPath));
        emit onOrderUploadFailure();
        return;
    }
    request.setTransferTimeout(mSettings.transferTimeout());
    // The request reads from the file while it runs and does not own it, so the file must stay
    // open until orderUploadFinished closes it.
    mOrderUploadReply = mNetworkManager->sendCustomRequest(request, "PATCH", mOrderUploadFile);
    logRequest("PATCH", request, QUrlQuery());
    connect(mOrderUploadReply, &QNetworkReply::finished, this, &FabZatWrapper::orderUploadFinished);
    connect(mOrderUploadReply, &QNetworkReply::uploadProgress, this, &FabZatWrapper::orderUploadProgress);
}

// Closes the body file and passes on the two checkout addresses from the reply, which is where the
// user continues with the payment.
void FabZatWrapper::orderUploadFinished()
{
    QNetworkReply* reply = takeReply(mOrderUploadReply);
    if (!reply)
        return;
    // Only closed here; the object itself remains until the next uploadOrder schedules its
    // deletion.
    if (mOrderUploadFile)
        mOrderUploadFile->close();
    const QByteArray body = replyBody(reply);
    if (!replySucceeded(reply, "Error uploading order: %s\n"))
    {
        emit onOrderUploadFailure();
        return;
    }
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    mCheckoutBrowserUrl = object.value(QLatin1String("checkout_browser_url")).toString();
    mCheckoutWebViewUrl = object.value(QLatin1String("checkout_webview_url")).toString();
    // A missing state code reads as 0 and therefore counts as not paid.
    const bool paymentDone = object.value(QLatin1String("order_state_code")).toInt() == 2;
    emit onOrderUploadSuccess(mCheckoutBrowserUrl, mCheckoutWebViewUrl, paymentDone);
    // A user name and password within the addresses are removed before they are written to the
    // log.
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "browserUrl : '%s' / webViewUrl : '%s'",
                   qUtf8Printable(QUrl(mCheckoutBrowserUrl).toString(QUrl::RemoveUserInfo)),
                   qUtf8Printable(QUrl(mCheckoutWebViewUrl).toString(QUrl::RemoveUserInfo)));
}
