// The translator installed on the Qt application: QML's qsTr shows the
// localizer's texts, the key where the table has none, and the source text
// where the translator has no answer (a disambiguated text, no localizer).
#include "Core/Localizer/Localizer.h"
#include "GUI_QML/Services/Translator.h"

#include "MountedPackage.h"
#include "QmlContextEngine.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <string>

TEST(TranslatorWrapper, QmlTextsComeFromTheLocalizer)
{
    qmltest::QmlContextEngine qml;
    qml::Translator translator;
    // Installed, though Qt answers false for a translator without a catalogue
    // file of its own.
    QCoreApplication::installTranslator(&translator);

    packagetest::MountedPackage package(
        {packagetest::fileRecord("texts/localization.csv", "key;en;fr\nTEXT_ERROR;Error;Erreur\nEMPTY;;vide\n")});
    auto localizer = std::make_unique<core::Localizer>();
    localizer->load("/resources.obb/texts", "en");
    ASSERT_EQ(localizer->translate("TEXT_ERROR"), "Error");

    struct Case
    {
        const char* expression;
        const char* shown;
    };
    const Case withLocalizer[] = {
        {"qsTr('TEXT_ERROR')", "Error"},
        {"qsTr('NOT_IN_THE_TABLE')", "NOT_IN_THE_TABLE"},
        {"qsTr('EMPTY')", "EMPTY"},
        // Not looked up: Qt shows the source text.
        {"qsTr('TEXT_ERROR', 'the dialog title')", "TEXT_ERROR"},
    };
    for (const Case& c : withLocalizer)
    {
        EXPECT_EQ(qml.evaluate(c.expression).toString().toStdString(), c.shown) << c.expression;
        EXPECT_EQ(qml.error, "") << c.expression;
    }
    EXPECT_TRUE(translator.translate("ctx", "TEXT_ERROR", "the dialog title").isNull());

    localizer.reset();
    EXPECT_EQ(qml.evaluate("qsTr('TEXT_ERROR')").toString(), "TEXT_ERROR");
    EXPECT_TRUE(translator.translate("ctx", "TEXT_ERROR").isNull());
}
