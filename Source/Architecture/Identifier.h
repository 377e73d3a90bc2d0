#pragma once

#include "Architecture/Id.h"

namespace arch
{
class Element;

// What the architecture's registry holds: anything with an id, the elements
// of the storey and the environment.
class Identifier
{
public:
    explicit Identifier(Id id = Id()) : mId(id) {}
    virtual ~Identifier() = default;
    Identifier(const Identifier&) = delete;
    Identifier& operator=(const Identifier&) = delete;

    Id getId() const { return mId; }

    // This identifier as an element of a storey, null for the environment.
    virtual Element* asElement() { return nullptr; }
    virtual const Element* asElement() const { return nullptr; }

protected:
    Id mId;
};
} // namespace arch
