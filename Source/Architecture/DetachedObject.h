#pragma once

#include "Architecture/ConstraintSurface.h"
#include "Architecture/Id.h"

namespace arch
{
class Object;

// An object cut off from a node or a room that is going away, with the
// surface it stood on: where it can be attached again once the deletion is
// over.
struct DetachedObject
{
    Object* object = nullptr;
    ConstraintSurface surface;
    // The id of the surface's element when it was recorded (invalid for the
    // ground): the surface holds the object again only while that id still
    // names the same element. The element may go before the deletion ends
    // (a room goes with the ring its wall's deletion opens), and its pointer
    // must not be followed then.
    Id surfaceOwner;
};
} // namespace arch
