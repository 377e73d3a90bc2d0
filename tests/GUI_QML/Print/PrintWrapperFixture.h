#pragma once

#include "PriceOrderFixture.h"

#include "Core/Print/FabZatWrapper.h"
#include "Core/Print/PrintableObjExporter.h"
#include "GUI_QML/Print/CountryModel.h"
#include "GUI_QML/Print/ExcludedObjectModel.h"
#include "GUI_QML/Print/PrintableObjExporterWrapper.h"
#include "GUI_QML/Print/RoomModel.h"
#include "GUI_QML/Print/RoomSetModel.h"

#include <QMetaMethod>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qml
{
// The wrapper's price tables and the order's state.
class PrintableObjExporterWrapperTestPeer
{
public:
    static QString& total(PrintableObjExporterWrapper& wrapper, int scale, int material, int delivery)
    {
        return wrapper.mPrices[scale][material][delivery];
    }
    static QString& delivery(PrintableObjExporterWrapper& wrapper, int scale, int material, int delivery)
    {
        return wrapper.mDeliveryPrices[scale][material][delivery];
    }
    static QString& vat(PrintableObjExporterWrapper& wrapper, int scale, int material)
    {
        return wrapper.mVats[scale][material];
    }
    static QString& unitPrice(PrintableObjExporterWrapper& wrapper, int scale, int material)
    {
        return wrapper.mUnitPrices[scale][material];
    }
    static QString& promo(PrintableObjExporterWrapper& wrapper, int scale, int material)
    {
        return wrapper.mTotalPromoCodes[scale][material];
    }
    // The step the running request leads to.
    static int& requestedStep(PrintableObjExporterWrapper& wrapper) { return wrapper.mRequestedStep; }
    // After the next price reply, go on to the address submission.
    static bool& continueToRecap(PrintableObjExporterWrapper& wrapper) { return wrapper.mContinueToRecap; }
    // The answer to whether the checkout page can open in the embedded view.
    static std::function<bool()>& embeddedWebView(PrintableObjExporterWrapper& wrapper)
    {
        return wrapper.mEmbeddedWebViewAvailable;
    }
};
} // namespace qml

namespace printwrappertest
{
// Counts every signal of an object by name ("previewStepChanged") and keeps
// the arguments of each emission.
class AllSignals
{
public:
    explicit AllSignals(QObject& object)
    {
        const QMetaObject* meta = object.metaObject();
        for (int index = meta->methodOffset(); index < meta->methodCount(); ++index)
        {
            const QMetaMethod method = meta->method(index);
            if (method.methodType() == QMetaMethod::Signal)
                mSpies.push_back(std::make_unique<QSignalSpy>(&object, method));
        }
    }
    // Emissions of the named signal.
    const QSignalSpy& operator[](const std::string& name) const
    {
        for (const std::unique_ptr<QSignalSpy>& spy : mSpies)
            if (spy->signal().startsWith(QByteArray::fromStdString(name + "(")))
                return *spy;
        ADD_FAILURE() << "no signal " << name;
        return *mSpies.front();
    }
    // Every signal emitted so far, with its count, e.g. "previewStepChanged:2".
    std::vector<std::string> emitted() const
    {
        std::vector<std::string> names;
        for (const std::unique_ptr<QSignalSpy>& spy : mSpies)
            if (!spy->isEmpty())
            {
                const QByteArray signal = spy->signal();
                names.push_back(signal.left(signal.indexOf('(')).toStdString() + ":" +
                                std::to_string(spy->count()));
            }
        return names;
    }
    void clear()
    {
        for (std::unique_ptr<QSignalSpy>& spy : mSpies)
            spy->clear();
    }

private:
    std::vector<std::unique_ptr<QSignalSpy>> mSpies;
};

// The price fixture of the print exporter (a started application on the
// engine harness, plans drawn through the site, the order service played by
// a scripted service) with the print wrapper made over it, as the engine
// set-up makes it: it takes the application's wrapper slot.
class PrintWrapperFixture : public printtest::PriceOrderFixture
{
protected:
    using Exporter = engine3D::PrintableObjExporter;
    using Peer = qml::PrintableObjExporterWrapperTestPeer;

    // Separate rooms of 4 x 4 m, 10 m apart: one room set each.
    void separateRooms(int count)
    {
        for (int index = 0; index < count; ++index)
            rectangle(10.0f * float(index), 0.0f, 4.0f, 4.0f);
    }
    // The order client's connection: the publisher token and the countries
    // (sorted by the client, so listed here in their order).
    void scriptConnection(const std::vector<testsupport::orderservice::CountryEntry>& countries)
    {
        namespace orderservice = testsupport::orderservice;
        orders.script("POST", "oauth/v2/token",
                      {testsupport::ScriptedReply::answer(
                          "200 OK", orderservice::token(printtest::kOrderToken, printtest::kOrderRefreshToken))});
        orders.script("GET", "v1/countries",
                      {testsupport::ScriptedReply::answer("200 OK", orderservice::countries(countries))});
    }
    int tokenRequests() const { return int(orders.requestsTo("POST", "oauth/v2/token").size()); }

    // The preview without the price it asks for itself: the print wrapper
    // leaves the application's wrapper slot to the recording one while the
    // preview is prepared, so that no request of its own runs beside a
    // test's.
    Exporter& enterPreviewWithoutPrice()
    {
        application().setPrintableObjExporterWrapper(&wrapper);
        Exporter& exporter = enterPreview();
        application().setPrintableObjExporterWrapper(&print);
        finish(exporter);
        return exporter;
    }

    std::unique_ptr<qml::PrintableObjExporterWrapper> printWrapper =
        std::make_unique<qml::PrintableObjExporterWrapper>();
    qml::PrintableObjExporterWrapper& print = *printWrapper;
};
} // namespace printwrappertest
