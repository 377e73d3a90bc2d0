#pragma once

#include <cstdint>

namespace proto
{
namespace arch
{
class Id;
class Identifier;
}
} // namespace proto

namespace arch
{
// The identity of a model element: one unsigned 32-bit value. The default id
// is the invalid one, 0xFFFFFFFF, which orders after every valid id.
class Id
{
public:
    static const Id INVALID;

    constexpr Id() = default;
    constexpr explicit Id(uint32_t value) : mValue(value) {}

    constexpr uint32_t value() const { return mValue; }
    constexpr bool isValid() const { return mValue != 0xFFFFFFFFu; }

    constexpr bool operator==(Id o) const { return mValue == o.mValue; }
    constexpr bool operator!=(Id o) const { return mValue != o.mValue; }
    constexpr bool operator<(Id o) const { return mValue < o.mValue; }
    constexpr bool operator<=(Id o) const { return mValue <= o.mValue; }
    constexpr bool operator>(Id o) const { return mValue > o.mValue; }
    constexpr bool operator>=(Id o) const { return mValue >= o.mValue; }

    // A message without its value reads as 0, the message default.
    void load(const proto::arch::Id& message);
    void save(proto::arch::Id& message) const;
    // The id an identity message carries: its `deprecated_id` when present,
    // otherwise its `id` (0 when that is absent too).
    static Id fromIdentifier(const proto::arch::Identifier& message);

private:
    uint32_t mValue = 0xFFFFFFFFu;
};

// Calls visit(id) for every bare number of an older repeated field, then for
// every id message of its successor, in stored order.
template <typename Numbers, typename Messages, typename Visit>
void forEachStoredId(const Numbers& numbers, const Messages& messages, Visit visit)
{
    for (uint32_t value : numbers)
        visit(Id(value));
    for (const auto& message : messages)
    {
        Id id;
        id.load(message);
        visit(id);
    }
}
} // namespace arch
