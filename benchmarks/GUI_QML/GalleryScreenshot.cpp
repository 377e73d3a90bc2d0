// One 4000 x 3000 screenshot handed to the gallery page: the file loaded,
// shrunk once into the pixel budget (3200 x 2400), encoded as JPEG, turned
// into Base64 and filled into the page script. The web view's own part (the
// script run in the page) is timed by the web-engine test of the gallery.
#include "GUI_QML/Gallery/GalleryWebView.h"
#include "Platform/DesktopSession.h"
#include "Platform/PlatformSpecificationsQtPlatforms.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <string>

namespace
{
// The program's own script templates, read in place.
class ResourcesPlatform : public platform::PlatformSpecificationsQtPlatforms
{
protected:
    void computeResourcePath(bool) override { mResourcePath = HD_RESOURCE_ROOT; }
};

void screenshotToPageScript(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("shot.jpg"));
    QImage image(4000, 3000, QImage::Format_RGB32);
    image.fill(QColor(200, 120, 40));
    image.save(path, "JPG");
    ResourcesPlatform platform;
    qml::GalleryWebView item;
    qint64 scriptBytes = 0;
    QObject::connect(&item, &qml::GalleryWebView::jsInjected,
                     [&scriptBytes](const QString& script) { scriptBytes += script.size(); });
    for (auto _ : state)
    {
        item.setScreenshots({path});
        item.addScreenshots();
    }
    state.counters["scriptBytes"] =
        benchmark::Counter(static_cast<double>(scriptBytes), benchmark::Counter::kAvgIterations);
}
} // namespace

BENCHMARK(screenshotToPageScript)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
