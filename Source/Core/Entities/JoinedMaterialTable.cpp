/*
 * Reads a CSV resource of joined materials once and answers look-ups by model id from memory. Both
 * find and size go through readOnce, which fills the map on the first call; later calls only use
 * what it holds.
 */
#include "Core/Entities/JoinedMaterialTable.h"

#include "Platform/CSV.h"
#include "Platform/ResourceLocator.h"
#include "Utilities/Log.h"

#include <utility>

namespace core
{
namespace
{
constexpr const char* kTableResource = "joinedMaterials.csv";
// Model id, joined name and at least one component name (which may be empty).
constexpr size_t kShortestRow = 3;
} // namespace

JoinedMaterialTable::JoinedMaterialTable() = default;

JoinedMaterialTable::JoinedMaterialTable(std::string path) : mPath(std::move(path)) {}

const JoinedMaterialTable& JoinedMaterialTable::shared()
{
    static const JoinedMaterialTable table;
    return table;
}

const JoinedMaterialTable::JoinedMaterials& JoinedMaterialTable::find(const std::string& modelId) const
{
    // The result is a reference, so the empty answer needs an object that outlives the call.
    static const JoinedMaterials kNone;
    readOnce();
    const auto found = mModels.find(modelId);
    return found == mModels.end() ? kNone : found->second;
}

size_t JoinedMaterialTable::size() const
{
    readOnce();
    return mModels.size();
}

void JoinedMaterialTable::readOnce() const
{
    if (mRead)
        return;
    // Set before reading, so a failed read is not tried again.
    mRead = true;
    std::string path = mPath;
    if (path.empty())
    {
        const platform::ResourceLocator* locator = platform::ResourceLocator::instance();
        path = locator ? locator->resolvePath(kTableResource) : std::string(kTableResource);
    }
    // The reader logs the ERROR line of a file that cannot be opened.
    utilities::CSVTable rows;
    if (!utilities::readCSV(path, rows))
        return;
    for (const utilities::CSVRow& row : rows)
    {
        if (row.size() < kShortestRow || row[0].empty())
        {
            utilities::log(eLogLevelWarning, __FILE__, __LINE__,
                           "Joined materials \"%s\": a row of %d fields is skipped (\"%s\")", path.c_str(),
                           static_cast<int>(row.size()), row.empty() ? "" : row[0].c_str());
            continue;
        }
        // The row "a;b;c;d" adds to model a the joined material b with components c and d; further
        // rows of that model are appended in file order.
        mModels[row[0]].push_back({row[1], std::vector<std::string>(row.begin() + 2, row.end())});
    }
}
} // namespace core
