#pragma once

namespace core
{
// What the scene entities ask of the print preview's interface wrapper. The
// default shows no scale.
class IPrintableObjExporterWrapper
{
public:
    virtual ~IPrintableObjExporterWrapper() = default;

    // Whether the preview shows the printed scale (the ruler around the print
    // area). An observable value: an implementation reads it with dependency
    // recording, so that a binding reading it follows a switch.
    virtual bool scaleVisible() const { return false; }
};
} // namespace core
