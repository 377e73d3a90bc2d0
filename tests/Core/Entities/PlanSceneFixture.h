#pragma once

#include "EntityTestSupport.h"
#include "FakeProjectPaths.h"
#include "FakeSelectionModel.h"
#include "PlatformTestSupport.h"
#include "RecordingGL.h"

#include "Architecture/Architecture.h"
#include "Architecture/Storey.h"
#include "Core/Application/ISelectionTool.h"
#include "Core/CommandGroupController.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/SubEntity.h"
#include "Core/SkinManager/SkinManager.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Sites/ArchitectureSiteManager.h"
#include "Utilities/UndoStack.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>
#include <zip.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace planscenetest
{
// A selection tool that counts the requests to clear the selection.
class CountingSelectionTool : public core::ISelectionTool
{
public:
    void clearSelection() override { ++clears; }
    int clears = 0;
};

// An image of one colour, encoded in the format ("PNG", "WEBP"); empty when
// Qt cannot write it.
inline std::string encodedImage(int width, int height, const char* format, const QColor& colour)
{
    QImage image(width, height, QImage::Format_RGBA8888);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, 100))
        return std::string();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// Writes a new zip archive with the entries (name, bytes); false when libzip
// refused.
inline bool writeArchive(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    for (const auto& entry : entries)
    {
        zip_source_t* source = zip_source_buffer(zip, entry.second.data(), entry.second.size(), 0);
        if (!source || zip_file_add(zip, entry.first.c_str(), source, ZIP_FL_OVERWRITE) < 0)
        {
            zip_source_free(source);
            zip_discard(zip);
            return false;
        }
    }
    return zip_close(zip) == 0;
}

// A site made by the site manager of an application that holds the fake
// selection model and tool, a skin, project paths chosen by the test and the
// recording GL table for the textures. Command groups of the application
// record into the site's model.
class PlanScene
{
public:
    PlanScene()
    {
        app.application.setSelectionModel(&selection);
        app.application.setSelectionTool(&selectionTool);
        skin.pointsToPixels = 1.0;
    }
    ~PlanScene()
    {
        manager.clear();
        app.application.setSelectionTool(nullptr);
        app.application.setSelectionModel(nullptr);
    }

    arch::Architecture& architecture() { return *site->architecture(); }
    arch::Storey& storey() { return *architecture().currentStorey(); }
    core::StoreyNode& node() { return *site->currentStoreyNode(); }
    utilities::UndoStack& undoStack() { return app.application.commandGroupController().undoStack(); }
    bool hasCommandGroup() const { return app.application.hasCommandGroup(); }
    // Runs the edit inside an application command group of its own.
    template <typename Edit>
    void edit(Edit&& change)
    {
        app.application.beginCommandGroup("PlanScene::edit", false);
        change();
        app.application.endCommandGroup();
    }
    std::string archivePath(const std::string& name) const { return folder.path() + "/" + name; }

    rendertest::RecordingGL gl;
    entitytest::ApplicationWithSceneManager app;
    core::SkinManager skin;
    // Made after the application and the skin, which start without a
    // platform: the screen density and the device type are the test's.
    entitytest::PixelRatioPlatform platform;
    core_test::FakeSelectionModel selection;
    CountingSelectionTool selectionTool;
    rendertest::FakeProjectPaths paths;
    testsupport::TemporaryFolder folder;
    core::ArchitectureSiteManager manager;
    core::ArchitectureSite* site = manager.createArchitectureSite();
};
} // namespace planscenetest

namespace planscenetest
{
// One row of the drag table shared by the plan and the comment.
struct DragCase
{
    const char* name;
    bool selected;
    // The element's valid flag is cleared before the release.
    bool invalidAtRelease;
    // The element is destroyed after the drag steps, before any release.
    bool destroyedMidDrag;
};

inline const std::vector<DragCase>& dragCases()
{
    static const std::vector<DragCase> cases{
        {"selected", true, false, false},
        {"unselected", false, false, false},
        {"invalid at release", true, true, false},
        {"destroyed mid-drag", true, false, true},
    };
    return cases;
}

// What the drag table needs of one kind of element.
struct DragSubject
{
    // A new element placed at (1, 2, 0.5) and its entity.
    std::function<core::ElementEntity*()> create;
    // The place of the element last created.
    std::function<math::Vector3<float>()> place;
    std::function<void(bool)> setValid;
    // Destroys the element last created, without a command.
    std::function<void()> destroy;
    // Records an undoable change of the element that leaves its place, and
    // tells whether it is still in effect.
    std::function<void()> recordOtherChange;
    std::function<bool()> otherChangeKept;
};

// Press at (1.5, 2.5, 0), three drag steps of one metre along x, then the
// release, for every row: a selected element ends as one undo step whose undo
// brings it back; an unselected one opens no group, and its drag steps leave
// another open group alone; an invalid one is put back by the release; a
// destroyed one leaves no group open. The plan keeps its own z, the comment
// its press z.
inline void runDragTable(PlanScene& scene, const DragSubject& subject)
{
    using V3 = math::Vector3<float>;
    for (const DragCase& row : dragCases())
    {
        SCOPED_TRACE(row.name);
        core::ElementEntity* entity = subject.create();
        ASSERT_NE(entity, nullptr);
        if (row.selected)
            scene.selection.select(entity);
        ASSERT_EQ(entity->isSelected(), row.selected);
        core::SubEntity* part = entity->subEntities().begin()->second.get();
        const V3 start = subject.place();
        // The newest done step: an undone step of an earlier row is dropped
        // from the history when the next group opens.
        const int before = scene.undoStack().index();

        entity->pressed(part, V3(1.5f, 2.5f, 0.0f), nullptr);
        EXPECT_EQ(scene.hasCommandGroup(), row.selected);
        if (!row.selected)
        {
            // A drag step inside someone else's group leaves that group's
            // work alone and moves nothing.
            scene.app.application.beginCommandGroup("DragTable::other", false);
            subject.recordOtherChange();
            EXPECT_FALSE(entity->dragged(part, V3(2.5f, 2.5f, 0.0f), nullptr));
            EXPECT_EQ(subject.place(), start);
            EXPECT_TRUE(subject.otherChangeKept());
            scene.app.application.endCommandGroup();
            EXPECT_EQ(scene.undoStack().index(), before + 1);
            EXPECT_FALSE(entity->released(part, V3(1.5f, 2.5f, 0.0f), nullptr));
            EXPECT_EQ(scene.undoStack().index(), before + 1);
            subject.destroy();
            continue;
        }
        for (int step = 1; step <= 3; ++step)
            EXPECT_TRUE(entity->dragged(part, V3(1.5f + float(step), 2.5f, 0.0f), nullptr));
        const V3 moved = subject.place();
        EXPECT_FLOAT_EQ(moved.x, 4.0f);
        EXPECT_FLOAT_EQ(moved.y, 2.0f);
        EXPECT_FLOAT_EQ(moved.z, start.z);
        if (row.destroyedMidDrag)
        {
            subject.destroy();
            EXPECT_FALSE(scene.hasCommandGroup());
            EXPECT_EQ(scene.undoStack().index(), before);
            continue;
        }
        if (row.invalidAtRelease)
            subject.setValid(false);
        EXPECT_EQ(entity->released(part, V3(4.5f, 2.5f, 0.0f), nullptr), !row.invalidAtRelease);
        EXPECT_FALSE(scene.hasCommandGroup());
        if (row.invalidAtRelease)
        {
            EXPECT_EQ(subject.place(), start);
            EXPECT_EQ(scene.undoStack().index(), before);
        }
        else
        {
            EXPECT_EQ(scene.undoStack().index(), before + 1);
            scene.app.application.undo();
            EXPECT_EQ(subject.place(), start);
        }
        subject.destroy();
    }
}
} // namespace planscenetest
