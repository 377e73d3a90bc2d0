#pragma once

#include <string>

namespace core
{
// What the scene entities and the printable-model exporter ask of the print
// preview's interface wrapper, on the GUI thread. The defaults show no scale
// and do nothing.
class IPrintableObjExporterWrapper
{
public:
    virtual ~IPrintableObjExporterWrapper() = default;

    // Whether the preview shows the printed scale (the ruler around the print
    // area). An observable value: an implementation reads it with dependency
    // recording, so that a binding reading it follows a switch.
    virtual bool scaleVisible() const { return false; }

    // The print mode is entered: the dialog starts over.
    virtual void reset() {}
    // The progress text, a localisation key.
    virtual void setProgressText(const std::string& /*key*/) {}
    // The content server could not be reached.
    virtual void setNoInternetConnection(bool /*noConnection*/) {}
    // No content server is configured: told before setNoInternetConnection,
    // so that the interface names that cause rather than the connection.
    virtual void setServiceNotConfigured(bool /*notConfigured*/) {}
    // Nothing of the project can be printed.
    virtual void setUnprintableProject(bool /*unprintable*/) {}
    // The preview's wall check, stored without telling the interface.
    virtual void setWallsTooThinSilently(bool /*tooThin*/) {}
    // Takes the exporter's cut flag for its current scale, without telling
    // the interface.
    virtual void syncModelWasCut() {}
    // Recomputes the printed size shown.
    virtual void updateSizeText() {}
    // Asks the price, exporting the model first when exportPrint is set.
    virtual void askPrice(bool /*exportPrint*/, bool /*continueToRecap*/) {}
};
} // namespace core
