#pragma once

#include <QQuickItem>

namespace qml
{
// An item the user interface lays along the window's edges. It only carries
// which edge or corner it stands for and the width of its resize band; the
// QML side reads and writes both, and neither change is announced.
class WindowDecoration : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(int resizeBorder READ resizeBorder WRITE setResizeBorder)
    Q_PROPERTY(EBorder borderPosition READ borderPosition WRITE setBorderPosition)

public:
    enum EBorder
    {
        Top = 0,
        Bottom = 1,
        Left = 2,
        Right = 3,
        LeftTop = 4,
        RightTop = 5,
        LeftBottom = 6,
        RightBottom = 7,
        BorderCount = 8,
    };
    Q_ENUM(EBorder)

    // Takes the left, right, middle, back and forward buttons; no border yet.
    explicit WindowDecoration(QQuickItem* parent = nullptr);
    ~WindowDecoration() override;

    // Registers the QML type "WindowDecoration" 1.0.
    static void registerQmlType();

    int resizeBorder() const { return mResizeBorder; }
    void setResizeBorder(int border) { mResizeBorder = border; }
    EBorder borderPosition() const { return mBorderPosition; }
    void setBorderPosition(EBorder position) { mBorderPosition = position; }

private:
    int mResizeBorder = 0;
    EBorder mBorderPosition = BorderCount;
};
} // namespace qml
