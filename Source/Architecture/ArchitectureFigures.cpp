/*
 * Supplies the area and wire length figures by forwarding to the current storey; one helper takes
 * the Storey getter as a member pointer, so the three bindings treat a storey that is not there
 * alike.
 */
#include "Architecture/Architecture.h"

#include "Architecture/Storey.h"

namespace arch
{
namespace
{
// The current storey's figure, both reads recorded; 0 without a storey.
float currentStoreyFigure(const Architecture& architecture, float (Storey::*figure)() const)
{
    const Storey* storey = architecture.currentStorey();
    return storey ? (storey->*figure)() : 0.0f;
}
} // namespace

float Architecture::indoorAreaSizeBinding()
{
    return currentStoreyFigure(*this, &Storey::indoorAreaSize);
}

float Architecture::outdoorAreaSizeBinding()
{
    return currentStoreyFigure(*this, &Storey::outdoorAreaSize);
}

float Architecture::wiresLengthBinding()
{
    return currentStoreyFigure(*this, &Storey::wiresLength);
}
} // namespace arch
