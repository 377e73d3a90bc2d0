#pragma once

namespace proto::arch
{
class Storey;
}

namespace arch
{
// Checks the numbers of a storey's message before the storey is built from
// it. A value that is not a finite number would reach the geometry and the
// spatial indexes, which can neither hold nor remove an invalid box. Meta
// data, which no geometry reads, is left as it is.
class FiniteNumbersRepair
{
public:
    // False, with repaired untouched, when every number of message is finite.
    // Otherwise repaired is message with each such number repaired or its
    // element dropped, one ERROR line naming each element:
    // - a node at a position that is not finite is dropped, and the lists and
    //   control points naming it forget it; its sides' heights and
    //   thicknesses take the defaults given;
    // - a wire, a comment or a plan holding one is dropped;
    // - an object's transform component takes the identity's (position 0, no
    //   rotation, scale 1); its records holding one are dropped;
    // - any other value is cleared when optional (the loader's default), 0
    //   when required.
    static bool repair(const proto::arch::Storey& message, float defaultHeight, float defaultThickness,
                       proto::arch::Storey& repaired);
};
} // namespace arch
