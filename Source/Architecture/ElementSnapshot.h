#pragma once

#include "Architecture/EElementType.h"
#include "Architecture/Id.h"

namespace arch
{
class Element;
class Storey;

// What the storey needs to build an element again: its identity. The kinds'
// snapshots add the values their elements are built with. Plain values that
// name other elements by id only.
struct ElementSnapshot
{
    // The invalid id asks for a new one.
    Id id;
    EElementType type = eElementTypeElement;
    // The element's storey when taken from an element; null when filled by hand.
    Storey* storey = nullptr;

    ElementSnapshot() = default;
    explicit ElementSnapshot(EElementType kind) : type(kind) {}
    explicit ElementSnapshot(const Element& element);
};
} // namespace arch
