#pragma once

namespace core
{
// What the application asks of the printable-model exporter. The defaults
// do nothing and answer the colour material.
class IPrintExporter
{
public:
    virtual ~IPrintExporter() = default;

    // Starts preparing the scene for the print preview.
    virtual void enterPrintMode() {}
    // The material of the printed model: 0 its colours, 1 plain white. An
    // observable value: an implementation reads it with dependency
    // recording, so that a binding reading it follows a switch.
    virtual int getPrintMaterial() const { return 0; }
};
} // namespace core
