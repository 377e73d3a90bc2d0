// The dimension line's value editor as QML sees it ("CotationEditor"),
// told by the started application about two real distance lines of one
// object: the visibility signals of each step, the values QML then reads, a
// typed value that moves the object in one undo step, and lines deleted
// while the editor holds them.
#include "EngineHarness.h"
#include "LogCapture.h"

#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/ObjectSnapshot.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/ObjectCotationEntity.h"
#include "Core/Entities/ObjectEntity.h"
#include "Engine3D/SceneNode.h"
#include "GUI_QML/Plan/CotationWrapper.h"
#include "Math/Quaternion.h"
#include "Utilities/UndoStack.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace dimensioneditortest
{
using V3 = math::Vector3<float>;

// The engine with a 1 x 1 x 1 object at (2, 1), the distance lines made for
// it as the object grips make theirs, and the editor made by QML.
class EditorScene : public enginetest::EngineHarness
{
public:
    EditorScene()
    {
        qml::CotationWrapper::registerQmlType();
        application().beginCommandGroup("object", false);
        arch::ObjectSnapshot snapshot;
        snapshot.typeName = "nowhere-in-the-catalogue";
        snapshot.localBox = math::AABB3(V3(-0.5f, -0.5f, 0.0f), V3(0.5f, 0.5f, 1.0f));
        snapshot.transform = math::Transform3(V3(2.0f, 1.0f, 0.0f), math::Quaternion::IDENTITY, V3(1.0f, 1.0f, 1.0f));
        object = storey().createObject(snapshot);
        object->setConstraints2({arch::ObjectConstraint2(nullptr, "Ground", snapshot.transform)});
        application().endCommandGroup();
        frame();

        QQmlComponent component(&engine);
        component.setData("import CotationEditor 1.0\n"
                          "CotationEditor {\n"
                          "    function write(value) { cotationValue = value }\n"
                          "}\n",
                          QUrl());
        made.reset(component.create());
        editor = qobject_cast<qml::CotationWrapper*>(made.get());
        creationErrors = component.errorString().toStdString();
    }
    ~EditorScene()
    {
        made.reset();
        while (!lines.empty())
            dropLine(lines.back().get());
    }

    // A distance line of the kind measuring the object, up to date.
    core::ObjectCotationEntity* line(int kind)
    {
        lines.push_back(std::make_unique<core::ObjectCotationEntity>());
        core::ObjectCotationEntity& made = *lines.back();
        made.createSubEntities(kind, core::ObjectCotationEntity::eColourSchemeDistance);
        lineNode.attachObject(&made);
        made.addedToScene();
        auto* entity = static_cast<core::ElementEntity*>(object->getEntity());
        made.setObjectEntity(entity ? entity->asObjectEntity() : nullptr);
        for (int n = 0; n < 4; ++n)
            made.updateApplicationEditionModeState(core::eEditionModeState2D, kFrameSeconds, 0);
        return &made;
    }
    // Takes the line out of the scene and deletes it.
    void dropLine(core::ObjectCotationEntity* line)
    {
        for (auto it = lines.begin(); it != lines.end(); ++it)
        {
            if (it->get() != line)
                continue;
            line->removedFromScene();
            lineNode.detachObject(line);
            lines.erase(it);
            return;
        }
    }
    // Deletes the object in an undo step together with the line: every line
    // lets go of the object's entity, and that line is deleted.
    void deleteObjectAndLine(core::ObjectCotationEntity* line)
    {
        for (const std::unique_ptr<core::ObjectCotationEntity>& each : lines)
            each->setObjectEntity(nullptr);
        dropLine(line);
        application().beginCommandGroup("delete", false);
        storey().destroyObject(object);
        application().endCommandGroup();
        object = nullptr;
        frame();
    }
    void write(float value)
    {
        QMetaObject::invokeMethod(made.get(), "write", Q_ARG(QVariant, QVariant(double(value))));
    }
    V3 objectPosition() const { return object->transform().position; }
    int undoSteps() { return application().commandGroupController().undoStack().count(); }
    // What QML reads, as "value range x y visible".
    std::string shown() const
    {
        const auto text = [](const QVariant& v) { return v.toString().toStdString(); };
        return text(made->property("cotationValue")) + " " + text(made->property("rangeMax")) + " " +
               text(made->property("positionX")) + " " + text(made->property("positionY")) + " " +
               text(made->property("visible"));
    }

    arch::Object* object = nullptr;
    QQmlEngine engine;
    std::unique_ptr<QObject> made;
    qml::CotationWrapper* editor = nullptr;
    std::string creationErrors;
    engine3D::SceneNode lineNode;
    std::vector<std::unique_ptr<core::ObjectCotationEntity>> lines;
};

// The visibility signals since the last call, as "true false ...".
std::string emitted(QSignalSpy& spy)
{
    std::string text;
    for (const QList<QVariant>& arguments : spy)
        text += std::string(text.empty() ? "" : " ") + (arguments.at(0).toBool() ? "true" : "false");
    spy.clear();
    return text;
}

// The label's position as the application sends it, in whole pixels.
std::string pixels(core::Application& application)
{
    const math::Vector2<float> at = application.shownCotationPosition();
    return std::to_string(std::lround(at.x)) + " " + std::to_string(std::lround(at.y));
}
} // namespace dimensioneditortest

TEST(DimensionEditor, VisibilityFollowsTheApplicationStepByStep)
{
    using namespace dimensioneditortest;
    EditorScene scene;
    ASSERT_NE(scene.editor, nullptr) << scene.creationErrors;
    core::Application& app = scene.application();
    core::ObjectCotationEntity* first = scene.line(core::ObjectCotationEntity::eKindTowardsMinusX);
    core::ObjectCotationEntity* second = scene.line(core::ObjectCotationEntity::eKindTowardsPlusY);
    QSignalSpy visibility(scene.made.get(), SIGNAL(visibilityChanged(bool)));
    QSignalSpy others(scene.made.get(), SIGNAL(cotationValueChanged(float)));
    const V3 label(1.0f, -2.0f, 0.0f);

    // A null line while none is held changes nothing.
    app.showCotation(nullptr, 0.0f, 0.0f, label, false);
    EXPECT_EQ(emitted(visibility), "");
    EXPECT_EQ(scene.shown(), "0 0 0 0 false");

    // Shown: QML reads the application's values and the label's pixels.
    app.showCotation(first, 1.5f, 4.0f, label, true);
    EXPECT_EQ(emitted(visibility), "true");
    EXPECT_EQ(scene.shown(), "1.5 4 " + pixels(app) + " true");
    EXPECT_EQ(scene.editor->dimension(), first);

    // The same line again updates the fields and says "shown" again.
    app.showCotation(first, 2.5f, 5.0f, V3(0.0f, 0.0f, 0.0f), true);
    EXPECT_EQ(emitted(visibility), "true");
    EXPECT_EQ(scene.shown(), "2.5 5 " + pixels(app) + " true");

    // Another line while one shows: hidden, then shown with its values.
    app.showCotation(second, 0.75f, 3.0f, label, true);
    EXPECT_EQ(emitted(visibility), "false true");
    EXPECT_EQ(scene.shown(), "0.75 3 " + pixels(app) + " true");
    EXPECT_EQ(scene.editor->dimension(), second);

    // Show false for another line than the held one is ignored.
    const std::string before = scene.shown();
    app.showCotation(first, 9.0f, 9.0f, V3(0.0f, 0.0f, 0.0f), false);
    EXPECT_EQ(emitted(visibility), "");
    EXPECT_EQ(scene.shown(), before);
    EXPECT_EQ(scene.editor->dimension(), second);

    // Hidden: everything back to zero.
    app.hideCotation();
    EXPECT_EQ(emitted(visibility), "false");
    EXPECT_EQ(scene.shown(), "0 0 0 0 false");
    EXPECT_EQ(scene.editor->dimension(), nullptr);

    // A write while hidden keeps the value, applies nothing and still hides.
    const V3 at = scene.objectPosition();
    const int steps = scene.undoSteps();
    scene.write(3.0f);
    EXPECT_EQ(emitted(visibility), "false");
    EXPECT_EQ(scene.shown(), "3 0 0 0 false");
    EXPECT_EQ(scene.undoSteps(), steps);
    EXPECT_EQ(scene.objectPosition().x, at.x);
    EXPECT_EQ(scene.objectPosition().y, at.y);

    // The same line shown with show false: hidden, and forgotten.
    app.showCotation(second, 1.0f, 3.0f, label, true);
    emitted(visibility);
    app.showCotation(second, 1.0f, 3.0f, label, false);
    EXPECT_EQ(emitted(visibility), "false");
    EXPECT_EQ(scene.editor->dimension(), nullptr);
    // Only visibilityChanged is ever emitted.
    EXPECT_EQ(others.count(), 0);
}

// A typed value while the editor shows reaches the line, which moves the
// object in one undo step; the editor hides, and shows again when the line
// is shown again.
TEST(DimensionEditor, AWriteMovesTheObjectInOneUndoStep)
{
    using namespace dimensioneditortest;
    EditorScene scene;
    ASSERT_NE(scene.editor, nullptr) << scene.creationErrors;
    core::Application& app = scene.application();
    core::ObjectCotationEntity* line = scene.line(core::ObjectCotationEntity::eKindTowardsMinusX);
    QSignalSpy visibility(scene.made.get(), SIGNAL(visibilityChanged(bool)));
    app.showCotation(line, line->length(), 10.0f, V3(0.0f, 0.0f, 0.0f), true);
    emitted(visibility);

    const V3 at = scene.objectPosition();
    const float length = line->length();
    const int steps = scene.undoSteps();
    testing_support::LogCapture log(testing_support::LogCapture::ePassOn);
    scene.write(length + 1.25f);
    EXPECT_EQ(emitted(visibility), "false");
    EXPECT_FALSE(scene.made->property("visible").toBool());
    EXPECT_FLOAT_EQ(scene.made->property("cotationValue").toFloat(), length + 1.25f);
    EXPECT_EQ(scene.undoSteps(), steps + 1);
    const std::string editGroup = std::string("begin command group ") + core::ObjectCotationEntity::kEditGroupLabel;
    EXPECT_EQ(log.count(eLogLevelDebug, editGroup), 1);
    EXPECT_EQ(log.count(eLogLevelDebug, "begin command group"), 1);
    // A line towards -x grows by moving the object towards +x.
    EXPECT_NEAR(scene.objectPosition().x, at.x + 1.25f, 1e-4f);
    EXPECT_NEAR(scene.objectPosition().y, at.y, 1e-4f);
    EXPECT_FALSE(app.hasCommandGroup());

    // Shown again: the editor follows with the new values.
    app.showCotation(line, 2.0f, 6.0f, V3(0.0f, 0.0f, 0.0f), true);
    EXPECT_EQ(emitted(visibility), "true");
    EXPECT_EQ(scene.shown(), "2 6 " + pixels(app) + " true");

    app.undo();
    EXPECT_NEAR(scene.objectPosition().x, at.x, 1e-4f);
}

// A line deleted while the editor holds it is never reached: when it was the
// application's shown line its going hides the editor; when the application
// had since been given another line (show false, which the editor ignores),
// the editor still holds it, but a write applies nothing.
TEST(DimensionEditor, ALineDeletedWhileHeldIsNeverReached)
{
    using namespace dimensioneditortest;
    for (const bool anotherShownSince : {false, true})
    {
        SCOPED_TRACE(anotherShownSince ? "another line shown with show false since" : "the shown line");
        EditorScene scene;
        ASSERT_NE(scene.editor, nullptr) << scene.creationErrors;
        core::Application& app = scene.application();
        core::ObjectCotationEntity* held = scene.line(core::ObjectCotationEntity::eKindTowardsMinusX);
        core::ObjectCotationEntity* other = scene.line(core::ObjectCotationEntity::eKindTowardsPlusY);
        QSignalSpy visibility(scene.made.get(), SIGNAL(visibilityChanged(bool)));
        app.showCotation(held, 1.0f, 4.0f, V3(0.0f, 0.0f, 0.0f), true);
        if (anotherShownSince)
            app.showCotation(other, 1.0f, 4.0f, V3(0.0f, 0.0f, 0.0f), false);
        emitted(visibility);

        scene.deleteObjectAndLine(held);
        EXPECT_EQ(emitted(visibility), anotherShownSince ? "" : "false");
        EXPECT_EQ(app.shownCotation().entity, anotherShownSince ? other : nullptr);

        const int steps = scene.undoSteps();
        testing_support::LogCapture log(testing_support::LogCapture::ePassOn);
        scene.write(2.0f);
        EXPECT_EQ(emitted(visibility), "false");
        EXPECT_EQ(scene.undoSteps(), steps);
        EXPECT_EQ(log.count(eLogLevelDebug, "begin command group"), 0);
        EXPECT_FALSE(scene.made->property("visible").toBool());
    }
}
