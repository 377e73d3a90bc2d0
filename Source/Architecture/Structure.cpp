/*
 * Marks an element as a structure in its type and type mask; loading and saving pass the nested
 * super message on to Element.
 */
#include "Architecture/Structure.h"

#include "Architecture/architecture.pb.h"

namespace arch
{
Structure::Structure(Storey* storey, Id id) : Element(storey, id)
{
    mType = eElementTypeStructure;
    mTypeMask |= 1u << eElementTypeStructure;
}

void Structure::load(const proto::arch::Structure& message)
{
    Element::load(message.super());
}

void Structure::save(proto::arch::Structure& message) const
{
    Element::save(*message.mutable_super());
}
} // namespace arch
