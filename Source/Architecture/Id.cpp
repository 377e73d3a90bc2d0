/*
 * Moves ids between the model and their protobuf messages, with the older bare number taking
 * precedence when an identity message carries it.
 */
#include "Architecture/Id.h"

#include "Architecture/architecture.pb.h"

namespace arch
{
const Id Id::INVALID;

void Id::load(const proto::arch::Id& message)
{
    mValue = message.value();
}

void Id::save(proto::arch::Id& message) const
{
    message.set_value(mValue);
}

Id Id::fromIdentifier(const proto::arch::Identifier& message)
{
    if (message.has_deprecated_id())
        return Id(message.deprecated_id());
    Id id;
    id.load(message.id());
    return id;
}
} // namespace arch
