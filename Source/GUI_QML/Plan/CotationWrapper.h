#pragma once

#include "Core/Application/ApplicationListener.h"

#include <QObject>

namespace core
{
class ObjectCotationEntity;
}

namespace qml
{
// The value editor of an object dimension line, as the QML type
// "CotationEditor" sees it: where the label is, the value and the largest
// value accepted, and whether the editor shows. QML reads the properties
// when visibilityChanged arrives, the only signal emitted, always after
// every member is up to date. A value written by QML reaches the line
// through the application, which resizes the object in one undo step.
//
// The held line is not owned and may be deleted behind the wrapper's back.
// A line the application shows tells it as it goes (a null line), which
// makes the wrapper forget it; a write reaches the line only while it is the
// application's shown one, the only line known to be alive.
class CotationWrapper : public QObject, public core::ApplicationListener
{
    Q_OBJECT
    Q_PROPERTY(float rangeMax READ rangeMax NOTIFY rangeMaxChanged)
    Q_PROPERTY(float positionX READ positionX NOTIFY positionXChanged)
    Q_PROPERTY(float positionY READ positionY NOTIFY positionYChanged)
    Q_PROPERTY(float cotationValue READ cotationValue WRITE setCotationValue NOTIFY cotationValueChanged)
    Q_PROPERTY(bool visible READ visible NOTIFY visibilityChanged)

public:
    // Listens to the application of the moment, when one exists.
    explicit CotationWrapper(QObject* parent = nullptr);
    ~CotationWrapper() override;
    CotationWrapper(const CotationWrapper&) = delete;
    CotationWrapper& operator=(const CotationWrapper&) = delete;

    // Registers the QML type "CotationEditor" 1.0.
    static void registerQmlType();

    float rangeMax() const { return mRangeMax; }
    // The label's position in the window, device-independent pixels from
    // the top left corner.
    float positionX() const { return mPositionX; }
    float positionY() const { return mPositionY; }
    float cotationValue() const { return mCotationValue; }
    // The value typed by the user: applied when the editor shows, then the
    // editor hides (it keeps its line).
    void setCotationValue(float value);
    bool visible() const { return mVisible; }
    // The line being edited, or null.
    core::ObjectCotationEntity* dimension() const { return mDimension; }

    // core::ApplicationListener
    void onCotationShown(core::ObjectCotationEntity* dimension, float value, float rangeMax, int x, int y,
                         bool show) override;
    void onCotationHidden() override;

signals:
    void rangeMaxChanged(float range);
    void positionXChanged(float posX);
    void positionYChanged(float posX);
    void cotationValueChanged(float value);
    void visibilityChanged(bool visibility);

private:
    void store(core::ObjectCotationEntity* dimension, float value, float rangeMax, int x, int y, bool show);

    float mRangeMax = 0.0f;
    float mPositionX = 0.0f;
    float mPositionY = 0.0f;
    float mCotationValue = 0.0f;
    core::ObjectCotationEntity* mDimension = nullptr;
    bool mVisible = false;
    // While a written value is applied: the line's own answer (it closes its
    // editor) arrives inside the write, which emits the one signal itself.
    bool mApplying = false;
};
} // namespace qml
