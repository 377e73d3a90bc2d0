/*
 * Builds text reports about lists of materials and objects without changing the records; a list
 * with nothing to report gives an empty text. Both public checks first run idSections, with small
 * functions that tell it where a record keeps its id and category references. They then group the
 * records by category and order, and addOrderLines writes a line for each position held by more
 * than one record. For objects the same groups also fill a map of conflicts.
 */
#include "Core/DatabaseManager/DatabaseManager.h"

#include "Core/DatabaseManager/MaterialInformation.h"
#include "Core/DatabaseManager/ObjectInformation.h"
#include "Utilities/StringUtils.h"

#include <set>

// Reports of what loading accepts silently in the hand-edited tables: ids
// that cannot name files, duplicated ids, references to missing categories
// and items sharing a position in a category.
namespace core
{
namespace
{
// Letters, digits and underscores, and dots when allowed; at least one character.
bool isWellFormed(const std::string& id, bool allowDot)
{
    // The loop below would accept an empty id, as it has no character to refuse.
    if (id.empty())
        return false;
    for (const char c : id)
    {
        // The ranges are spelled out so that the answer does not depend on the locale; the bytes
        // of an accented letter in UTF-8 are refused. "oak_01" passes, "oak-01" fails, and
        // "oak.01" passes only with allowDot.
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && c != '_' && !(allowDot && c == '.'))
            return false;
    }
    return true;
}

// An empty section leaves out its title too, which keeps the report empty when nothing was found.
// The lines already end in a line break, so the one added here leaves a blank line after the
// section.
void addSection(std::string& report, const char* title, const std::string& lines)
{
    if (!lines.empty())
        report += std::string(title) + lines + "\n";
}

// The format, duplicate and missing-category sections of a list of records.
template <typename Record, typename Id, typename References>
std::string idSections(const DatabaseManager& catalogue, const std::vector<Record>& records, bool allowDot,
                       Id idOf, References referencesOf)
{
    std::string badFormats;
    std::string duplicates;
    std::set<std::string> seen;
    std::set<std::string> missing;
    for (const Record& record : records)
    {
        const std::string& id = idOf(record);
        if (!isWellFormed(id, allowDot))
            badFormats += id + "\n";
        // insert reports false for an id already in the set, so the first occurrence is not
        // listed: an id used three times appears twice in this section.
        if (!seen.insert(id).second)
            duplicates += id + "\n";
        // An empty reference means that the record has no such category and is not an error. The
        // set names a missing category once, however many records refer to it.
        for (const std::string* reference : referencesOf(record))
            if (!reference->empty() && !catalogue.getCategoryById(*reference))
                missing.insert(*reference);
    }
    std::string report;
    addSection(report, "Format errors:\n", badFormats);
    addSection(report, "Doublons:\n", duplicates);
    for (const std::string& category : missing)
        report += utilities::format("Category \"%s\" doesn't exists\n", category.c_str());
    return report;
}

// Records grouped by category id, then by order, each group in list order.
template <typename Record>
using OrderGroups = std::map<std::string, std::map<int32_t, std::vector<Record>>>;

// Two objects "a" and "b" at order 3 of "walls" give: Multiple objects for order "3" in category
// "walls" : "a, b, ". The separator after the last id stays.
template <typename Record, typename Id>
void addOrderLines(std::string& report, const char* kind, const OrderGroups<Record>& groups, Id idOf)
{
    for (const auto& [category, orders] : groups)
        for (const auto& [order, records] : orders)
        {
            if (records.size() < 2)
                continue;
            std::string ids;
            for (const Record& record : records)
                ids += idOf(record) + ", ";
            report += utilities::format("Multiple %s for order \"%d\" in category \"%s\" : \"%s\"\n", kind,
                                        static_cast<int>(order), category.c_str(), ids.c_str());
        }
}
} // namespace

// Material ids may contain dots, unlike object ids. Both category references are checked for
// existence, but shared positions are looked for only under mCategoryId with alderOrder.
std::string DatabaseManager::checkMaterials(const std::vector<MaterialInformation>& materials) const
{
    std::string report = idSections(
        *this, materials, true, [](const MaterialInformation& m) -> const std::string& { return m.id; },
        [](const MaterialInformation& m) {
            return std::vector<const std::string*>{&m.mCategoryId, &m.birchCategoryId};
        });
    // The groups hold pointers into the caller's list, so no material is copied; they are used
    // only within this call.
    OrderGroups<const MaterialInformation*> groups;
    for (const MaterialInformation& material : materials)
        if (!material.mCategoryId.empty())
            groups[material.mCategoryId][material.alderOrder].push_back(&material);
    addOrderLines(report, "materials", groups, [](const MaterialInformation* m) { return m->id; });
    return report;
}

// hasOrderConflicts may be null. It is only ever set to true, so the caller must initialise it and
// can pass the same flag to several checks.
std::string DatabaseManager::checkObjects(const std::vector<ObjectInformation*>& objects,
                                          bool* hasOrderConflicts) const
{
    std::string report = idSections(
        *this, objects, false, [](const ObjectInformation* o) -> const std::string& { return o->id; },
        [](const ObjectInformation* o) {
            return std::vector<const std::string*>{&o->alderCategoryId,    &o->dogwoodCategoryId,
                                                   &o->birchCategoryId,    &o->nookwellCategoryId,
                                                   &o->cedarCategoryId,    &o->elmCategoryId};
        });
    OrderConflicts conflicts;
    // checkObjectOrders stands first in the condition so that its lines reach the report even when
    // the caller passes no flag.
    if (checkObjectOrders(objects, report, conflicts) && hasOrderConflicts)
        *hasOrderConflicts = true;
    return report;
}

// Appends to the report and adds to conflicts, so the result is also true when conflicts already
// held entries on the way in. Objects placed directly in "objects" are exempt and may share an
// order.
bool DatabaseManager::checkObjectOrders(const std::vector<ObjectInformation*>& objects, std::string& report,
                                        OrderConflicts& conflicts) const
{
    OrderGroups<ObjectInformation*> groups;
    for (ObjectInformation* object : objects)
        if (object->alderCategoryId != "objects")
            groups[object->alderCategoryId][object->alderOrder].push_back(object);
    addOrderLines(report, "objects", groups, [](const ObjectInformation* o) { return o->id; });
    // The vectors of pointers are copied, so conflicts stays usable after the local groups are
    // gone.
    for (const auto& [category, orders] : groups)
        for (const auto& [order, records] : orders)
            if (records.size() > 1)
                conflicts[category][order] = records;
    return !conflicts.empty();
}
} // namespace core
