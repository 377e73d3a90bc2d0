/*
 * Copies an element's id, kind and storey pointer, keeping no pointer to the element.
 */
#include "Architecture/ElementSnapshot.h"

#include "Architecture/Element.h"

namespace arch
{
ElementSnapshot::ElementSnapshot(const Element& element)
    : id(element.getId()), type(element.type()), storey(element.storey())
{
}
} // namespace arch
