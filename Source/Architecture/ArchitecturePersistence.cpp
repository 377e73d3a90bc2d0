/*
 * Writes an architecture to its protobuf message, reads it back and logs its contents. Saving
 * takes the current storey, the two default settings, the environment and the levels. Loading
 * works on a live architecture: it replaces the environment first, then tears down the storeys and
 * fills a new one from the message, then swaps the levels. The default settings come last and keep
 * their current value wherever the message has no usable one. Both directions handle a single
 * storey.
 */
#include "Architecture/Architecture.h"

#include "Architecture/ArchitectureListener.h"
#include "Architecture/Environment.h"
#include "Architecture/FiniteNumbersRepair.h"
#include "Architecture/NodeList.h"
#include "Architecture/Storey.h"
#include "Architecture/StoreyDesc.h"
#include "Architecture/architecture.pb.h"
#include "Utilities/Log.h"

#include <cmath>
#include <tuple>

namespace arch
{
void Architecture::save(proto::arch::Architecture& message) const
{
    Storey* storey = mCurrentStorey.get();
    // Without a current storey the message stays untouched: the defaults, the environment and the
    // levels are left out as well.
    if (!storey)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "No current storey to save");
        return;
    }
    // add_storeys() appends while load() reads only storeys(0), so the message has to come in
    // without storeys.
    storey->save(*message.add_storeys());
    message.set_default_height(mDefaultHeight.get());
    message.set_default_wall_thickness(mDefaultWallThickness.get());
    // With no environment an empty one is still written, because mutable_environment() marks the
    // field as present.
    if (mEnvironment)
        mEnvironment->save(*message.mutable_environment());
    else
        message.mutable_environment();
    for (const StoreyDesc* desc : mStoreyDescs.get())
    {
        proto::arch::StoreyDesc* entry = message.add_storeydescs();
        entry->set_altitude(desc->mAltitude);
        entry->set_name(desc->mName);
        entry->set_status(static_cast<uint32_t>(desc->mStatus));
    }
}

void Architecture::destroyStoreys()
{
    // Cleared first: a storey deleted with its elements would leak them and
    // leave their registry entries pointing into it.
    while (!mStoreys.empty())
    {
        // The current storey goes first, then whichever is last in the list. The loop ends only
        // because destroyStorey() takes the storey out of mStoreys.
        Storey* storey = mCurrentStorey.value() ? mCurrentStorey.value() : mStoreys.back().get();
        storey->clear();
        destroyStorey(storey);
    }
}

void Architecture::load(const proto::arch::Architecture& message, int32_t version)
{
    destroyEnvironment();
    // A message without the flag leaves mV2Project as it was before the load.
    if (message.has_v2project())
        mV2Project = message.v2project();
    Environment* environment = createDefaultEnvironment();
    // Holds the message's version while the environment and the storey load; the last line of
    // load() puts mVersion back, so an early return added in between would leave the wrong version
    // behind.
    mLoadedVersion = version;
    environment->load(message.environment());

    destroyStoreys();
    // The old storeys are gone by now, so a message without storeys leaves the architecture with
    // none.
    if (message.storeys_size() != 0)
    {
        // With three storeys in the message, the first is loaded and the log reports 2 others.
        if (message.storeys_size() > 1)
            utilities::log(eLogLevelError, __FILE__, __LINE__, "Only the first storey is loaded, %d others are ignored",
                           message.storeys_size() - 1);
        createStorey()->load(message.storeys(0));
    }

    // A message without levels leaves the present ones alone. One whose levels are all dropped
    // below still replaces them, with an empty list.
    if (message.storeydescs_size() != 0)
    {
        std::vector<StoreyDesc*> descs;
        descs.reserve(static_cast<size_t>(message.storeydescs_size()));
        for (const proto::arch::StoreyDesc& entry : message.storeydescs())
        {
            if (!FiniteNumbersRepair::usableCoordinate(entry.altitude()))
            {
                utilities::log(eLogLevelError, __FILE__, __LINE__, "Level \"%s\" at an altitude %s: dropped",
                               entry.name().c_str(),
                               std::isfinite(entry.altitude()) ? "out of the model's range" : "that is not a finite number");
                continue;
            }
            // A level stored without a status gets status 1. The new objects are raw pointers that
            // pass to the architecture in replaceStoreyDescs().
            descs.push_back(new StoreyDesc(entry.altitude(), entry.name(),
                                           entry.has_status() ? static_cast<int>(entry.status()) : 1));
        }
        // From here until replaceStoreyDescs() the list holds deleted pointers, so nothing may
        // read the levels in between.
        for (StoreyDesc* desc : mStoreyDescs.cachedValue())
            delete desc;
        // The next read derives the levels again, keeping a loaded one (with
        // its name and status) wherever a level still stands.
        replaceStoreyDescs(descs);
    }

    // A message read partially may lack the settings: the current ones stay.
    // So may a damaged one, or hold values that are not finite numbers or out
    // of the model's range.
    for (auto [present, value, setting, name, usable] :
         {std::make_tuple(message.has_default_height(), message.default_height(), &mDefaultHeight, "default height",
                          &FiniteNumbersRepair::usableHeight),
          std::make_tuple(message.has_default_wall_thickness(), message.default_wall_thickness(),
                          &mDefaultWallThickness, "default wall thickness", &FiniteNumbersRepair::usableThickness)})
    {
        // An absent value is skipped silently; one that is present but unusable is logged and
        // leaves the setting unchanged. Both settings share this test, which is why their tuples
        // must have the same type.
        if (present && usable(value))
            setting->set(value);
        else if (present)
            utilities::log(eLogLevelError, __FILE__, __LINE__, "The %s is %s: ignored", name,
                           std::isfinite(value) ? "out of the model's range" : "not a finite number");
    }
    mLoadedVersion = mVersion;
}

void Architecture::dump() const
{
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "ARCHITECTURE ===============================");
    Storey* storey = mCurrentStorey.get();
    std::vector<Object*> objects;
    // Objects are gathered from the architecture rather than from the storey pointer, so this
    // count needs no null check, unlike the others, which fall back to 0.
    getObjects(objects);
    // The log format uses %d, and a size_t passed through variable arguments would not match it.
    auto count = [](size_t size) { return static_cast<int>(size); };
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "  Nb walls : %d", storey ? count(storey->walls().size()) : 0);
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "  Nb rooms : %d", storey ? count(storey->rooms().size()) : 0);
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "  Nb control points : %d",
                   storey ? count(storey->controlPoints().size()) : 0);
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "  Nb objects : %d", count(objects.size()));
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "  Nb total nodes : %d", storey ? count(storey->nodes().size()) : 0);
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "  Nb nodes lists : %d",
                   storey ? count(storey->nodeLists().size()) : 0);
    if (storey)
        for (const NodeList* list : storey->nodeLists())
        {
            utilities::log(eLogLevelInfo, __FILE__, __LINE__, "   Node list id : %d", static_cast<int>(list->getId().value()));
            utilities::log(eLogLevelInfo, __FILE__, __LINE__, "   Node list closed : %s", list->closed() ? "true" : "false");
            utilities::log(eLogLevelInfo, __FILE__, __LINE__, "   Nb nodes : %d", static_cast<int>(list->nodeCount()));
            utilities::log(eLogLevelInfo, __FILE__, __LINE__, "   --------------------------------------");
        }
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "============================================");
}
} // namespace arch
