#include "Architecture/Storey.h"

#include "Architecture/Architecture.h"
#include "Architecture/Catalogue.h"
#include "Architecture/CreateObjectCommand.h"
#include "Architecture/DestroyObjectCommand.h"
#include "Architecture/Node.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/ObjectTransformMessage.h"
#include "Architecture/SamePlace.h"
#include "Architecture/StoreyNodeFactory.h"
#include "Architecture/architecture.pb.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <map>

namespace arch
{
Object* Storey::createObject(const ObjectSnapshot& snapshot)
{
    if (!canRecord("createObject"))
        return nullptr;
    ObjectSnapshot completed = snapshot;
    if (completed.id == Id::INVALID)
        completed.id = mArchitecture->newId();
    if (completed.id == Id::INVALID)
        return nullptr;
    if (!mArchitecture->pushCommand(new CreateObjectCommand(completed, this)))
        return nullptr;
    return object(completed.id);
}

void Storey::destroyObject(Object* object)
{
    if (!object || !canRecord("destroyObject"))
        return;
    // What the snapshot does not carry goes by its own commands first, so
    // that undo restores it once the object is back.
    object->clearStoredMaterials();
    object->setConstraint(ObjectConstraint());
    // The object's own records go before what it carries is dealt with: in
    // a loop of objects carrying each other, the destruction then never
    // comes back to it, and undo restores its records only once the
    // objects they name exist again.
    object->setConstraints2(std::vector<ObjectConstraint2>());
    // Before the destruction, so that undo finds the object back when it
    // gives the objects it carried their records again.
    for (Object* child : std::vector<Object*>(object->getChildObjects()))
        child->detachFromObject(object);
    releaseCarriedObjects(*object);
    mArchitecture->pushCommand(new DestroyObjectCommand(object, this));
}

void Storey::dropUnfittingLegacyRecords()
{
    const auto dropUnfitting = [](NodeList*& list, Node*& start) {
        if (!start)
            return;
        if (!list)
        {
            start = nullptr;
        }
        else if (!start->nextNode() || start->nodeList() != list)
        {
            list = nullptr;
            start = nullptr;
        }
    };
    for (Object* object : std::vector<Object*>(mObjects.get()))
    {
        ObjectConstraint record = object->constraint();
        dropUnfitting(record.nodeList, record.prevNode);
        dropUnfitting(record.secondaryNodeList, record.secondaryPrevNode);
        object->setConstraintWithoutCommand(record);
    }
}

void Storey::reexpressObjectRecords(const std::map<Id, math::Transform3>& savedPlaces)
{
    for (Object* object : std::vector<Object*>(mObjects.get()))
    {
        const math::Transform3 world = object->transform();
        std::vector<ObjectConstraint2> records = object->constraints2();
        const bool found = std::all_of(records.begin(), records.end(), [object](const ObjectConstraint2& record) {
            return !record.getSurface(object->localBox()).id.empty();
        });
        // Records found on their surfaces are what placed the object, and
        // stay as saved, so that reopening and saving gives back the same
        // bytes. Several records together: the solver starts from the
        // first and brings the object against the surfaces of all, so no
        // record on its own gives the place, and rewritten one by one for
        // it they would start the solver elsewhere and move the object. A
        // single record: when the object stands where the file put it; it
        // may ask for more than the object gets (a window over the wall's
        // top comes down to it), and asks for it again once the wall grows,
        // as it did before the save.
        if (found && records.size() > 1)
            continue;
        const auto saved = savedPlaces.find(object->getId());
        if (found && saved != savedPlaces.end() && samePlace(saved->second, world))
            continue;
        // A record that already gives the place keeps its numbers: going
        // through the surface's frame and back changes their last digits,
        // and every reload would then save other bytes.
        for (ObjectConstraint2& record : records)
            if (!samePlace(record.computeWorldTransform(object->localBox()), world))
                record.setWorldTransform(object->localBox(), world);
        object->setConstraints2WithoutCommand(records);
    }
}

std::map<Id, math::Transform3> Storey::loadObjects(const proto::arch::Storey& message)
{
    std::map<Id, math::Transform3> savedPlaces;
    if (message.objects_size() == 0)
        return savedPlaces;
    const Catalogue* catalogue = mArchitecture->catalogue();
    if (!catalogue)
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "No catalogue: every loaded object gets the attachment rule 0");
    StoreyNodeFactory* factory = mArchitecture->storeyNodeFactory();

    std::vector<Object*> built;
    built.reserve(static_cast<size_t>(message.objects_size()));
    for (const proto::arch::Object& entry : message.objects())
    {
        ObjectSnapshot snapshot;
        snapshot.constraintType = ConstraintTypeWallCollision;
        snapshot.typeName = entry.type_name();
        if (catalogue)
            if (const std::optional<EConstraintType> type = catalogue->constraintType(snapshot.typeName))
                snapshot.constraintType = *type;
        snapshot.transform = ObjectTransformMessage::read(entry);
        snapshot.id = Id::fromIdentifier(entry.super().super());
        // No element carries 0, and an id some element already holds would
        // make two holders: both get a fresh id.
        if (snapshot.id.value() == 0 || mArchitecture->element(snapshot.id))
            snapshot.id = Id::INVALID;

        Object* object = factory ? factory->createObject(*this, snapshot) : nullptr;
        if (!object)
        {
            // Kept as read, and its id stays reserved: saving writes it back.
            utilities::log(eLogLevelError, __FILE__, __LINE__, "Null object \"%s\"", snapshot.typeName.c_str());
            mUnbuiltObjects.push_back(entry.SerializePartialAsString());
            built.push_back(nullptr);
            continue;
        }
        object->load(entry);
        savedPlaces[object->getId()] = snapshot.transform;
        built.push_back(object);
    }

    // A record may name any object: all exist before the first is read.
    for (size_t i = 0; i < built.size(); ++i)
        if (built[i])
        {
            built[i]->loadConstraint(message.objects(static_cast<int>(i)));
            queueObject(built[i]);
            if (built[i]->constraintType() == ConstraintTypeRoof)
            {
                mPendingRoofObjects.insert(built[i]);
                mRoofObjectRevision.set(mRoofObjectRevision.value() + 1u);
            }
        }
    return savedPlaces;
}
} // namespace arch
