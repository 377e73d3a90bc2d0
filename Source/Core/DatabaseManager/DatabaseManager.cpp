/*
 * Fills the catalogue from four CSV tables and answers the basic lookups on it. Three tables are
 * driven by their header: a static column list pairs a header name with a function that stores the
 * cell, lookUpColumns finds the positions, and fillRecord applies both to a row. Tags are read by
 * position. The language must be settled before objects and tags load, because their search keys
 * come from the name in that language. Categories load after materials and objects, because their
 * child counts include both.
 */
#include "Core/DatabaseManager/DatabaseManager.h"

#include "Core/DatabaseManager/CatalogueResources.h"
#include "Core/DatabaseManager/CatalogueUserLists.h"
#include "Core/DatabaseManager/CategoryInformation.h"
#include "Core/DatabaseManager/FolderListingCache.h"
#include "Core/DatabaseManager/MaterialInformation.h"
#include "Core/DatabaseManager/ObjectInformation.h"
#include "Core/DatabaseManager/TagInformation.h"
#include "Core/DatabaseManager/TagText.h"
#include "Platform/CSV.h"
#include "Platform/FileHelper.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"
#include "Utilities/Stopwatch.h"
#include "Utilities/StringUtils.h"
#include "Utilities/VectorGrowth.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <unordered_map>
#include <utility>

namespace core
{
namespace
{
// Set by the constructor and cleared by the destructor, without any locking.
DatabaseManager* gDatabaseManager = nullptr;

// An optional sign and the decimal digits after it, up to the first other
// character; 0 without digits. Values past the 32-bit range are clamped.
int32_t integerCell(const std::string& cell)
{
    size_t i = 0;
    bool negative = false;
    if (i < cell.size() && (cell[i] == '+' || cell[i] == '-'))
        negative = cell[i++] == '-';
    // The accumulator stops at 2147483648, one past INT32_MAX, so "-2147483648" keeps its exact
    // value while the same digits without a sign come down to 2147483647. Clamping at each digit
    // also keeps a long cell from overflowing the 64 bits.
    int64_t value = 0;
    for (; i < cell.size() && cell[i] >= '0' && cell[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (cell[i] - '0'), int64_t(INT32_MAX) + 1);
    value = negative ? -value : std::min<int64_t>(value, INT32_MAX);
    return static_cast<int32_t>(value);
}

bool flagCell(const std::string& cell)
{
    // An empty cell or a word such as "true" has no leading digits and so reads as false; "1" and
    // "-1" read as true.
    return integerCell(cell) != 0;
}

// A decimal number with a point whatever the locale; 0 when the cell holds
// none.
float decimalCell(const std::string& cell)
{
    float value = 0.0f;
    // Reading stops at the first character that does not fit, so "12.5cm" gives 12.5. No leading
    // space or plus sign is accepted: "+3" gives 0, as does a value out of the float range.
    const std::from_chars_result read = std::from_chars(cell.data(), cell.data() + cell.size(), value);
    return read.ec == std::errc() ? value : 0.0f;
}

// A column of a header-driven table and how its cell fills the record. An
// optional column may be missing from the header without an error: the
// field keeps its default.
template <typename Record>
struct Column
{
    std::string name;
    void (*fill)(Record& record, const std::string& cell);
    bool optional = false;
};

// Appends one column per language. The index is a template argument because only a lambda without
// captures converts to the plain function pointer that Column holds.
template <typename Record, size_t... I>
void addLanguageColumns(std::vector<Column<Record>>& columns, std::index_sequence<I...>)
{
    (columns.push_back({kLanguages[I], [](Record& r, const std::string& cell) { r.names[I] = cell; }}),
     ...);
}

template <typename Record>
std::vector<Column<Record>> withLanguages(std::vector<Column<Record>> columns)
{
    // The language columns go after the record's own; this says nothing about their place in the
    // file, which the header decides.
    addLanguageColumns(columns, std::make_index_sequence<kLanguages.size()>());
    return columns;
}

// The field's name doubles as the header text, so renaming a field listed through these macros
// changes the column looked up in the CSV.
#define HD_TEXT(Record, field) {#field, [](Record& r, const std::string& c) { r.field = c; }}
#define HD_INTEGER(Record, field) {#field, [](Record& r, const std::string& c) { r.field = integerCell(c); }}

const std::vector<Column<CategoryInformation>>& categoryColumns()
{
    using R = CategoryInformation;
    // Built at the first call and shared afterwards. The loader's positions are matched to this
    // list by index, so both must keep the same order.
    static const std::vector<Column<R>> columns = withLanguages<R>({
        HD_TEXT(R, id),
        HD_TEXT(R, parentId),
        HD_INTEGER(R, alderOrder),
        HD_INTEGER(R, birchOrder),
        HD_INTEGER(R, elmOrder),
    });
    return columns;
}

const std::vector<Column<MaterialInformation>>& materialColumns()
{
    using R = MaterialInformation;
    // bddOrder stores nothing, but as a required column it is still reported when the header lacks
    // it.
    static const std::vector<Column<R>> columns = {
        {"bddOrder", [](R&, const std::string&) {}},
        HD_TEXT(R, id),
        {"categoryId", [](R& r, const std::string& c) { r.mCategoryId = c; }},
        HD_INTEGER(R, alderOrder),
        HD_TEXT(R, birchCategoryId),
        HD_INTEGER(R, birchOrder),
        {"tag_id", [](R& r, const std::string& c) { r.mTags = splitTagText(c); }},
        {"hasVRMapping", [](R& r, const std::string& c) { r.hasVRMapping = flagCell(c); }},
        HD_TEXT(R, VRMapping),
    };
    return columns;
}

const std::vector<Column<ObjectInformation>>& objectColumns()
{
    using R = ObjectInformation;
    // Columns whose name differs from the field, such as tag_id and icon, or whose cell needs
    // another conversion, are written out in full instead of using the macros.
    static const std::vector<Column<R>> columns = withLanguages<R>({
        {"bddOrder", [](R&, const std::string&) {}},
        HD_TEXT(R, id),
        HD_INTEGER(R, constraintType),
        HD_TEXT(R, alderCategoryId),
        HD_TEXT(R, dogwoodCategoryId),
        HD_TEXT(R, birchCategoryId),
        HD_TEXT(R, nookwellCategoryId),
        HD_TEXT(R, cedarCategoryId),
        HD_TEXT(R, elmCategoryId),
        {"furnishingId", [](R& r, const std::string& c) { r.mFurnishingId = c; }},
        HD_INTEGER(R, alderOrder),
        HD_INTEGER(R, dogwoodOrder),
        HD_INTEGER(R, birchOrder),
        HD_INTEGER(R, nookwellOrder),
        HD_INTEGER(R, cedarOrder),
        HD_INTEGER(R, elmOrder),
        {"furnishingOrder", [](R& r, const std::string& c) { r.mFurnishingOrder = integerCell(c); }},
        {"tag_id", [](R& r, const std::string& c) { r.mTags = splitTagText(c); }},
        {"icon", [](R& r, const std::string& c) { r.iconText = c; }},
        {"forceNew", [](R& r, const std::string& c) { r.forceNew = flagCell(c); }},
        {"hasVRMapping", [](R& r, const std::string& c) { r.hasVRMapping = flagCell(c); }},
        HD_TEXT(R, VRMapping),
        {"sillHeight", [](R& r, const std::string& c) { r.sillHeight = decimalCell(c); }, true},
    });
    return columns;
}

#undef HD_TEXT
#undef HD_INTEGER

// Fills a record from a row; a column the header lacks (-1) or a cell the row
// lacks leaves the field at its default.
template <typename Record>
void fillRecord(Record& record, const DatabaseManager::Row& row,
                const std::vector<Column<Record>>& columns, const std::vector<int32_t>& positions)
{
    // The file's column order is free: with positions {2, 0}, the first column of the list reads
    // row[2] and the second reads row[0].
    for (size_t c = 0; c < columns.size(); ++c)
    {
        const int32_t position = positions[c];
        if (position >= 0 && static_cast<size_t>(position) < row.size())
            columns[c].fill(record, row[static_cast<size_t>(position)]);
    }
}

// The items filed under each category id: objects by their category and,
// again, by their furnishing category; materials by theirs.
using ItemCounts = std::unordered_map<std::string, uint32_t>;

ItemCounts itemCounts(const std::vector<std::unique_ptr<ObjectInformation>>& objects,
                      const std::vector<MaterialInformation>& materials)
{
    ItemCounts counts;
    for (const std::unique_ptr<ObjectInformation>& object : objects)
    {
        // An object in category "a" with furnishing category "f" adds one to each. If both fields
        // hold the same id, that id gains two.
        ++counts[object->alderCategoryId];
        ++counts[object->mFurnishingId];
    }
    for (const MaterialInformation& material : materials)
        ++counts[material.mCategoryId];
    return counts;
}

// The items filed under any of the sorted ids; an id listed twice counts once.
uint32_t countItems(const std::vector<std::string>& sortedIds, const ItemCounts& counts)
{
    uint32_t count = 0;
    for (size_t i = 0; i < sortedIds.size(); ++i)
    {
        // This finds repeats only because the ids are sorted. For {"a", "b", "b"} with 2 items in
        // "a" and 3 in "b", the total is 5, not 8.
        if (i > 0 && sortedIds[i] == sortedIds[i - 1])
            continue;
        const auto found = counts.find(sortedIds[i]);
        if (found != counts.end())
            count += found->second;
    }
    return count;
}

template <typename Record>
std::vector<int32_t> lookUpColumns(DatabaseManager& catalogue, const DatabaseManager::Row& header,
                                   const std::vector<Column<Record>>& columns)
{
    std::vector<int32_t> positions;
    positions.reserve(columns.size());
    for (const Column<Record>& column : columns)
    {
        // A required column goes through columnIndex, which reports its absence, while an optional
        // one is searched for right here and stays silent. Either way the list gets one entry per
        // column, -1 standing for a missing one.
        const auto found = std::find(header.begin(), header.end(), column.name);
        positions.push_back(column.optional ? (found != header.end() ? int32_t(found - header.begin()) : -1)
                                            : catalogue.columnIndex(header, column.name));
    }
    return positions;
}
} // namespace

DatabaseManager::DatabaseManager(NewStatusStore& store, CatalogueUserLists* lists)
    : mStore(store),
      mLists(lists),
      mImportedPictures(std::make_unique<FolderListingCache>(std::vector<std::string>{"png", "webp", "jpg", "jpeg"}))
{
    // The latest instance constructed becomes the process-wide one, even while an older one is
    // still alive.
    gDatabaseManager = this;
}

DatabaseManager::~DatabaseManager()
{
    // If a new catalogue was constructed before this one is destroyed, the pointer already
    // designates the new one and must be left alone.
    if (gDatabaseManager == this)
        gDatabaseManager = nullptr;
}

DatabaseManager* DatabaseManager::instance()
{
    return gDatabaseManager;
}

// Meant to run once per instance: the loaders append to their tables without emptying them, so a
// second call would add the rows again.
void DatabaseManager::init(const std::string& folder, const std::string& language)
{
    mLanguage = language;
    if (language.empty())
        utilities::log(eLogLevelInfo, __FILE__, __LINE__,
                       "Pas de Langage définie a l'initialisation de la BDD");
    else
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Langage a l'initialisation de la BDD : %s",
                       language.c_str());
    // The qualification is needed because the member function languageIndex hides the free
    // function of the same name.
    mLanguageIndex = core::languageIndex(language);
    if (mLanguageIndex < 0)
    {
        // The index must be valid from here on, since the loaders convert it to size_t and index
        // the names with it.
        mLanguageIndex = 0;
        mLanguage = kLanguages[0];
    }

    utilities::Stopwatch stopwatch;
    stopwatch.start();
    mImportedPictures->clear();
    loadMaterials(folder);
    loadObjects(folder);
    loadCategories(folder);
    loadTags(folder);
    updateNewStatus();
    // Nanoseconds to milliseconds: 2500000 becomes 2.5.
    const float milliseconds = static_cast<float>(stopwatch.lapNs()) / 1000000.0f;
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Init database %f ms\n",
                   static_cast<double>(milliseconds));
}

std::string DatabaseManager::tablePath(const std::string& folder, const std::string& fileName)
{
    const std::string path = folder + "/" + fileName;
    if (platform::FileHelper::fileExists(path))
        return path;
    // The fallback is resolved with the override switched off. Its existence is not tested here,
    // so the callers handle a table that yields no rows.
    return resolveCatalogueResource("/Database/" + fileName, false);
}

std::vector<DatabaseManager::Row> DatabaseManager::readHeaderTable(const std::string& folder,
                                                                  const std::string& fileName)
{
    const std::string path = tablePath(folder, fileName);
    std::vector<Row> rows;
    utilities::readCSV(path, rows);
    if (rows.empty())
    {
        const std::string message = utilities::format(
            "%s at \"%s\" is empty, it should at least contains the header", fileName.c_str(),
            path.c_str());
        if (platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance())
            platform->criticalPopup(__FILE__, __LINE__, "Error", message);
        // Without a platform object there is nobody to tell but the log.
        utilities::log(eLogLevelFatal, __FILE__, __LINE__, "%s", message.c_str());
        // The call does not return, which is why the loaders can read rows[0] and compute
        // rows.size() - 1 without testing for an empty table.
        std::exit(-1);
    }
    return rows;
}

int32_t DatabaseManager::columnIndex(const Row& header, const std::string& name)
{
    const auto found = std::find(header.begin(), header.end(), name);
    if (found != header.end())
        return static_cast<int32_t>(found - header.begin());
    const std::string message = utilities::format("Can't find column \"%s\" from csv header", name.c_str());
    if (platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance())
        platform->errorPopup(__FILE__, __LINE__, "BDD Error", message);
    else
        utilities::log(eLogLevelError, __FILE__, __LINE__, "BDD Error: %s", message.c_str());
    // Loading goes on after the report; fillRecord skips the column, and its field keeps the
    // default in the records of that table.
    return -1;
}

void DatabaseManager::loadMaterials(const std::string& folder)
{
    const std::vector<Row> rows = readHeaderTable(folder, "materials.csv");
    mMaterialHeader = rows[0];
    mMaterialColumns = lookUpColumns(*this, mMaterialHeader, materialColumns());
    utilities::reserveForAppend(mMaterials, rows.size() - 1);
    for (size_t r = 1; r < rows.size(); ++r)
    {
        mMaterials.emplace_back();
        fillRecord(mMaterials.back(), rows[r], materialColumns(), mMaterialColumns);
        // emplace leaves an existing entry untouched, so a duplicated id keeps the position of its
        // first row. Positions are kept rather than pointers because a growing vector may move its
        // materials.
        mMaterialIndex.emplace(mMaterials.back().id, mMaterials.size() - 1);
        // Added for duplicated ids too, so that keys and materials stay aligned by position.
        mMaterialSearchKeys.push_back(utilities::searchKey(mMaterials.back().id));
    }
}

void DatabaseManager::loadObjects(const std::string& folder)
{
    const std::vector<Row> rows = readHeaderTable(folder, "objects.csv");
    mObjectHeader = rows[0];
    mObjectColumns = lookUpColumns(*this, mObjectHeader, objectColumns());
    utilities::reserveForAppend(mObjects, rows.size() - 1);
    for (size_t r = 1; r < rows.size(); ++r)
    {
        // Each object has its own allocation, so pointers handed out by the lookups survive a
        // reallocation of mObjects.
        auto object = std::make_unique<ObjectInformation>();
        fillRecord(*object, rows[r], objectColumns(), mObjectColumns);
        mObjects.push_back(std::move(object));
    }
    mObjectSearchKeys.reserve(mObjects.size());
    // Starting from the number of keys already held gives keys to just the newly added objects and
    // keeps both lists aligned.
    for (size_t o = mObjectSearchKeys.size(); o < mObjects.size(); ++o)
        mObjectSearchKeys.push_back(
            utilities::searchKey(mObjects[o]->names[static_cast<size_t>(mLanguageIndex)]));
}

void DatabaseManager::loadCategories(const std::string& folder)
{
    const std::vector<Row> rows = readHeaderTable(folder, "categories.csv");
    mCategoryHeader = rows[0];
    mCategoryColumns = lookUpColumns(*this, mCategoryHeader, categoryColumns());
    utilities::reserveForAppend(mCategories, rows.size() - 1);
    for (size_t r = 1; r < rows.size(); ++r)
    {
        auto category = std::make_unique<CategoryInformation>();
        fillRecord(*category, rows[r], categoryColumns(), mCategoryColumns);
        mCategories.push_back(std::move(category));
    }
    // Each category's sub-categories other than itself, from one pass over the table.
    std::unordered_map<std::string, uint32_t> subCategories;
    // A category that names itself as its parent is not its own sub-category. Roots are tallied
    // under the empty id.
    for (const std::unique_ptr<CategoryInformation>& category : mCategories)
        if (category->parentId != category->id)
            ++subCategories[category->parentId];
    // Counted once before the loop, which then needs map lookups instead of a scan of the objects
    // and materials for each category.
    const ItemCounts items = itemCounts(mObjects, mMaterials);
    // Counts run in table order: a sub-category listed after its parent is
    // still at 0 (hidden) when the parent is counted.
    for (const std::unique_ptr<CategoryInformation>& category : mCategories)
    {
        category->childCount = 0;
        const auto found = subCategories.find(category->id);
        const uint32_t children = found != subCategories.end() ? found->second : 0u;
        // With 2 direct sub-categories and 5 items the count is 7. Sub-categories are included
        // here even when they are hidden, but items only for the ids that
        // categoryAndSubCategoryIds returns at this moment.
        category->childCount = children + countItems(categoryAndSubCategoryIds(category->id), items);
        utilities::log(eLogLevelInfo, __FILE__, __LINE__,
                       "Load category '%s' - parent : '%s' - child : %d", category->id.c_str(),
                       category->parentId.c_str(), static_cast<int>(category->childCount));
    }
}

void DatabaseManager::loadTags(const std::string& folder)
{
    std::vector<Row> rows;
    // Unlike the other tables, this one may be empty: the loop then does nothing and the program
    // goes on without new tags.
    utilities::readCSV(tablePath(folder, "tags.csv"), rows);
    // Positional: number, key, then the names in language order. The first
    // row is the header; missing cells leave their fields empty.
    for (size_t r = 1; r < rows.size(); ++r)
    {
        const Row& row = rows[r];
        TagInformation tag;
        if (row.size() > 0)
            tag.number = integerCell(row[0]);
        if (row.size() > 1)
            tag.key = row[1];
        // Cell 2 fills the "en" name, cell 3 the "fr" one, and so on up to cell 17. A short row
        // ends the loop early; cells beyond 17 are ignored.
        for (size_t l = 0; l < kLanguages.size() && l + 2 < row.size(); ++l)
            tag.names[l] = row[l + 2];
        tag.searchKey = utilities::searchKey(tag.names[static_cast<size_t>(mLanguageIndex)]);
        mTags.push_back(std::move(tag));
    }
    // Tags with equal search keys stay in table order, so the first match for a key does not
    // depend on the sort.
    std::stable_sort(mTags.begin(), mTags.end(), [](const TagInformation& a, const TagInformation& b) {
        return a.searchKey < b.searchKey;
    });
}

uint32_t DatabaseManager::countCategoryItems(const std::string& categoryId)
{
    // Tallies both tables anew at each call. Unlike childCount, the result does not include the
    // number of sub-categories, and after loading it can cover sub-categories that were listed
    // below their parent.
    return countItems(categoryAndSubCategoryIds(categoryId), itemCounts(mObjects, mMaterials));
}

CategoryInformation* DatabaseManager::getCategoryById(const std::string& id) const
{
    // Scanning in table order is what makes the first of several equal ids win. The catalogue
    // keeps ownership of the record returned.
    for (const std::unique_ptr<CategoryInformation>& category : mCategories)
        if (category->id == id)
            return category.get();
    return nullptr;
}

ObjectInformation* DatabaseManager::getObjectById(const std::string& id) const
{
    // A linear scan with exact comparison, so the cost grows with the table; constraintType pays
    // it too.
    for (const std::unique_ptr<ObjectInformation>& object : mObjects)
        if (object->id == id)
            return object.get();
    return nullptr;
}

std::optional<arch::EConstraintType> DatabaseManager::constraintType(const std::string& typeName) const
{
    const ObjectInformation* object = getObjectById(typeName);
    if (!object)
        return std::nullopt;
    // The table's integer is taken directly as the enumerator's value. An empty cell was read as
    // 0, so it answers value 0 and not nullopt.
    return static_cast<arch::EConstraintType>(object->constraintType);
}

std::vector<ObjectInformation*> DatabaseManager::getAllObjects() const
{
    // Borrowed pointers in table order; they must not outlive the catalogue.
    std::vector<ObjectInformation*> objects;
    objects.reserve(mObjects.size());
    for (const std::unique_ptr<ObjectInformation>& object : mObjects)
        objects.push_back(object.get());
    return objects;
}

ObjectInformation* DatabaseManager::getRandomObject() const
{
    // Also keeps the modulo below from dividing by zero.
    if (mObjects.empty())
        return nullptr;
    // No seed is set here, so the sequence depends on whether the program calls std::srand.
    return mObjects[static_cast<size_t>(std::rand()) % mObjects.size()].get();
}
} // namespace core
