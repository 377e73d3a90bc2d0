#pragma once

// A temporary projects folder read by the real project manager, the project
// list model over it with Qt's model checker attached, and a stand-in for
// the project manager wrapper that gives the sort mode and the open folder.
// The folder alone serves the real wrapper's tests.
#include "Core/Projects/Project.h"
#include "Core/Projects/ProjectManager.h"
#include "GUI_QML/Projects/IProjectManagerWrapper.h"
#include "GUI_QML/Projects/ProjectModel.h"
#include "Platform/FileHelper.h"
#include "PlatformTestSupport.h"
#include "Projects/ProjectManagerTestPeer.h"
#include "ModelCheckerReports.h"
#include "QmlContextEngine.h"
#include "Utilities/PathUtils.h"

#include <QAbstractItemModelTester>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace projectlist
{
// A platform whose user data (the parent of the projects folder) is a
// folder of the test, and which records the error popups (the project
// manager's refusals) as "title|text" instead of showing them.
class ProjectsPlatform : public testsupport::TestPlatform
{
public:
    explicit ProjectsPlatform(std::string root) : mRoot(std::move(root)) {}
    void errorPopup(const char*, int32_t, const std::string& title, const std::string& message) override
    {
        popups.push_back(title + "|" + message);
    }

    std::vector<std::string> popups;

protected:
    void computeBackupPath() override { mBackupPath = mRoot; }
    // No resources: an application made beside the folder reads none.
    void computeResourcePath(bool) override { mResourcePath = "/resources.obb"; }

private:
    std::string mRoot;
};

// The wrapper's two values, as the test sets them; counts the selection
// signals the model asks the wrapper to emit.
class FakeProjectManagerWrapper : public qml::IProjectManagerWrapper
{
public:
    FakeProjectManagerWrapper() { install(this); }
    int sorting() const override { return mode; }
    QString projectsCurrentPath() const override { return QString::fromStdString(folder); }
    void folderSelectedChanged() override { ++folderSelectedSignals; }
    void hasSelectionChanged() override { ++hasSelectionSignals; }

    int mode = 1;
    std::string folder;
    int folderSelectedSignals = 0;
    int hasSelectionSignals = 0;
};

using qmltest::ModelCheckerReports;

// The first date of the fixtures, in milliseconds since the epoch
// (September 2020); day n is kDay0 + n days.
constexpr uint64_t kDay0 = 1600000000000ull;
constexpr uint64_t day(int n)
{
    return kDay0 + uint64_t(n) * 86400000ull;
}

// A temporary projects folder read by the real project manager, which is
// also the process's manager while the folder lives.
class ProjectsFolder
{
public:
    ProjectsFolder() : platform(mHome.path()) { platform::FileHelper::mkPath(projectsPath()); }
    ~ProjectsFolder()
    {
        core::ProjectManagerTestPeer::setCurrentProject(manager, nullptr);
        if (core::ProjectManager::instance() == &manager)
            manager.setListener(nullptr);
    }
    ProjectsFolder(const ProjectsFolder&) = delete;
    ProjectsFolder& operator=(const ProjectsFolder&) = delete;

    std::string projectsPath() const { return mHome / "projects"; }
    std::string archivePath(const std::string& relative) const { return projectsPath() + "/" + relative + ".cblk"; }

    // projects/<relative>.cblk with the metadata of a project named after the
    // file, last changed on the date; with the bytes as its thumbnail entry
    // when there are some.
    std::string writeProject(const std::string& relative, uint64_t date, const std::string& thumbnail = std::string(),
                             bool sample = false)
    {
        const std::string path = archivePath(relative);
        platform::FileHelper::mkPath(utilities::directoryName(path));
        core::Project record;
        record.setName(utilities::fileNameWithoutExtension(path));
        record.setLastModificationDate(date);
        record.setIsDefaultProject(sample);
        std::ostringstream metadata;
        EXPECT_TRUE(record.writeMetaData(metadata));
        EXPECT_TRUE(platform::FileHelper::addStringToArchive(path, core::Project::kMetaDataEntry, metadata.str(),
                                                             true, true));
        if (!thumbnail.empty())
        {
            EXPECT_TRUE(platform::FileHelper::addStringToArchive(path, core::Project::kThumbnailEntry, thumbnail,
                                                                 false, true));
        }
        return path;
    }
    void makeFolder(const std::string& relative) { platform::FileHelper::mkPath(projectsPath() + "/" + relative); }

    core::Project* project(const std::string& relative) const
    {
        return manager.getProjectByPath(archivePath(relative));
    }
    void makeCurrent(const std::string& relative)
    {
        core::ProjectManagerTestPeer::setCurrentProject(manager, project(relative));
    }

private:
    testsupport::TemporaryFolder mHome;

public:
    ProjectsPlatform platform;
    core::ProjectManager manager;
};

// The rows of a project list as "H" (head), "F:<name>" (folder), "P:<name>"
// (project), "B:<name>" (a project of the open block), "_" (row blank) and
// "b" (block blank); names are the key's base names.
inline std::vector<std::string> layoutOf(const qml::ProjectModel& model)
{
    std::vector<std::string> rows;
    for (int row = 0; row < model.rowCount(); ++row)
    {
        const QModelIndex index = model.index(row);
        const std::string key = model.data(index, 263).toString().toStdString();
        const std::string name = utilities::fileNameWithoutExtension(key);
        if (model.data(index, 264).toBool())
            rows.push_back(key.empty() ? "H" : "F:" + name);
        else if (key.empty())
            rows.push_back(model.data(index, 265).toBool() ? "b" : "_");
        else
            rows.push_back((model.data(index, 265).toBool() ? "B:" : "P:") + name);
    }
    return rows;
}

// The folder with the project list over it, the stand-in wrapper giving the
// sort mode and the open folder.
class ProjectList : public ProjectsFolder
{
public:
    // The start-up scan of the projects folder, then a refresh.
    void load()
    {
        manager.loadProjects();
        model.refresh();
    }
    void setSorting(int mode) { wrapper.mode = mode; }
    // The folder becomes the wrapper's open folder and the model shows it.
    void open(const std::string& folder)
    {
        wrapper.folder = folder;
        model.openFolder(folder);
    }
    std::vector<std::string> layout() const { return layoutOf(model); }

    FakeProjectManagerWrapper wrapper;
    ModelCheckerReports reports;

private:
    bool mApplicationMade = (qmltest::ensureQtApplication(), true);

public:
    qml::ProjectModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Warning};
};
} // namespace projectlist
