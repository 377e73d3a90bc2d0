// The settings' QML face: QML writes reach the settings and their file,
// every change, whoever made it, comes back as the property's signal, the
// quality preset announces what it changed before the quality itself, and
// the gallery login cannot be written from QML.
#include "GUI_QML/Services/SettingsWrapper.h"

#include "QmlContextEngine.h"
#include "Settings/CountingTrophies.h"
#include "Settings/SettingsFixture.h"

#include <QMetaMethod>
#include <QQmlComponent>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace settingswrappertest
{
// Settings loaded from a missing file (so that changes are written), their
// QML face, and a QML engine that publishes it as "settings".
struct PublishedSettings : settingstest::SettingsFixture
{
    PublishedSettings()
    {
        settings->loadFile(path());
        qml.publish("settings", &wrapper);
    }

    // A QML object that writes every signal of the face, with its argument,
    // into its text property "journal" ("name:value ").
    std::unique_ptr<QObject> signalJournal()
    {
        QString text = "import QtQml 2.15\nQtObject {\n    property string journal\n    Component.onCompleted: {\n";
        const QMetaObject* meta = wrapper.metaObject();
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
            if (meta->method(i).methodType() == QMetaMethod::Signal)
            {
                const QString name = QString::fromLatin1(meta->method(i).name());
                text += "        settings." + name + ".connect(function(arg) { journal += \"" + name +
                        ":\" + arg + \" \" })\n";
            }
        QQmlComponent component(&qml.engine);
        component.setData((text + "    }\n}\n").toUtf8(), QUrl());
        std::unique_ptr<QObject> object(component.create());
        EXPECT_TRUE(object) << component.errorString().toStdString();
        return object;
    }

    std::unique_ptr<core::Settings> settings = make();
    qml::SettingsWrapper wrapper;
    qmltest::QmlContextEngine qml;
};

std::string journalOf(QObject& object)
{
    return object.property("journal").toString().toStdString();
}
} // namespace settingswrappertest

TEST(SettingsWrapper, QmlWriteReachesTheSettingsAndTheirFile)
{
    settingswrappertest::PublishedSettings f;
    EXPECT_EQ(qml::SettingsWrapper::instance(), &f.wrapper);
    QSignalSpy inMeters(&f.wrapper, &qml::SettingsWrapper::inMetersChanged);
    ASSERT_TRUE(f.qml.evaluate("settings.inMeters").toBool());

    f.qml.evaluate("settings.inMeters = false");
    EXPECT_EQ(f.qml.error, "");
    ASSERT_EQ(inMeters.count(), 1);
    EXPECT_FALSE(inMeters.at(0).at(0).toBool());
    EXPECT_FALSE(f.qml.evaluate("settings.inMeters").toBool());
    EXPECT_FALSE(f.settings->getInMeters());
    EXPECT_NE(f.decodedFile().find("in_meters: false"), std::string::npos) << f.decodedFile();
}

TEST(SettingsWrapper, NativeChangesReachQml)
{
    settingswrappertest::PublishedSettings f;
    QSignalSpy skin(&f.wrapper, &qml::SettingsWrapper::skinChanged);
    QSignalSpy logged(&f.wrapper, &qml::SettingsWrapper::galleryUserLoggedChanged);
    f.settings->setSkin("AlderNight");
    f.settings->setGalleryUserLogged(true);
    ASSERT_EQ(skin.count(), 1);
    EXPECT_EQ(skin.at(0).at(0).toString(), "AlderNight");
    EXPECT_EQ(f.qml.evaluate("settings.skin").toString(), "AlderNight");
    ASSERT_EQ(logged.count(), 1);
    EXPECT_TRUE(logged.at(0).at(0).toBool());
    EXPECT_TRUE(f.qml.evaluate("settings.galleryUserLogged").toBool());
}

// Each write of the quality applies the whole preset: QML hears the settings
// it changed first and the quality last, also when nothing was left to change.
TEST(SettingsWrapper, QualityWriteAnnouncesThePresetThenTheQuality)
{
    settingswrappertest::PublishedSettings f;
    ASSERT_EQ(f.settings->getGraphicalQuality(), 1) << "the fixture starts on the high preset";
    std::unique_ptr<QObject> journal = f.signalJournal();
    ASSERT_TRUE(journal);

    f.qml.evaluate("settings.graphicalQuality = 0");
    EXPECT_EQ(f.qml.error, "");
    const std::string low = settingswrappertest::journalOf(*journal);
    const size_t last = low.rfind("graphicalQualityChanged:0 ");
    ASSERT_NE(last, std::string::npos) << low;
    EXPECT_EQ(last + std::string("graphicalQualityChanged:0 ").size(), low.size()) << low;
    for (const char* change :
         {"lightScatteringChanged:false ", "ssaoChanged:false ", "maxShadowsChanged:0 ", "nbMSAASamplesChanged:2 "})
        EXPECT_LT(low.find(change), last) << change << " in " << low;
    EXPECT_EQ(f.qml.evaluate("settings.graphicalQuality").toInt(), 0);
    EXPECT_EQ(f.qml.evaluate("settings.ssao").toBool(), false);

    journal->setProperty("journal", QString());
    f.qml.evaluate("settings.graphicalQuality = 0");
    EXPECT_EQ(settingswrappertest::journalOf(*journal), "graphicalQualityChanged:0 ");

    journal->setProperty("journal", QString());
    f.qml.evaluate("settings.graphicalQuality = 1");
    const std::string high = settingswrappertest::journalOf(*journal);
    EXPECT_EQ(high.rfind("graphicalQualityChanged:1 ") + std::string("graphicalQualityChanged:1 ").size(),
              high.size())
        << high;
    EXPECT_LT(high.find("ssaoChanged:true "), high.size()) << high;
    EXPECT_EQ(f.qml.evaluate("settings.maxShadows").toInt(), f.maxShadowMaps);
}

// QML writes are the user's choices: the quality and the cel shading count
// towards their trophies.
TEST(SettingsWrapper, QmlWritesCountAsTheUsersChoices)
{
    settingswrappertest::PublishedSettings f;
    settingstest::CountingTrophies counting;
    f.qml.evaluate("settings.graphicalQuality = 1");
    f.qml.evaluate("settings.CELShading = 1");
    EXPECT_EQ(f.qml.error, "");
    EXPECT_EQ(f.qml.evaluate("settings.CELShading").toInt(), 1);
    EXPECT_EQ(counting.trophies.trophyCount("perfectionniste"), 1);
    EXPECT_EQ(counting.trophies.trophyCount("innovateur"), 1);
}

TEST(SettingsWrapper, GalleryLoginCannotBeWrittenFromQml)
{
    settingswrappertest::PublishedSettings f;
    QSignalSpy logged(&f.wrapper, &qml::SettingsWrapper::galleryUserLoggedChanged);
    f.qml.evaluate("settings.galleryUserLogged = true");
    EXPECT_NE(f.qml.error, "");
    EXPECT_EQ(logged.count(), 0);
    EXPECT_FALSE(f.settings->getGalleryUserLogged());
}

TEST(SettingsWrapper, PerformanceSettingsShownExceptOnTheLowGraphicsClass)
{
    struct Case
    {
        const char* renderer;
        bool shown;
    };
    const Case cases[] = {
        {"Mesa Intel(R) UHD Graphics 620", false},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", false},
        {"", true},
        {"AMD Radeon", true},
    };
    settingswrappertest::PublishedSettings f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.renderer);
        f.settings->setRendererString(c.renderer);
        EXPECT_EQ(f.qml.evaluate("settings.display3DPerformanceSettings()").toBool(), c.shown);
        EXPECT_EQ(f.qml.error, "");
    }
}

// A face that goes before its settings leaves their listeners: a later
// change would otherwise call freed memory.
TEST(SettingsWrapper, DestroyedFaceHearsNothingMore)
{
    settingstest::SettingsFixture fixture;
    std::unique_ptr<core::Settings> settings = fixture.make();
    std::vector<std::string> journal;
    settingstest::RecordingListener after(journal);
    {
        qml::SettingsWrapper wrapper;
        settings->addListener(&after);
    }
    EXPECT_EQ(qml::SettingsWrapper::instance(), nullptr);
    settings->setSnap(false);
    EXPECT_EQ(journal, std::vector<std::string>{"snap:0"});
    settings->removeListener(&after);
}
