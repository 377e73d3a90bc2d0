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
    // The material the print is made of (1: white). An observable value: an
    // implementation reads it with dependency recording, so that a binding
    // reading it follows it.
    virtual int getPrintMaterial() const { return 0; }
};
} // namespace core
