#pragma once

#include "Architecture/ConstraintSurface.h"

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
};
} // namespace arch
