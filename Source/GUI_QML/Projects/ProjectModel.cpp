#include "GUI_QML/Projects/ProjectModel.h"

#include "Core/Projects/Project.h"
#include "Core/Projects/ProjectManager.h"
#include "Core/Projects/ProjectNameRules.h"
#include "GUI_QML/Projects/IProjectManagerWrapper.h"
#include "GUI_QML/Projects/ProjectManagerWrapper.h"
#include "Platform/FileHelper.h"
#include "Utilities/PathUtils.h"
#include "Utilities/Log.h"
#include "Utilities/StringUtils.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>

namespace qml
{
namespace
{
enum ProjectRole
{
    eRoleName = Qt::UserRole + 1,
    eRoleThumbnailPath,
    eRoleUUID,
    eRoleRelativePath,
    eRoleIsDefault,
    eRoleLastModificationDate,
    eRoleKey,
    eRoleIsDirectory,
    eRoleInDirectory,
    eRoleSelected,
    eRoleIsDefaultProject = Qt::UserRole + 12,
    eRoleIsDamaged,
};

const char* const kFolderThumbnail = "projet_folder_blue.svg";
const char* const kNotImplementedRole = "Error - Not implemented role";
const char* const kThumbnailScheme = "image://buffer-image/";

int currentSorting()
{
    const IProjectManagerWrapper* wrapper = IProjectManagerWrapper::instance();
    const int sorting = wrapper ? wrapper->sorting() : 1;
    return sorting >= 0 && sorting <= 3 ? sorting : 1;
}

std::string currentFolder()
{
    const IProjectManagerWrapper* wrapper = IProjectManagerWrapper::instance();
    return wrapper ? wrapper->projectsCurrentPath().toStdString() : std::string();
}

// A registered project with the path it is registered under and its folder
// relative to the projects folder; read from the manager in one pass, since
// a record's own path is a search of the whole registry.
struct RegisteredProject
{
    std::string path;
    const core::Project* project;
    std::string directory;
};

std::vector<RegisteredProject> registeredProjects(const core::ProjectManager& manager)
{
    const std::vector<core::Project*> projects = manager.getProjects();
    const std::vector<std::string> paths = manager.getProjectPaths();
    std::vector<RegisteredProject> registered;
    registered.reserve(projects.size());
    for (size_t i = 0; i < projects.size() && i < paths.size(); ++i)
        registered.push_back({paths[i], projects[i], core::Project::relativeDirectoryOf(paths[i])});
    return registered;
}

// The values one ordering compares, read from the project manager once per
// entry and per folder: a folder's date is the newest among all projects,
// which would otherwise be a scan of every project for each comparison.
class SortContext
{
public:
    // The registered projects, when the caller has read them already.
    SortContext(int mode, const core::ProjectManager* manager, const std::vector<RegisteredProject>* registered)
        : mMode(mode), mManager(manager), mRegistered(registered)
    {
    }

    bool less(const ProjectModel::ModelStorage& a, const ProjectModel::ModelStorage& b)
    {
        // Head first, blanks last; irreflexive also for the head and the
        // open project, whose rows must never come before themselves.
        if (a.isHead())
            return !b.isHead();
        if (b.isHead())
            return false;
        if (a.isBlank())
            return false;
        if (b.isBlank())
            return true;
        if (a.isDirectory != b.isDirectory)
            return a.isDirectory;
        if (mMode == 1 && a.isCurrent != b.isCurrent)
            return a.isCurrent;
        if (mMode == 0 || mMode == 1)
        {
            const uint64_t dateA = date(a);
            const uint64_t dateB = date(b);
            if (dateA == dateB)
                return sortKey(a) < sortKey(b);
            return mMode == 0 ? dateA < dateB : dateB < dateA;
        }
        return mMode == 2 ? sortKey(a) < sortKey(b) : sortKey(b) < sortKey(a);
    }

private:
    const std::string& sortKey(const ProjectModel::ModelStorage& entry)
    {
        auto found = mSortKeys.find(entry.key);
        if (found == mSortKeys.end())
            found = mSortKeys.emplace(entry.key, entry.sortKey()).first;
        return found->second;
    }

    // Milliseconds since the epoch: a project's last modification, a
    // folder's newest project directly inside it, 0 for an empty folder.
    uint64_t date(const ProjectModel::ModelStorage& entry)
    {
        if (!mManager)
            return 0;
        if (!entry.isDirectory)
        {
            const core::Project* project = mManager->getProjectByPath(entry.key);
            return project ? project->getLastModificationDate() : 0;
        }
        if (!mFolderDatesRead)
        {
            std::vector<RegisteredProject> read;
            if (!mRegistered)
                read = registeredProjects(*mManager);
            for (const RegisteredProject& registered : mRegistered ? *mRegistered : read)
            {
                uint64_t& newest = mFolderDates[registered.directory];
                newest = std::max(newest, registered.project->getLastModificationDate());
            }
            mFolderDatesRead = true;
        }
        const auto found = mFolderDates.find(entry.key);
        return found == mFolderDates.end() ? 0 : found->second;
    }

    int mMode;
    const core::ProjectManager* mManager;
    std::unordered_map<std::string, std::string> mSortKeys;
    std::map<std::string, uint64_t> mFolderDates;
    const std::vector<RegisteredProject>* mRegistered;
    bool mFolderDatesRead = false;
};

// The order of the wrapper's sort mode over the manager's projects as they
// are now; the list, when given, must outlive the function.
ProjectModel::SortFunction makeSortFunction(const std::vector<RegisteredProject>* registered)
{
    auto context = std::make_shared<SortContext>(currentSorting(), core::ProjectManager::instance(), registered);
    return [context](const ProjectModel::ModelStorage& a, const ProjectModel::ModelStorage& b) {
        return context->less(a, b);
    };
}

QVariant folderData(const ProjectModel::ModelStorage& entry, int role)
{
    const core::ProjectManager* manager = core::ProjectManager::instance();
    switch (role)
    {
    case eRoleName:
        return manager ? QString::fromStdString(manager->getDirectoryName(entry.key)) : QString();
    case eRoleThumbnailPath:
        return QString::fromLatin1(kFolderThumbnail);
    case eRoleUUID:
        return QString::fromLatin1(kNotImplementedRole);
    case eRoleRelativePath:
        return manager ? QString::fromStdString(manager->getDirectory(entry.key)) : QString();
    case eRoleLastModificationDate:
    {
        // An unregistered folder has no path, and the empty path no date.
        const std::string path = manager ? manager->getDirectoryPath(entry.key) : std::string();
        return path.empty() ? QDateTime() : QFileInfo(QString::fromStdString(path)).lastModified();
    }
    case eRoleKey:
        return QString::fromStdString(entry.key);
    case eRoleIsDirectory:
        return true;
    case eRoleInDirectory:
        return false;
    case eRoleSelected:
        return entry.selected;
    case eRoleIsDefaultProject:
    case eRoleIsDamaged:
        return false;
    default:
        return QVariant();
    }
}

QVariant projectData(const ProjectModel::ModelStorage& entry, int role)
{
    if (role == eRoleSelected)
        return entry.selected;
    const core::ProjectManager* manager = core::ProjectManager::instance();
    const core::Project* project = manager ? manager->getProjectByPath(entry.key) : nullptr;
    if (!project)
        return QVariant();
    switch (role)
    {
    case eRoleName:
        return QString::fromStdString(project->getName());
    case eRoleThumbnailPath:
        // A damaged archive's picture is not asked for again at every view.
        return project->isDamaged() ? QString() : ProjectModel::thumbnailPath(entry.key);
    case eRoleUUID:
        return QString::fromStdString(project->getUuid());
    case eRoleRelativePath:
        return QString::fromStdString(project->getRelativeDirectory());
    case eRoleLastModificationDate:
        return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(project->getLastModificationDate()));
    case eRoleKey:
        return QString::fromStdString(entry.key);
    case eRoleIsDirectory:
        return false;
    case eRoleInDirectory:
        return entry.inDirectory;
    case eRoleIsDefaultProject:
        return project->isDefaultProject();
    case eRoleIsDamaged:
        return project->isDamaged();
    default:
        return QVariant();
    }
}

QVariant blankData(const ProjectModel::ModelStorage& entry, int role)
{
    switch (role)
    {
    case eRoleKey:
        return QString();
    case eRoleIsDirectory:
    case eRoleIsDefaultProject:
    case eRoleIsDamaged:
        return false;
    case eRoleInDirectory:
        return entry.inDirectory;
    case eRoleSelected:
        return entry.selected;
    default:
        return QVariant();
    }
}

ProjectModel::ModelStorage headEntry()
{
    return ProjectModel::ModelStorage(std::string(), true, false, false, false);
}

ProjectModel::ModelStorage rowBlank()
{
    return ProjectModel::ModelStorage(std::string(), false, false, false, false);
}

ProjectModel::ModelStorage blockBlank()
{
    return ProjectModel::ModelStorage(std::string(), false, true, false, false);
}

bool isBlockBlank(const ProjectModel::ModelStorage& entry)
{
    return entry.isBlank() && entry.inDirectory;
}

bool isRowBlank(const ProjectModel::ModelStorage& entry)
{
    return entry.isBlank() && !entry.inDirectory;
}

// A name typed in the list goes into file operations as it is: it must be
// one name, not hidden, and hold no forbidden character (so neither "/" nor
// a parent folder).
bool isAcceptableName(const std::string& name)
{
    return !core::isHiddenName(name) && !core::hasForbiddenCharacter(name);
}
} // namespace

ProjectModel::ModelStorage::ModelStorage(std::string key, bool isDirectory, bool inDirectory, bool isCurrent,
                                         bool selected)
    : isCurrent(isCurrent), isDirectory(isDirectory), inDirectory(inDirectory), selected(selected), key(std::move(key))
{
}

std::string ProjectModel::ModelStorage::baseName() const
{
    return utilities::fileNameWithoutExtension(key);
}

std::string ProjectModel::ModelStorage::sortKey() const
{
    return utilities::searchKey(baseName());
}

ProjectModel::ProjectModel(QObject* parent) : QAbstractListModel(parent) {}

ProjectModel::~ProjectModel() = default;

int ProjectModel::rowCount(const QModelIndex& parent) const
{
    // A list: the rows of the invalid parent only.
    return parent.isValid() ? 0 : static_cast<int>(mEntries.size());
}

QVariant ProjectModel::data(const QModelIndex& index, int role) const
{
    if (index.row() < 0 || index.row() >= rowCount())
        return QVariant();
    const ModelStorage& entry = mEntries[static_cast<size_t>(index.row())];
    if (entry.isDirectory)
        return folderData(entry, role);
    return entry.key.empty() ? blankData(entry, role) : projectData(entry, role);
}

Qt::ItemFlags ProjectModel::flags(const QModelIndex& index) const
{
    // The root of a list is no item: views and Qt's model checker expect
    // no flags for it.
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
}

QHash<int, QByteArray> ProjectModel::roleNames() const
{
    return {
        {eRoleName, "name"},
        {eRoleThumbnailPath, "thumbnailPath"},
        {eRoleUUID, "UUID"},
        {eRoleRelativePath, "relativePath"},
        {eRoleIsDefault, "isDefault"},
        {eRoleLastModificationDate, "lastModificationDate"},
        {eRoleKey, "key"},
        {eRoleIsDirectory, "isDirectory"},
        {eRoleInDirectory, "inDirectory"},
        {eRoleSelected, "selected"},
        {eRoleIsDefaultProject, "isDefaultProject"},
        {eRoleIsDamaged, "isDamaged"},
    };
}

ProjectModel::SortFunction ProjectModel::sortFunction() const
{
    return makeSortFunction(nullptr);
}

void ProjectModel::sortEntries(std::vector<ModelStorage>& list) const
{
    std::stable_sort(list.begin(), list.end(), sortFunction());
}

void ProjectModel::insertSorted(const ModelStorage& entry)
{
    insertSorted(entry, sortFunction());
}

void ProjectModel::insertSorted(const ModelStorage& entry, const SortFunction& less)
{
    mEntries.insert(std::lower_bound(mEntries.begin(), mEntries.end(), entry, less), entry);
}

int ProjectModel::insertAt(int row, const ModelStorage& entry)
{
    beginInsertRows(QModelIndex(), row, row);
    mEntries.insert(mEntries.begin() + row, entry);
    endInsertRows();
    return row;
}

int ProjectModel::removeAt(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
    mEntries.erase(mEntries.begin() + row);
    endRemoveRows();
    return row;
}

QString ProjectModel::thumbnailPath(const std::string& archivePath)
{
    return QString::fromLatin1(kThumbnailScheme) +
           QString::fromStdString(platform::FileHelper::base64Encode(archivePath.data(), archivePath.size()));
}

void ProjectModel::padFolderEntries()
{
    if (mFolderEntries.size() % static_cast<size_t>(mColumnCount) != 0)
        mFolderEntries.emplace_back(std::string(), false, true, false, false);
}

void ProjectModel::placeFolderEntries(const std::string& folder, bool notify)
{
    const auto anchor = std::find_if(mEntries.begin(), mEntries.end(), [&folder](const ModelStorage& entry) {
        return entry.isDirectory && !entry.key.empty() && entry.key == folder;
    });
    if (anchor == mEntries.end())
    {
        // A folder that moved into another one has no entry at the top: its
        // block is not shown, and no block is kept for later insertions.
        mFolderEntries.clear();
        return;
    }
    int after = static_cast<int>(anchor - mEntries.begin());
    if (after % mColumnCount == 0)
    {
        const int blank = after + 1;
        if (blank == rowCount())
        {
            const ModelStorage rowBlank(std::string(), false, false, false, false);
            if (notify)
                insertAt(blank, rowBlank);
            else
                mEntries.push_back(rowBlank);
        }
        after = blank;
    }
    if (mFolderEntries.empty())
        return;
    const int first = after + 1;
    if (notify)
        beginInsertRows(QModelIndex(), first, first + static_cast<int>(mFolderEntries.size()) - 1);
    mEntries.insert(mEntries.begin() + first, mFolderEntries.begin(), mFolderEntries.end());
    if (notify)
        endInsertRows();
}

void ProjectModel::refresh()
{
    // Every metadata write rebuilds the list, a rename's among them: the
    // entries still listed keep their marks, and the wrapper is told, or its
    // toolbar would stay for a selection that is gone and act on nothing.
    std::set<std::string> selected;
    for (const ModelStorage& entry : mEntries)
        if (entry.selected && !entry.key.empty())
            selected.insert(entry.key);
    const auto wasSelected = [&selected](const std::string& key) { return selected.count(key) > 0; };
    const bool hadSelection = hasSelection();
    beginResetModel();
    mFolderEntries.clear();
    mEntries.clear();
    const core::ProjectManager* manager = core::ProjectManager::instance();
    const std::vector<RegisteredProject> registered =
        manager ? registeredProjects(*manager) : std::vector<RegisteredProject>();
    const SortFunction less = makeSortFunction(&registered);
    const std::string folder = currentFolder();
    insertSorted(headEntry(), less);
    if (manager)
    {
        const core::Project* current = manager->getCurrentProject();
        for (const std::string& directory : manager->getDirectorySet())
            if (utilities::directoryName(directory).empty())
                insertSorted(ModelStorage(directory, true, false, false, wasSelected(directory)), less);
        for (const RegisteredProject& project : registered)
        {
            const bool isCurrent = project.project == current;
            if (project.directory.empty())
                insertSorted(ModelStorage(project.path, false, false, isCurrent, wasSelected(project.path)), less);
            else if (!folder.empty() && project.directory == folder)
                mFolderEntries.emplace_back(project.path, false, true, isCurrent, wasSelected(project.path));
        }
    }
    if (!folder.empty())
    {
        std::stable_sort(mFolderEntries.begin(), mFolderEntries.end(), less);
        padFolderEntries();
        placeFolderEntries(folder, false);
    }
    endResetModel();
    if (hadSelection)
        if (IProjectManagerWrapper* wrapper = IProjectManagerWrapper::instance())
        {
            wrapper->folderSelectedChanged();
            wrapper->hasSelectionChanged();
        }
}

void ProjectModel::sort(int, Qt::SortOrder)
{
    beginResetModel();
    mEntries.erase(std::remove_if(mEntries.begin(), mEntries.end(),
                                  [](const ModelStorage& entry) { return entry.inDirectory || entry.isBlank(); }),
                   mEntries.end());
    const SortFunction less = sortFunction();
    std::stable_sort(mEntries.begin(), mEntries.end(), less);
    std::stable_sort(mFolderEntries.begin(), mFolderEntries.end(), less);
    if (!mFolderEntries.empty())
        placeFolderEntries(currentFolder(), false);
    endResetModel();
}

void ProjectModel::openFolder(const std::string& folder)
{
    for (int row = 0; row < rowCount();)
    {
        const ModelStorage& entry = mEntries[static_cast<size_t>(row)];
        if (entry.inDirectory || entry.isBlank())
            removeAt(row);
        else
            ++row;
    }
    mFolderEntries.clear();
    const core::ProjectManager* manager = core::ProjectManager::instance();
    if (folder.empty() || !manager)
        return;
    // The open project is marked in the block as a refresh marks it: the
    // block's rows are what the user sees until the next refresh.
    const core::Project* current = manager->getCurrentProject();
    for (const RegisteredProject& registered : registeredProjects(*manager))
        if (registered.directory == folder)
            mFolderEntries.emplace_back(registered.path, false, true, registered.project == current, false);
    sortEntries(mFolderEntries);
    padFolderEntries();
    placeFolderEntries(folder, true);
}

void ProjectModel::realignFolderContents()
{
    const std::string folder = currentFolder();
    if (folder.empty())
        return;
    const auto isBlock = [this](int row) { return row < rowCount() && mEntries[static_cast<size_t>(row)].inDirectory; };
    const int folderRow = indexOf(true, folder).row();
    if (folderRow < 0 || folderRow + 1 >= rowCount())
        return;
    int first = folderRow + 1;
    while (first < rowCount() && !isBlock(first))
        ++first;
    int end = first;
    while (isBlock(end))
        ++end;
    if (first == rowCount())
        return;
    if (folderRow % mColumnCount == 0 && first == folderRow + 1)
    {
        // The block starts on the folder's own row: the first row after the
        // block becomes the folder's neighbour, or a row blank when the
        // block ends the list.
        if (end < rowCount())
        {
            beginMoveRows(QModelIndex(), end, end, QModelIndex(), first);
            std::rotate(mEntries.begin() + first, mEntries.begin() + end, mEntries.begin() + end + 1);
            endMoveRows();
        }
        else
        {
            insertAt(first, ModelStorage(std::string(), false, false, false, false));
        }
    }
    else if (folderRow % mColumnCount != 0 && first != folderRow + 1)
    {
        // The folder stands in column 1 and rows separate it from its block:
        // they move to just after the block.
        beginMoveRows(QModelIndex(), folderRow + 1, first - 1, QModelIndex(), end);
        std::rotate(mEntries.begin() + folderRow + 1, mEntries.begin() + first, mEntries.begin() + end);
        endMoveRows();
    }
}

void ProjectModel::filter(const std::string& text)
{
    if (text.empty())
    {
        refresh();
        return;
    }
    beginResetModel();
    mEntries.clear();
    mFolderEntries.clear();
    const SortFunction less = sortFunction();
    insertSorted(headEntry(), less);
    if (const core::ProjectManager* manager = core::ProjectManager::instance())
    {
        const std::string wanted = utilities::searchKey(text);
        const core::Project* current = manager->getCurrentProject();
        for (const RegisteredProject& registered : registeredProjects(*manager))
            if (utilities::searchKey(registered.project->getName()).find(wanted) != std::string::npos)
                insertSorted(ModelStorage(registered.path, false, false, registered.project == current, false), less);
    }
    endResetModel();
}

QModelIndex ProjectModel::indexOf(bool isDirectory, const std::string& key) const
{
    const auto found = std::find_if(mEntries.begin(), mEntries.end(), [&](const ModelStorage& entry) {
        return entry.isDirectory == isDirectory && entry.key == key;
    });
    // Past the last row the index is invalid, its row -1.
    return index(static_cast<int>(found - mEntries.begin()));
}

bool ProjectModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (index.row() < 0 || index.row() >= rowCount())
        return false;
    ModelStorage& entry = mEntries[static_cast<size_t>(index.row())];
    if (role == eRoleSelected)
    {
        entry.selected = value.toBool();
        // Told on every call: the wrapper's selection properties are read
        // again even when the mark did not change.
        if (IProjectManagerWrapper* wrapper = IProjectManagerWrapper::instance())
        {
            wrapper->folderSelectedChanged();
            wrapper->hasSelectionChanged();
        }
        emit dataChanged(index, index);
        return true;
    }
    core::ProjectManager* manager = core::ProjectManager::instance();
    if (role != eRoleName || !manager || entry.key.empty())
        return false;
    core::Project* project = entry.isDirectory ? nullptr : manager->getProjectByPath(entry.key);
    if (!entry.isDirectory && !project)
        return false;
    const std::string name = value.toString().toStdString();
    if (!isAcceptableName(name))
    {
        utilities::log(eLogLevelWarning, __FILE__, __LINE__, "ProjectModel::setData - name '%s' refused for '%s'",
                       name.c_str(), entry.key.c_str());
        return false;
    }
    // The manager's reports update the keys afterwards; the row stays where
    // it is until the next sort.
    const bool done = project ? manager->renameProject(project, name, true) : manager->moveDirectory(entry.key, name);
    if (done)
        emit dataChanged(index, index);
    return done;
}

void ProjectModel::addEntry(const std::string& key, bool isDirectory)
{
    if (isDirectory)
    {
        // Folders inside folders are reached by opening their parent.
        if (utilities::directoryName(utilities::trim(key, "/")).empty())
            placeEntry(ModelStorage(key, true, false, false, false));
        return;
    }
    bool isCurrent = false;
    const core::ProjectManager* manager = core::ProjectManager::instance();
    const core::Project* current = manager ? manager->getCurrentProject() : nullptr;
    if (current && manager->getProjectPath(current) == key)
    {
        clearCurrent();
        isCurrent = true;
    }
    const std::string directory = ProjectManagerWrapper::toProjectKey(utilities::directoryName(key));
    // A project of a folder that is not open has no row, as after a rebuild;
    // marked as in a folder it would otherwise join the open folder's block.
    if (!directory.empty() && directory != currentFolder())
        return;
    placeEntry(ModelStorage(key, false, !directory.empty(), isCurrent, false));
}

void ProjectModel::placeEntry(const ModelStorage& entry)
{
    if (mFolderEntries.empty())
    {
        if (entry.inDirectory)
        {
            // The first project of the open folder starts its block, as a
            // rebuild would show it.
            mFolderEntries.push_back(entry);
            padFolderEntries();
            placeFolderEntries(currentFolder(), true);
            return;
        }
        insertAt(lowerBound(0, rowCount(), entry), entry);
        alignBlock();
    }
    else if (entry.inDirectory)
        placeFolderProject(entry);
    else if (entry.isDirectory)
        placeFolder(entry);
    else
        placeMainProject(entry);
}

void ProjectModel::placeFolderProject(const ModelStorage& entry)
{
    // The block keeps an even length: the entry takes the place of the
    // block blank, or comes with a new one.
    const int start = blockStart();
    int blank = blockEnd();
    if (isBlockBlank(mEntries[static_cast<size_t>(blank - 1)]))
    {
        removeAt(--blank);
        mFolderEntries.pop_back();
    }
    else
    {
        insertAt(blank, blockBlank());
        mFolderEntries.push_back(blockBlank());
    }
    insertAt(lowerBound(start, blank, entry), entry);
    const SortFunction less = sortFunction();
    const auto copyEnd = mFolderEntries.end() - (isBlockBlank(mFolderEntries.back()) ? 1 : 0);
    mFolderEntries.insert(std::lower_bound(mFolderEntries.begin(), copyEnd, entry, less), entry);
}

void ProjectModel::placeMainProject(const ModelStorage& entry)
{
    const int start = blockStart();
    const int end = blockEnd();
    const int anchor = start - 1;
    const ModelStorage& anchorEntry = mEntries[static_cast<size_t>(anchor)];
    const SortFunction less = sortFunction();
    // The entry comes before the first entry after the block (or nothing
    // follows): it is the one to stand beside the open folder.
    const bool first = end == rowCount() || !less(mEntries[static_cast<size_t>(end)], entry);
    if (isRowBlank(anchorEntry) && first)
    {
        removeAt(anchor);
        insertAt(anchor, entry);
    }
    else if (!anchorEntry.isDirectory && !anchorEntry.isBlank() && less(entry, anchorEntry))
    {
        insertAt(anchor, entry);
        // The former anchor, now right before the block, is the first of
        // the entries after it.
        moveRow(anchor + 1, end + 1);
    }
    else
    {
        insertAt(lowerBound(end, rowCount(), entry), entry);
    }
}

void ProjectModel::placeFolder(const ModelStorage& entry)
{
    const int anchor = blockStart() - 1;
    const ModelStorage& anchorEntry = mEntries[static_cast<size_t>(anchor)];
    if (anchorEntry.isDirectory && !sortFunction()(entry, anchorEntry))
    {
        insertAt(lowerBound(blockEnd(), rowCount(), entry), entry);
        return;
    }
    // Before the anchor: the rows in front of the block change, and the
    // block is aligned again (the anchor moves past it, a row blank goes,
    // or the first entry after the block moves up beside the folder).
    insertAt(lowerBound(0, anchor, entry), entry);
    alignBlock();
}

void ProjectModel::removeEntry(bool isDirectory, const std::string& key)
{
    int row = indexOf(isDirectory, key).row();
    if (row < 0)
        return;
    const ModelStorage entry = mEntries[static_cast<size_t>(row)];
    if (entry.inDirectory)
    {
        const auto copy = std::find_if(mFolderEntries.begin(), mFolderEntries.end(),
                                       [&key](const ModelStorage& stored) { return stored.key == key; });
        if (copy != mFolderEntries.end())
            mFolderEntries.erase(copy);
        // The block keeps an even length: its block blank goes with the
        // entry, or one is added.
        if (!mFolderEntries.empty() && isBlockBlank(mFolderEntries.back()))
        {
            int blank = row;
            while (blank < rowCount() && !isBlockBlank(mEntries[static_cast<size_t>(blank)]))
                ++blank;
            if (blank < rowCount())
                removeAt(blank);
            mFolderEntries.pop_back();
            removeAt(row);
        }
        else
        {
            insertAt(blockEnd(), blockBlank());
            mFolderEntries.push_back(blockBlank());
            removeAt(row);
        }
        if (mFolderEntries.empty())
            alignBlock();
        return;
    }
    if (isDirectory && !key.empty() && key == currentFolder())
    {
        openFolder(std::string());
        row = indexOf(isDirectory, key).row();
    }
    removeAt(row);
    // The block does not move up: a row blank takes the place beside the
    // open folder.
    if (row < rowCount() && mEntries[static_cast<size_t>(row)].inDirectory)
        insertAt(row, rowBlank());
    alignBlock();
}

void ProjectModel::renameEntry(const std::string& oldKey, const std::string& newKey)
{
    // The head entry and the blanks have no key to rename.
    const int row = oldKey.empty() ? rowCount() : findRow([&oldKey](const ModelStorage& entry) {
        return entry.key == oldKey;
    });
    if (row == rowCount())
        return;
    ModelStorage& entry = mEntries[static_cast<size_t>(row)];
    if (entry.inDirectory)
        for (ModelStorage& copy : mFolderEntries)
            if (copy.key == oldKey)
            {
                copy.key = newKey;
                break;
            }
    entry.key = newKey;
    emit dataChanged(index(row), index(row));
}

void ProjectModel::directoryMoved(const std::string& oldPath, const std::string& newPath)
{
    const std::string oldKey = ProjectManagerWrapper::toProjectKey(oldPath);
    const std::string newKey = ProjectManagerWrapper::toProjectKey(newPath);
    const int row = oldKey.empty() ? -1 : indexOf(true, oldKey).row();
    if (row >= 0)
        mEntries[static_cast<size_t>(row)].key = newKey;
    // Projects are keyed by their archive paths, folders by their relative
    // paths: either may lie inside the moved folder.
    const std::vector<std::pair<std::string, std::string>> prefixes = {{oldPath + "/", newPath + "/"},
                                                                        {oldKey + "/", newKey + "/"}};
    for (ModelStorage& entry : mEntries)
        for (const auto& [from, to] : prefixes)
        {
            if (entry.key.empty() || !utilities::startsWith(entry.key, from))
                continue;
            const std::string moved = to + entry.key.substr(from.size());
            for (ModelStorage& copy : mFolderEntries)
                if (copy.key == entry.key)
                    copy.key = moved;
            entry.key = moved;
            break;
        }
    allRowsChanged();
}

void ProjectModel::clearCurrent()
{
    for (ModelStorage& entry : mEntries)
        entry.isCurrent = false;
    allRowsChanged();
}

void ProjectModel::setCurrentEntry(const std::string& key)
{
    const int previous = findRow([](const ModelStorage& entry) { return entry.isCurrent; });
    if (previous < rowCount())
    {
        mEntries[static_cast<size_t>(previous)].isCurrent = false;
        emit dataChanged(index(previous), index(previous));
    }
    const int row = findRow([&key](const ModelStorage& entry) { return !entry.key.empty() && entry.key == key; });
    if (row < rowCount())
    {
        mEntries[static_cast<size_t>(row)].isCurrent = true;
        emit dataChanged(index(row), index(row));
    }
}

void ProjectModel::clearSelection()
{
    for (ModelStorage& entry : mEntries)
        entry.selected = false;
    if (IProjectManagerWrapper* wrapper = IProjectManagerWrapper::instance())
    {
        wrapper->folderSelectedChanged();
        wrapper->hasSelectionChanged();
    }
    allRowsChanged();
}

std::vector<std::string> ProjectModel::selectedKeys() const
{
    std::vector<std::string> keys;
    for (const ModelStorage& entry : mEntries)
        if (entry.selected)
            keys.push_back(entry.key);
    return keys;
}

bool ProjectModel::hasSelection() const
{
    return std::any_of(mEntries.begin(), mEntries.end(), [](const ModelStorage& entry) { return entry.selected; });
}

bool ProjectModel::hasSelectedDirectory() const
{
    return std::any_of(mEntries.begin(), mEntries.end(),
                       [](const ModelStorage& entry) { return entry.selected && entry.isDirectory; });
}

int ProjectModel::findRow(const std::function<bool(const ModelStorage&)>& predicate) const
{
    return static_cast<int>(std::find_if(mEntries.begin(), mEntries.end(), predicate) - mEntries.begin());
}

int ProjectModel::blockStart() const
{
    return findRow([](const ModelStorage& entry) { return entry.inDirectory; });
}

int ProjectModel::blockEnd() const
{
    int end = blockStart();
    while (end < rowCount() && mEntries[static_cast<size_t>(end)].inDirectory)
        ++end;
    return end;
}

int ProjectModel::lowerBound(int first, int last, const ModelStorage& entry) const
{
    const auto begin = mEntries.begin();
    return static_cast<int>(std::lower_bound(begin + first, begin + last, entry, sortFunction()) - begin);
}

void ProjectModel::moveRow(int row, int destination)
{
    if (destination == row || destination == row + 1)
        return;
    beginMoveRows(QModelIndex(), row, row, QModelIndex(), destination);
    const auto begin = mEntries.begin();
    if (destination > row)
        std::rotate(begin + row, begin + row + 1, begin + destination);
    else
        std::rotate(begin + destination, begin + row, begin + row + 1);
    endMoveRows();
}

void ProjectModel::alignBlock()
{
    const std::string folder = currentFolder();
    if (folder.empty())
        return;
    const int folderRow = indexOf(true, folder).row();
    if (folderRow < 0)
        return;
    const bool columnZero = folderRow % mColumnCount == 0;
    if (mFolderEntries.empty())
    {
        // Without a block, a row blank only completes the folder's row when
        // the folder is the last entry.
        for (int row = rowCount() - 1; row > folderRow; --row)
            if (isRowBlank(mEntries[static_cast<size_t>(row)]) &&
                !(columnZero && row == folderRow + 1 && row == rowCount() - 1))
                removeAt(row);
        if (columnZero && folderRow == rowCount() - 1)
            insertAt(rowCount(), rowBlank());
        return;
    }
    // The block starts right after the folder in column 1, one entry after
    // it in column 0; extra entries in front of it move past it (a row
    // blank just goes), a missing one is the first entry after the block.
    const int wanted = columnZero ? 1 : 0;
    while (blockStart() - folderRow - 1 > wanted)
    {
        const int row = blockStart() - 1;
        if (isRowBlank(mEntries[static_cast<size_t>(row)]))
            removeAt(row);
        else
            moveRow(row, blockEnd());
    }
    if (blockStart() - folderRow - 1 < wanted)
    {
        if (blockEnd() < rowCount())
            moveRow(blockEnd(), blockStart());
        else
            insertAt(blockStart(), rowBlank());
    }
}

void ProjectModel::allRowsChanged()
{
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1));
}
} // namespace qml
