#pragma once

// The project manager's reports handed to the project list model as the
// project manager wrapper hands them, a description of the rows by kind and
// key, and a copy of the rows kept only from the model's notifications.
#include "ProjectListFixture.h"

#include "Core/Projects/ProjectManagerListener.h"

#include <QObject>

#include <algorithm>
#include <string>
#include <vector>

namespace projectlist
{
// The wrapper's part: each report becomes the model's incremental change,
// and the open folder follows a rename of it and ends with its removal.
class ModelForwarder : public core::ProjectManagerListener
{
public:
    explicit ModelForwarder(ProjectList& list) : mList(list) { list.manager.setListener(this); }
    ~ModelForwarder() { mList.manager.setListener(nullptr); }

    void projectAdded(core::ProjectManager*, std::string path) override { mList.model.addEntry(path, false); }
    void projectRemoved(core::ProjectManager*, std::string path) override { mList.model.removeEntry(false, path); }
    void projectRenamed(core::ProjectManager*, std::string oldPath, std::string newPath) override
    {
        mList.model.renameEntry(oldPath, newPath);
    }
    void directoryAdded(core::ProjectManager*, std::string directory) override
    {
        mList.model.addEntry(directory, true);
    }
    void directoryRemoved(core::ProjectManager*, std::string directory) override
    {
        mList.model.removeEntry(true, directory);
        if (directory == mList.wrapper.folder)
            mList.wrapper.folder.clear();
    }
    void directoryMoved(core::ProjectManager*, std::string oldPath, std::string newPath) override
    {
        const std::string projects = mList.projectsPath() + "/";
        if (oldPath == projects + mList.wrapper.folder)
            mList.wrapper.folder = newPath.substr(projects.size());
        mList.model.directoryMoved(oldPath, newPath);
    }

private:
    ProjectList& mList;
};

// A row as "H" (head), "F:<key>" (folder), "P:<key>" (project), "B:<key>"
// (project of the open block), "_" (row blank) or "b" (block blank), read
// through the model's roles.
inline std::string describeRow(const qml::ProjectModel& model, int row)
{
    const QModelIndex index = model.index(row);
    const std::string key = model.data(index, 263).toString().toStdString();
    if (model.data(index, 264).toBool())
        return key.empty() ? "H" : "F:" + key;
    const bool inBlock = model.data(index, 265).toBool();
    if (key.empty())
        return inBlock ? "b" : "_";
    return (inBlock ? "B:" : "P:") + key;
}

inline std::vector<std::string> describeRows(const qml::ProjectModel& model)
{
    std::vector<std::string> rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows.push_back(describeRow(model, row));
    return rows;
}

// The rows as a view sees them: updated from the insert, remove and move
// notifications (a row's description is read when it arrives, and again
// when its data changes), replaced on a reset.
class ShadowRows
{
public:
    explicit ShadowRows(const qml::ProjectModel& model) : mModel(model), rows(describeRows(model))
    {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &mContext,
                         [this](const QModelIndex&, int first, int last) {
                             for (int row = first; row <= last; ++row)
                                 rows.insert(rows.begin() + row, describeRow(mModel, row));
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &mContext,
                         [this](const QModelIndex&, int first, int last) {
                             rows.erase(rows.begin() + first, rows.begin() + last + 1);
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsMoved, &mContext,
                         [this](const QModelIndex&, int first, int last, const QModelIndex&, int destination) {
                             const auto begin = rows.begin();
                             if (destination > last)
                                 std::rotate(begin + first, begin + last + 1, begin + destination);
                             else
                                 std::rotate(begin + destination, begin + first, begin + last + 1);
                             ++(destination > last ? movesDown : movesUp);
                         });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &mContext,
                         [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                             for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                                 rows[static_cast<size_t>(row)] = describeRow(mModel, row);
                         });
        QObject::connect(&model, &QAbstractItemModel::modelReset, &mContext,
                         [this]() { rows = describeRows(mModel); });
    }

private:
    const qml::ProjectModel& mModel;
    QObject mContext;

public:
    std::vector<std::string> rows;
    int movesDown = 0;
    int movesUp = 0;
};
} // namespace projectlist
