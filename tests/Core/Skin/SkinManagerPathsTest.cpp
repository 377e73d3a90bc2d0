#include "Core/Settings/SettingsListener.h"

#include "SkinFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using core::SkinManager;
using Device = platform::PlatformSpecifications::DeviceType;
using testsupport::LogCapture;

// The fixture package's skin tree on the skin "AlderThemeMilli"; the screen is
// a 96 dpi touch phone unless a test says otherwise. Its points-to-pixels
// factor is 96 * 1.25 / 326 = 0.368, so a pixel ratio of 2 makes it dense.
class SkinManagerPaths : public skintest::SkinEnvironment
{
protected:
    SkinManagerPaths() { platform.setDeviceType(platform::PlatformSpecifications::DeviceTypePhone); }

    void start(Device device, double pixelRatio = 1.0)
    {
        manager.reset();
        platform.setDeviceType(device);
        platform.pixelRatio = pixelRatio;
        manager = std::make_unique<SkinManager>();
    }
    std::string resolve(const std::string& path) { return manager->resolvePath(path, true); }
    void useDownloadedContent(bool on)
    {
        platform::ResourceLocator::setOverrideProbe([on] { return on; });
    }
    // Writes an empty file into the downloaded-content folder.
    void download(const std::string& relativePath) { testsupport::writeText(folder / ("DLC/" + relativePath), ""); }

    int errorLines() const
    {
        int count = 0;
        for (const LogCapture::Line& line : LogCapture::lines())
            count += line.level >= 6 ? 1 : 0;
        return count;
    }
};

TEST_F(SkinManagerPaths, CandidatesRunFromTheSkinsDeviceFolderToTheResourceRoot)
{
    struct Case
    {
        const char* name;
        const char* phone;   // on a touch phone
        const char* desktop; // on a desktop
    };
    const Case cases[] = {
        // Each name lies in one folder only: the ten candidates in order.
        {"order1.png", "/GUI/AlderThemeMilli/Touch/Phone/order1.png", ""},
        {"order2.png", "/GUI/AlderThemeMilli/Touch/order2.png", ""},
        {"order3.png", "/GUI/AlderThemeMilli/order3.png", "/GUI/AlderThemeMilli/order3.png"},
        {"order4.png", "/GUI/AlderDefault/Touch/Phone/order4.png", ""},
        {"order5.png", "/GUI/AlderDefault/Touch/order5.png", ""},
        {"order6.png", "/GUI/AlderDefault/order6.png", "/GUI/AlderDefault/order6.png"},
        {"order7.png", "/GUI/Common/Touch/Phone/order7.png", ""},
        {"order8.png", "/GUI/Common/Touch/order8.png", ""},
        {"order9.png", "/GUI/Common/order9.png", "/GUI/Common/order9.png"},
        {"order10.png", "/order10.png", "/order10.png"},
        // Names in several folders take the first candidate that holds them.
        {"folder.png", "/GUI/AlderThemeMilli/Touch/Phone/folder.png",
         "/GUI/AlderThemeMilli/Desktop/Desktop/folder.png"},
        {"shared.png", "/GUI/AlderThemeMilli/Touch/shared.png", "/GUI/AlderThemeMilli/shared.png"},
        {"input.png", "/GUI/Common/Touch/input.png", "/GUI/AlderDefault/Desktop/input.png"},
        {"3D/ruler.png", "/GUI/Common/3D/ruler.png", "/GUI/Common/Desktop/3D/ruler.png"},
        {"3D/ruler.webp", "/GUI/Common/3D/ruler.webp", "/GUI/Common/3D/ruler.webp"},
        // Other device folders, other cases and absent names give nothing.
        {"tablet.png", "", ""},
        {"mismatch.png", "", ""},
        {"Order1.png", "", ""},
        {"ORDER9.PNG", "", ""},
        {"absent.png", "", ""},
    };
    for (Device device : {platform::PlatformSpecifications::DeviceTypePhone,
                          platform::PlatformSpecifications::DeviceTypeDesktop})
    {
        start(device);
        const bool phone = device == platform::PlatformSpecifications::DeviceTypePhone;
        for (const Case& c : cases)
            EXPECT_EQ(resolve(c.name), phone ? c.phone : c.desktop)
                << c.name << (phone ? " on a phone" : " on a desktop");
    }
    EXPECT_EQ(errorLines(), 0);
}

TEST_F(SkinManagerPaths, ADenseScreenPrefersTheDoubleDensityFileWhereverItIs)
{
    struct Case
    {
        const char* name;
        const char* dense;
        const char* normal;
    };
    const Case cases[] = {
        {"icon.png", "/GUI/AlderThemeMilli/icon@2x.png", "/GUI/AlderThemeMilli/icon.png"},
        // No dense file anywhere: the plain name is searched afresh.
        {"plain.png", "/GUI/Common/plain.png", "/GUI/Common/plain.png"},
        // The dense file of a less specific folder beats the plain one of the device folder.
        {"badge.png", "/GUI/Common/badge@2x.png", "/GUI/AlderThemeMilli/Touch/Phone/badge.png"},
        {"icon@2x.png", "/GUI/AlderThemeMilli/icon@2x.png", "/GUI/AlderThemeMilli/icon@2x.png"},
        {"absent.png", "", ""},
    };
    for (double ratio : {2.0, 1.0})
    {
        start(platform::PlatformSpecifications::DeviceTypePhone, ratio);
        const bool dense = ratio > 1.0;
        EXPECT_EQ(manager->isRetina(), dense);
        for (const Case& c : cases)
            EXPECT_EQ(resolve(c.name), dense ? c.dense : c.normal) << c.name << " at pixel ratio " << ratio;
    }
}

TEST_F(SkinManagerPaths, TheDenseFormPutsTheMarkerBeforeTheOnlyDot)
{
    const struct
    {
        const char* name;
        const char* dense;
    } cases[] = {
        {"icon.png", "icon@2x.png"},         {"3D/ruler.webp", "3D/ruler@2x.webp"},
        {"icon@2x.png", "icon@2x.png"},      {"archive.tar.gz", "archive.tar.gz"},
        {"icon", "icon"},                    {"icon.", "icon@2x."},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SkinManager::toRetinaPath(c.name), c.dense) << c.name;
    EXPECT_TRUE(SkinManager::isRetinaPath("@2x"));
    EXPECT_TRUE(SkinManager::isRetinaPath("a@2x/b.png"));
    EXPECT_FALSE(SkinManager::isRetinaPath("icon@3x.png"));
}

TEST_F(SkinManagerPaths, AnswersAndFailuresAreKeptUntilTheCacheIsCleared)
{
    start(platform::PlatformSpecifications::DeviceTypePhone);
    // A disk file that appears after its failed look-up.
    const std::string late = folder / "late.png";
    EXPECT_EQ(resolve(late), "");
    testsupport::writeText(late, "");
    EXPECT_EQ(manager->findSkinFile(late, true), late);
    EXPECT_EQ(resolve("order8.png"), "/GUI/Common/Touch/order8.png");

    // Without the package a search finds nothing; the cache still answers.
    unmount();
    EXPECT_EQ(manager->findSkinFile("order8.png", true), "");
    EXPECT_EQ(resolve("order8.png"), "/GUI/Common/Touch/order8.png");
    EXPECT_EQ(resolve(late), "");
    // The flag is part of the key: the other flag searches.
    EXPECT_EQ(manager->resolvePath("order8.png", false), "");

    manager->clearPathCache();
    EXPECT_TRUE(manager->pathCache.empty());
    EXPECT_EQ(resolve(late), late);
    EXPECT_EQ(resolve("order8.png"), "");
}

TEST_F(SkinManagerPaths, ClearingChangingTheSkinAndSimulatingADeviceEachSearchAgain)
{
    struct Case
    {
        const char* label;
        const char* name;
        std::function<void()> changeFiles; // the cached answer stays
        const char* before;
        std::function<void()> action; // the next call searches again
        const char* after;
    };
    const Case cases[] = {
        {"clearPathCache", "fresh.png", [this] { download("GUI/Common/fresh.png"); }, "",
         [this] { manager->clearPathCache(); }, "/GUI/Common/fresh.png"},
        {"a skin change", "folder.png", nullptr, "/GUI/AlderThemeMilli/Touch/Phone/folder.png",
         [this] { settings->setSkin("AlderThemeDark"); }, "/GUI/AlderThemeDark/Touch/Phone/folder.png"},
        // 0.368 x 1.05 is a normal screen, the simulated tablet's 0.485 x 1.05 a dense one.
        {"a simulated device", "icon.png", nullptr, "/GUI/AlderThemeMilli/icon.png",
         [this] { manager->setSimulatedDevice(platform::SimultatedTypeiPadLandscape); },
         "/GUI/AlderThemeMilli/icon@2x.png"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        settings->setSkin("AlderThemeMilli");
        useDownloadedContent(true);
        start(platform::PlatformSpecifications::DeviceTypePhone, 1.05);
        EXPECT_EQ(resolve(c.name), c.before);
        if (c.changeFiles)
            c.changeFiles();
        EXPECT_EQ(resolve(c.name), c.before);
        c.action();
        EXPECT_EQ(resolve(c.name), c.after);
    }
    EXPECT_EQ(errorLines(), 0);
}

TEST_F(SkinManagerPaths, ASkinChangeReachesListenersWithTheNameStoredAndTheCacheEmpty)
{
    struct Observer : core::SettingsListener
    {
        void onSkinChanged(core::Settings* settings, const std::string&) override
        {
            storedSkin = settings->getSkin();
            cachedPaths = static_cast<int>(SkinManager::instance()->pathCache.size());
        }
        std::string storedSkin;
        int cachedPaths = -1;
    } observer;
    // Told before the manager, whose reload fills the cache again.
    settings->addListener(&observer);
    start(platform::PlatformSpecifications::DeviceTypeDesktop);
    EXPECT_EQ(resolve("folder.png"), "/GUI/AlderThemeMilli/Desktop/Desktop/folder.png");
    EXPECT_FALSE(manager->pathCache.empty());

    settings->setSkin("AlderThemeDark");
    settings->removeListener(&observer);
    EXPECT_EQ(observer.storedSkin, "AlderThemeDark");
    EXPECT_EQ(observer.cachedPaths, 0);
    EXPECT_EQ(manager->view2DBackgroundImage.get(), "/GUI/AlderThemeDark/Desktop/night.png");
}

TEST_F(SkinManagerPaths, AnEmptyPathIsNothingAndAnExistingFileIsItself)
{
    start(platform::PlatformSpecifications::DeviceTypePhone);
    const size_t cached = manager->pathCache.size();
    EXPECT_EQ(resolve(""), "");
    EXPECT_EQ(manager->resolvePath("", false), "");
    EXPECT_EQ(manager->pathCache.size(), cached);

    // An absolute disk file whose name, read as a skin file, also has a
    // downloaded variant in the common folder.
    useDownloadedContent(true);
    const std::string file = folder / "disk/icon.png";
    testsupport::writeText(file, "");
    download("GUI/Common" + file);
    EXPECT_EQ(resolve(file), file);

    std::remove(file.c_str());
    manager->clearPathCache();
    EXPECT_EQ(resolve(file), "/GUI/Common/" + file);
}

TEST_F(SkinManagerPaths, DownloadedFilesCountAsPresentAndKeepTheirCandidateText)
{
    download("GUI/Common/x.png");
    download("GUI/Common/downloaded.png");
    download("GUI/AlderThemeMilli/Touch/Phone/order9.png");
    useDownloadedContent(true);
    start(platform::PlatformSpecifications::DeviceTypePhone);
    // Held by the package too.
    EXPECT_EQ(resolve("x.png"), "/GUI/Common/x.png");
    // Held only by the downloaded content.
    EXPECT_EQ(resolve("downloaded.png"), "/GUI/Common/downloaded.png");
    // A download in a more specific folder than the packaged file wins.
    EXPECT_EQ(resolve("order9.png"), "/GUI/AlderThemeMilli/Touch/Phone/order9.png");

    useDownloadedContent(false);
    manager->clearPathCache();
    EXPECT_EQ(resolve("x.png"), "/GUI/Common/x.png");
    EXPECT_EQ(resolve("downloaded.png"), "");
    EXPECT_EQ(resolve("order9.png"), "/GUI/Common/order9.png");
}

TEST_F(SkinManagerPaths, TheBackgroundImageIsStoredAsTheSkinFileItNames)
{
    const struct
    {
        const char* returned;
        const char* stored;
    } cases[] = {
        {"paper.png", "/GUI/AlderThemeMilli/paper.png"},
        {"order8.png", "/GUI/Common/Touch/order8.png"},
        {"missing.png", ""},
    };
    start(platform::PlatformSpecifications::DeviceTypePhone);
    for (const auto& c : cases)
    {
        useVariant(std::string("function view2DBackgroundImage() { return \"") + c.returned + "\"; }\n");
        manager->loadSkin();
        EXPECT_EQ(manager->view2DBackgroundImage.get(), c.stored) << c.returned;
    }
    EXPECT_EQ(errorLines(), 0);
}
} // namespace
