#pragma once

// The storey's object cells, complete where the storey is made and destroyed
// (Storey.cpp) and where its object index lives (StoreyObjectIndex.cpp).

#include "Architecture/Storey.h"
#include "Utilities/Property.h"

namespace arch
{
// A cell's value counts the changes of the index inside it; evaluating it
// first brings the index up to date. A change inside it makes it dirty, and
// so does an object turning dirty inside it, which leaves its readers only
// maybe dirty: a reader runs again only when the count of one of its cells
// moved. An object that enters the cell, or is made in it, is seen because
// the cell's readers bring the index up to date before they are read
// (DeferredReadWork).
// A roof cell reads the roofs' revision instead and brings the index up to
// date without recording the other objects: the readers of the roofs (the
// walls' and rooms' roof cuts, all of them) are not even maybe dirty when a
// door moves.
class Storey::ObjectCell
{
public:
    ObjectCell(Storey* storey, bool roofs) : mStorey(storey), mRoofs(roofs)
    {
        if (!roofs)
            value.markDependsOnDeferredWork();
    }
    unsigned binding()
    {
        if (mRoofs)
            mStorey->flushObjects(true);
        else
            mStorey->evaluateQueuedObjects();
        return changes;
    }
    void emptySlot() {}

    Storey* mStorey;
    bool mRoofs;
    unsigned changes = 0;
    utilities::Property<unsigned, ObjectCell, &ObjectCell::binding, &ObjectCell::emptySlot> value{this};
};
} // namespace arch
