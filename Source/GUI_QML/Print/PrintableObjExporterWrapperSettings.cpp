// The print preview's settings: scale, material, room-set choice, wall
// thickening, the printed size and the warnings the exporter raises while it
// builds the preview.
#include "GUI_QML/Print/PrintableObjExporterWrapper.h"

#include "Core/Application/Application.h"
#include "Core/Developer/DeveloperModule.h"
#include "Core/Localizer/Localizer.h"
#include "Core/Print/FabZatWrapper.h"
#include "Platform/PlatformSpecifications.h"

#include <QLocale>

#include <set>

namespace qml
{
namespace
{
// Inches per centimetre, as a 32-bit float.
constexpr float kInchesPerCentimetre = 0.39370078f;
} // namespace

// Reads only the split flag of the scale in force, so the answer can change when the scale
// toggles. applyPrintSettings announces it again for that reason.
bool PrintableObjExporterWrapper::exporterModelWasCut(const engine3D::PrintableObjExporter& printExporter)
{
    return printExporter.getPrintScale() == 0 ? printExporter.smallScaleSplit() : printExporter.largeScaleSplit();
}

// Scale 0 is the small one and any other value counts as large. Without an exporter the answer is
// the one for scale 0.
bool PrintableObjExporterWrapper::isScaleSmall() const
{
    const engine3D::PrintableObjExporter* printExporter = exporter();
    return !printExporter || printExporter->getPrintScale() == 0;
}

bool PrintableObjExporterWrapper::isMaterialColor() const
{
    const engine3D::PrintableObjExporter* printExporter = exporter();
    return !printExporter || printExporter->getPrintMaterial() == 0;
}

// An empty text in the price table means that no total is held for this scale, material and
// delivery. The selection then counts as modified before modifiedSincePrice is asked: with only a
// standard price held, choosing express answers true.
bool PrintableObjExporterWrapper::wasModifiedRecently() const
{
    const engine3D::PrintableObjExporter* printExporter = exporter();
    if (!printExporter)
        return true;
    const PriceCell cell = priceCell(*printExporter);
    if (mPrices[cell.scale][cell.material][cell.delivery].isEmpty())
        return true;
    return modifiedSincePrice(*printExporter);
}

// Asks the exporter directly instead of reading mModelWasCut, the copy that refreshModelWasCut
// publishes. False without an exporter.
bool PrintableObjExporterWrapper::modelWasCut() const
{
    const engine3D::PrintableObjExporter* printExporter = exporter();
    return printExporter && exporterModelWasCut(*printExporter);
}

void PrintableObjExporterWrapper::setUnprintableProject(bool unprintable)
{
    storeAndNotify(mUnprintableProject, unprintable, &PrintableObjExporterWrapper::unprintableProjectChanged);
}

void PrintableObjExporterWrapper::setUnprintableProjectAtScale(bool unprintable)
{
    storeAndNotify(mUnprintableProjectAtScale, unprintable, &PrintableObjExporterWrapper::unprintableProjectAtScaleChanged);
}

void PrintableObjExporterWrapper::setUnprintableRooms(const QString& rooms)
{
    storeAndNotify(mUnprintableRooms, rooms, &PrintableObjExporterWrapper::unprintableRoomsChanged);
}

// Goes through storeAndNotify with wallsTooThinChanged, whereas setWallsTooThinSilently writes the
// same member and emits nothing.
void PrintableObjExporterWrapper::setWallsTooThin(bool tooThin)
{
    storeAndNotify(mWallsTooThin, tooThin, &PrintableObjExporterWrapper::wallsTooThinChanged);
}

void PrintableObjExporterWrapper::setNoInternetConnection(bool noConnection)
{
    storeAndNotify(mNoInternetConnection, noConnection, &PrintableObjExporterWrapper::noInternetConnectionChanged);
}

void PrintableObjExporterWrapper::setServiceNotConfigured(bool notConfigured)
{
    storeAndNotify(mServiceNotConfigured, notConfigured, &PrintableObjExporterWrapper::serviceNotConfiguredChanged);
}

void PrintableObjExporterWrapper::setOneRoomRequired(bool required)
{
    storeAndNotify(mOneRoomRequired, required, &PrintableObjExporterWrapper::oneRoomRequiredChanged);
}

// The signal carries the stored member, not a fresh query, so the sync has to come first.
void PrintableObjExporterWrapper::refreshModelWasCut()
{
    syncModelWasCut();
    emit modelWasCutChanged(mModelWasCut);
}

void PrintableObjExporterWrapper::toggleScale()
{
    engine3D::PrintableObjExporter* printExporter = exporter();
    if (!printExporter)
        return;
    // The new scale is written before it is checked, because applyPrintSettings asks for the room
    // sets at the exporter's current scale. It flips the scale back if there are none.
    printExporter->setPrintScale(printExporter->getPrintScale() == 0 ? 1 : 0);
    applyPrintSettings(*printExporter);
}

void PrintableObjExporterWrapper::toggleMaterial()
{
    // Logged ahead of the exporter check, so the event is sent even when there is no exporter and
    // nothing toggles.
    if (platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance())
        platform->analyticsLogEvent("Print3D Material Toggled", false);
    engine3D::PrintableObjExporter* printExporter = exporter();
    if (!printExporter)
        return;
    printExporter->setPrintMaterial(printExporter->getPrintMaterial() == 0
                                        ? engine3D::PrintableObjExporter::e3DPrintMaterialPlain
                                        : engine3D::PrintableObjExporter::e3DPrintMaterialColor);
    applyPrintSettings(*printExporter);
}

// Second half of both toggles: the exporter already holds the new choice when this runs. It either
// refuses a scale without room sets or publishes everything that depends on scale and material,
// then asks for a price if none is held.
void PrintableObjExporterWrapper::applyPrintSettings(engine3D::PrintableObjExporter& printExporter)
{
    if (printExporter.getRoomSetIndicesAtScale().empty())
    {
        // Nothing to print at this scale: the former scale comes back, and
        // the selection falls back from every set to the current one.
        printExporter.setAllRoomSets(false);
        setUnprintableProjectAtScale(true);
        // With two scales, flipping again undoes toggleScale: from 0 it wrote 1, and this writes
        // 0. The return skips the signals below, so QML hears of no scale change.
        printExporter.setPrintScale(printExporter.getPrintScale() == 0 ? 1 : 0);
        return;
    }
    // The selection is set before updateSizeText, which measures the exporter's current room set.
    // RoomSetModel gives the same -1 as the index of its first row, the one for all sets together.
    setCurrentRoomSet(-1);
    emit isScaleSmallChanged(printExporter.getPrintScale() == 0);
    emit isMaterialColorChanged(printExporter.getPrintMaterial() == 0);
    emit wasModifiedRecentlyChanged(modifiedSincePrice(printExporter));
    emitPrices(printExporter);
    emit modelWasCutChanged(exporterModelWasCut(printExporter));
    updateSizeText();
    updateUnprintableRooms();
    // Has to run before the price decision below, which reads mModelWasCut.
    refreshModelWasCut();
    // One total for either delivery is enough to skip the request. At the large scale in plain
    // material the cell starts with 1, 1, so mPrices[1][1][0] and mPrices[1][1][1] must both be
    // empty before a price is asked.
    const PriceCell cell = priceCell(printExporter);
    // A model cut to the printer is not priced: QML shows the warning instead.
    if (!mModelWasCut && mPrices[cell.scale][cell.material][0].isEmpty() &&
        mPrices[cell.scale][cell.material][1].isEmpty())
        askPrice(false, false);
}

void PrintableObjExporterWrapper::setCurrentRoomSet(int index)
{
    if (engine3D::PrintableObjExporter* printExporter = exporter())
        printExporter->setCurrentRoomSet(index);
}

// Withdrawing the warning also matters for the order: setPreviewStep refuses the login while walls
// are too thin.
void PrintableObjExporterWrapper::thickenWalls()
{
    if (platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance())
        platform->analyticsLogEvent("Print3D_Thicken_Walls_Accepted", false);
    core::DeveloperModule::thickenWalls("PrintableObjExporterWrapper::thickenWalls");
    setWallsTooThin(false);
}

// Builds the text as extents.y, extents.x and height, each with two decimals in the system locale
// and its own unit. Without an application or localizer the unit is centimetres. Without an
// exporter the former text stays and no signal goes out.
void PrintableObjExporterWrapper::updateSizeText()
{
    const engine3D::PrintableObjExporter* printExporter = exporter();
    if (!printExporter)
        return;
    const core::Application* application = core::Application::instance();
    const core::Localizer* localizer = application ? application->localizer() : nullptr;
    const bool metres = !localizer || localizer->isInMeters();
    const float unitFactor = metres ? 1.0f : kInchesPerCentimetre;
    const QString unit = metres ? QStringLiteral("cm") : QStringLiteral("\"");
    const float scaleFactor = printExporter->getPrintScale() == 0 ? 1.0f : 2.0f;
    // The extents are centimetres at the small scale; the height is already
    // the printed one.
    const math::Vector2<float> extents = printExporter->getCurrentRoomSetSize();
    // At the large scale, extents of x 10 and y 8 with a height of 5 give 16, 20 and 5, so an
    // English locale shows "16.00cm x 20.00cm x 5.00cm". In inches the same model reads 6.30, 7.87
    // and 1.97. Only the two extents take the scale factor.
    const float values[3] = {extents.y * scaleFactor * unitFactor, extents.x * scaleFactor * unitFactor,
                             printExporter->getMaxRoomSetSize() * unitFactor};
    const QLocale locale = QLocale::system();
    QStringList texts;
    for (const float value : values)
        texts.append(locale.toString(static_cast<double>(value), 'f', 2) + unit);
    mDimensionsString = texts.join(QStringLiteral(" x "));
    emit dimensionsStringChanged(mDimensionsString);
}

void PrintableObjExporterWrapper::updateUnprintableRooms()
{
    const engine3D::PrintableObjExporter* printExporter = exporter();
    if (!printExporter)
        return;
    const std::vector<QString>& listed = printExporter->unprintableRoomNames(printExporter->getPrintScale());
    // The set drops repeated names and sorts the rest, so Kitchen, Bath, Kitchen becomes "Bath,
    // Kitchen".
    const std::set<QString> names(listed.begin(), listed.end());
    // An empty list keeps the names shown for the last scale that had some.
    if (names.empty())
        return;
    QStringList joined;
    for (const QString& name : names)
        joined.append(name);
    setUnprintableRooms(joined.join(QStringLiteral(", ")));
}

// Turns the exporter's state into table indices. Any value other than 0 becomes 1, which keeps
// each index inside the two-entry dimensions of the price tables. The exporter must already have
// its order client, since the delivery choice is read from it.
PrintableObjExporterWrapper::PriceCell PrintableObjExporterWrapper::priceCell(
    const engine3D::PrintableObjExporter& printExporter)
{
    return {printExporter.getPrintScale() == 0 ? 0 : 1, printExporter.getPrintMaterial() == 0 ? 0 : 1,
            printExporter.fabZatWrapper()->expressDelivery() ? 1 : 0};
}

// Totals and delivery prices depend on the delivery choice; promo totals, VAT and unit prices are
// held by scale and material alone. The delivery price goes out three times: for the chosen
// delivery, then for standard and express, so that both can be shown side by side.
void PrintableObjExporterWrapper::emitPrices(const engine3D::PrintableObjExporter& printExporter)
{
    const PriceCell cell = priceCell(printExporter);
    emit priceChanged(mPrices[cell.scale][cell.material][cell.delivery]);
    emit totalPromoCodeChanged(mTotalPromoCodes[cell.scale][cell.material]);
    emit vatChanged(mVats[cell.scale][cell.material]);
    emit unitPriceChanged(mUnitPrices[cell.scale][cell.material]);
    emit deliveryPriceChanged(mDeliveryPrices[cell.scale][cell.material][cell.delivery]);
    emit deliveryPriceStandardChanged(mDeliveryPrices[cell.scale][cell.material][0]);
    emit deliveryPriceExpressChanged(mDeliveryPrices[cell.scale][cell.material][1]);
}
} // namespace qml
