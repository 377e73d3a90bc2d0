#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>

namespace qml
{
// The native half of laying a picture of an existing floor plan under the
// drawing (the QML type "ImageSelector"). processImage turns the chosen
// picture by the angle QML passes, scales it to a working size and writes a
// PNG copy to the temporary folder for QML to show; createPlan stores the
// final picture as the open project's plan image and adds a plan element of
// the given size to the current storey, in one undo step.
//
// Paths may come as local-file URLs or as plain paths.
class ImageSelectionWrapper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QSize imgSize READ imgSize)

public:
    static constexpr const char* kCommandGroupLabel = "ImageSelectionWrapper::createPlan";
    static constexpr const char* kPlanEntry = "Plans/plan.webp";

    explicit ImageSelectionWrapper(QObject* parent = nullptr);

    // Registers the QML type "ImageSelector" 1.0.
    static void registerQmlType();

    // The size in pixels of the last processed picture.
    QSize imgSize() const { return mImgSize; }
    // Its width over its height after turning, before scaling; 0 before the first.
    float ratio() const { return mRatio; }

    // Loads the picture, turns it by angle degrees, fits it into a square of
    // width pixels (larger or smaller) and writes it as "<name>.png" in the
    // temporary folder; imageProcessed then carries that file's URL and the
    // ratio. A picture that does not load is logged and nothing happens.
    Q_INVOKABLE void processImage(const QUrl& fileName, float angle = 0.0f, float width = 1024.0f);
    Q_INVOKABLE void processImage(const QString& fileName, float angle = 0.0f, float width = 1024.0f);
    // Stores the picture as the open project's plan image (replacing the one
    // there) and adds a plan of width x height to the current storey in one
    // undo group; the source file is deleted only when it is a copy in the
    // temporary folder. Without an open project, a storey or a readable
    // picture, or when the archive cannot be written, it logs and changes
    // nothing.
    Q_INVOKABLE void createPlan(const QString& fileName, float width, float height);

signals:
    void imageSelected(QString img);
    void imageProcessed(QString img, float ratio);
    void planCreated();

private:
    QSize mImgSize{0, 0};
    float mRatio = 0.0f;
};
} // namespace qml
