#pragma once

namespace core
{
// What the application asks of the printable-model exporter. The default
// does nothing.
class IPrintExporter
{
public:
    virtual ~IPrintExporter() = default;

    // Starts preparing the scene for the print preview.
    virtual void enterPrintMode() {}
};
} // namespace core
