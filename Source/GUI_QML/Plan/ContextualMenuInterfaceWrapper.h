/*
 * Connects QML to the core's contextual menu in both directions. A QML binding reads a property
 * through its getter, and an assignment goes through the setter to the menu. When the menu reports
 * a change, it calls the listener method that takes a ContextualMenuInterface pointer; this emits
 * the signal of the same name without arguments, and QML answers by calling the getter again.
 * Values therefore travel only through getters, never inside the notifications. The menu should
 * exist before a wrapper is constructed, and registerQmlType() has to run before QML that uses the
 * type is loaded.
 */
#pragma once

#include "Core/Scene/ContextualMenuInterfaceListener.h"
#include "Math/Vector4.h"

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QVariantList>

namespace qml
{
// The contextual menu as the QML user interface sees it. It holds nothing of
// its own: reads, writes and methods go to the menu's instance of the moment
// and each notification of the menu comes out as the signal of the same name.
//
// The computed properties show what the menu's last per-frame update stored,
// without evaluating anything; before the first frame they show fixed values
// (the menu entries the empty scene offers). While no menu exists, as during
// the program's teardown, reads answer those same values, writes and methods
// do nothing (logged), and destroying the wrapper touches nothing.
class ContextualMenuInterfaceWrapper : public QObject, public core::ContextualMenuInterfaceListener
{
    Q_OBJECT
    Q_PROPERTY(int hasSelection READ hasSelection NOTIFY hasSelectionChanged)
    Q_PROPERTY(QString selectionDebugText READ selectionDebugText NOTIFY selectionDebugTextChanged)
    Q_PROPERTY(bool isChangingWallThicknessAvailable READ isChangingWallThicknessAvailable NOTIFY
                   isChangingWallThicknessAvailableChanged)
    Q_PROPERTY(bool isChangingWallThickness READ isChangingWallThickness WRITE setIsChangingWallThickness NOTIFY
                   isChangingWallThicknessChanged)
    Q_PROPERTY(float wallThickness READ wallThickness WRITE setWallThickness NOTIFY wallThicknessChanged)
    Q_PROPERTY(bool isChangingWallHeightAvailable READ isChangingWallHeightAvailable NOTIFY
                   isChangingWallHeightAvailableChanged)
    Q_PROPERTY(bool isChangingWallHeight READ isChangingWallHeight WRITE setIsChangingWallHeight NOTIFY
                   isChangingWallHeightChanged)
    Q_PROPERTY(float wallHeight READ wallHeight WRITE setWallHeight NOTIFY wallHeightChanged)
    Q_PROPERTY(float wallHeightNotSnapped READ wallHeightNotSnapped WRITE setWallHeightNotSnapped NOTIFY
                   wallHeightNotSnappedChanged)
    Q_PROPERTY(float maximumWallHeight READ maximumWallHeight NOTIFY maximumWallHeightChanged)
    Q_PROPERTY(bool isChangingObjectAltitudeAvailable READ isChangingObjectAltitudeAvailable NOTIFY
                   isChangingObjectAltitudeAvailableChanged)
    Q_PROPERTY(float maximumObjectAltitude READ maximumObjectAltitude NOTIFY maximumObjectAltitudeChanged)
    Q_PROPERTY(bool isChangingObjectAltitude READ isChangingObjectAltitude WRITE setIsChangingObjectAltitude NOTIFY
                   isChangingObjectAltitudeChanged)
    Q_PROPERTY(float objectAltitude READ objectAltitude WRITE setObjectAltitude NOTIFY objectAltitudeChanged)
    Q_PROPERTY(bool isResetDimensionsAvailable READ isResetDimensionsAvailable NOTIFY
                   isResetDimensionsAvailableChanged)
    Q_PROPERTY(bool isScalingAvailable READ isScalingAvailable NOTIFY isScalingAvailableChanged)
    Q_PROPERTY(bool isScaling READ isScaling WRITE setIsScaling NOTIFY isScalingChanged)
    Q_PROPERTY(bool isWallDimensionAvailable READ isWallDimensionAvailable NOTIFY isWallDimensionAvailableChanged)
    Q_PROPERTY(bool isChangingWallDimension READ isChangingWallDimension WRITE setIsChangingWallDimension NOTIFY
                   isChangingWallDimensionChanged)
    Q_PROPERTY(bool isResetMaterialsAvailable READ isResetMaterialsAvailable NOTIFY isResetMaterialsAvailableChanged)
    Q_PROPERTY(bool isMirroringAvailable READ isMirroringAvailable NOTIFY isMirroringAvailableChanged)
    Q_PROPERTY(bool isMirrored READ isMirrored NOTIFY isMirroredChanged)
    Q_PROPERTY(bool isVisibleAvailable READ isVisibleAvailable NOTIFY isVisibleAvailableChanged)
    Q_PROPERTY(bool isVisible READ isVisible NOTIFY isVisibleChanged)
    Q_PROPERTY(bool isRenameAvailable READ isRenameAvailable NOTIFY isRenameAvailableChanged)
    Q_PROPERTY(bool isChangingName READ isChangingName WRITE setIsChangingName NOTIFY isChangingNameChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool isChangingCommentTextAvailable READ isChangingCommentTextAvailable NOTIFY
                   isChangingCommentTextAvailableChanged)
    Q_PROPERTY(bool isChangingCommentText READ isChangingCommentText WRITE setIsChangingCommentText NOTIFY
                   isChangingCommentTextChanged)
    Q_PROPERTY(QString commentText READ commentText WRITE setCommentText NOTIFY commentTextChanged)
    Q_PROPERTY(QPointF commentScreenPosition READ commentScreenPosition NOTIFY commentScreenPositionChanged)
    // The selection's grips on screen, a list of points in the view's
    // pixels.
    Q_PROPERTY(QVariantList gripScreenPoints READ gripScreenPoints NOTIFY gripScreenPointsChanged)
    Q_PROPERTY(bool isChangingCommentColorAvailable READ isChangingCommentColorAvailable NOTIFY
                   isChangingCommentColorAvailableChanged)
    Q_PROPERTY(bool isChangingCommentColor READ isChangingCommentColor WRITE setIsChangingCommentColor NOTIFY
                   isChangingCommentColorChanged)
    Q_PROPERTY(QColor commentColor READ commentColor WRITE setCommentColor NOTIFY commentColorChanged)
    Q_PROPERTY(bool isCeilingVisibleAvailable READ isCeilingVisibleAvailable NOTIFY isCeilingVisibleAvailableChanged)
    Q_PROPERTY(bool isCeilingVisible READ isCeilingVisible NOTIFY isCeilingVisibleChanged)
    Q_PROPERTY(bool isAddControlPointAvailable READ isAddControlPointAvailable NOTIFY
                   isAddControlPointAvailableChanged)
    Q_PROPERTY(bool isAddControlPointEnabled READ isAddControlPointEnabled NOTIFY isAddControlPointEnabledChanged)
    Q_PROPERTY(bool isChangingOpacityAvailable READ isChangingOpacityAvailable NOTIFY
                   isChangingOpacityAvailableChanged)
    Q_PROPERTY(bool isChangingOpacity READ isChangingOpacity WRITE setIsChangingOpacity NOTIFY
                   isChangingOpacityChanged)
    Q_PROPERTY(float opacity READ opacity WRITE setOpacity NOTIFY opacityChanged)
    Q_PROPERTY(bool isCopyObjectAvailable READ isCopyObjectAvailable NOTIFY isCopyObjectAvailableChanged)
    Q_PROPERTY(QString copyObjectReady READ copyObjectReady NOTIFY copyObjectReadyChanged)
    Q_PROPERTY(QString copyOpeningReady READ copyOpeningReady NOTIFY copyOpeningReadyChanged)

public:
    // What the computed properties show before the menu's first update.
    static constexpr float kMaximumObjectAltitudeBeforeUpdate = 2.7f;

    // Without a parent; listens to the menu, which should exist already.
    ContextualMenuInterfaceWrapper();
    // Leaves the menu's listeners if that menu still exists.
    ~ContextualMenuInterfaceWrapper() override;
    // The wrapper is registered with the menu as a listener under its own address, and the
    // destructor takes that registration back. A copy would have an address the menu was never
    // given, and QObject cannot be copied in any case.
    ContextualMenuInterfaceWrapper(const ContextualMenuInterfaceWrapper&) = delete;
    ContextualMenuInterfaceWrapper& operator=(const ContextualMenuInterfaceWrapper&) = delete;

    // Registers the QML type "ContextualMenuInterface" 1.0.
    static void registerQmlType();

    // The menu's colours (red, green, blue, alpha in 0..1) and QML's: each
    // channel times 255, truncated; back as the channel over 255.
    static QColor toQColor(const math::Vector4<float>& color);
    // The trip through QColor loses precision because of the truncation: 0.5 becomes 127.5, is cut
    // to 127 and comes back as about 0.498, while 0 and 1 survive exactly. A colour that has
    // passed through both functions should not be compared for equality with the original.
    static math::Vector4<float> fromQColor(const QColor& color);

    // An int rather than a bool, in the property as well. In a QML condition zero counts as false
    // and any other number as true, but a strict comparison such as "=== true" fails for every
    // value.
    int hasSelection() const;
    QString selectionDebugText() const;
    bool isChangingWallThicknessAvailable() const;
    // This flag is separate from isChangingWallThicknessAvailable(): QML can write this one,
    // whereas availability has no setter and can only be read. The other editable values follow
    // the same split.
    bool isChangingWallThickness() const;
    void setIsChangingWallThickness(bool changing);
    // QML turns the float into a double, so a decimal fraction rarely compares equal to its
    // literal: 0.1f arrives as about 0.10000000149. Compare with a tolerance in QML.
    float wallThickness() const;
    // The wrapper keeps no copy of the number. What QML shows afterwards is what wallThickness()
    // reads back from the menu, not necessarily the argument given here.
    void setWallThickness(float thickness);
    bool isChangingWallHeightAvailable() const;
    bool isChangingWallHeight() const;
    void setIsChangingWallHeight(bool changing);
    float wallHeight() const;
    // Snapped to the storey and room tops when the user's snap setting is on.
    void setWallHeight(float height);
    // A second property for the wall height, with its own setter and its own signal. A binding to
    // this property listens for wallHeightNotSnappedChanged and is not refreshed by
    // wallHeightChanged.
    float wallHeightNotSnapped() const;
    void setWallHeightNotSnapped(float height);
    float maximumWallHeight() const;
    bool isChangingObjectAltitudeAvailable() const;
    // Before the menu's first update this limit is kMaximumObjectAltitudeBeforeUpdate, 2.7, so a
    // control that takes its upper end from here has a usable range from the start. QML cannot
    // assign it.
    float maximumObjectAltitude() const;
    bool isChangingObjectAltitude() const;
    void setIsChangingObjectAltitude(bool changing);
    float objectAltitude() const;
    void setObjectAltitude(float altitude);
    bool isResetDimensionsAvailable() const;
    bool isScalingAvailable() const;
    bool isScaling() const;
    void setIsScaling(bool scaling);
    bool isWallDimensionAvailable() const;
    bool isChangingWallDimension() const;
    // Scaling, the wall dimension and the comment colour have a flag like this one but no begin
    // and end methods, unlike the wall thickness, wall height, altitude, name, comment text and
    // opacity.
    void setIsChangingWallDimension(bool changing);
    bool isResetMaterialsAvailable() const;
    bool isMirroringAvailable() const;
    // Read-only for QML, where an assignment is an error. The matching action is switchMirror(),
    // which takes no target value, so a caller that wants a definite state must read this first.
    // isVisible() with switchVisible() and isCeilingVisible() with switchCeilingVisible() are
    // arranged the same way.
    bool isMirrored() const;
    bool isVisibleAvailable() const;
    bool isVisible() const;
    bool isRenameAvailable() const;
    bool isChangingName() const;
    void setIsChangingName(bool changing);
    QString name() const;
    void setName(const QString& name);
    bool isChangingCommentTextAvailable() const;
    bool isChangingCommentText() const;
    void setIsChangingCommentText(bool changing);
    QString commentText() const;
    void setCommentText(const QString& text);
    QPointF commentScreenPosition() const;
    // The list is returned by value and the property has no setter, so changing its elements in
    // QML does not move any grip. A script that loops over the points should read the property
    // once into a local variable instead of fetching the whole list at every step.
    QVariantList gripScreenPoints() const;
    bool isChangingCommentColorAvailable() const;
    bool isChangingCommentColor() const;
    void setIsChangingCommentColor(bool changing);
    QColor commentColor() const;
    // QML writes alpha first in a colour string, while the menu's vector holds it last:
    // "#80ff0000" has alpha 128 and red 255, which fromQColor() turns into (1, 0, 0, about 0.502).
    void setCommentColor(const QColor& color);
    bool isCeilingVisibleAvailable() const;
    bool isCeilingVisible() const;
    bool isAddControlPointAvailable() const;
    // A second condition beside isAddControlPointAvailable(), with its own signal. QML that
    // depends on both must bind to both, since a change of one does not announce the other.
    bool isAddControlPointEnabled() const;
    bool isChangingOpacityAvailable() const;
    bool isChangingOpacity() const;
    void setIsChangingOpacity(bool changing);
    float opacity() const;
    // The parameter has the same name as the getter, so inside the body a plain "opacity" means
    // the argument; the getter has to be called through "this".
    void setOpacity(float opacity);
    bool isCopyObjectAvailable() const;
    // Text, not a yes or no: in a QML condition any non-empty string counts as true, whatever it
    // says. The boolean answer comes from isCopyObjectReady().
    QString copyObjectReady() const;
    QString copyOpeningReady() const;

    Q_INVOKABLE void removeSelection();
    // Assigning wallThickness in QML calls only its setter, so QML has to call this method and its
    // end counterpart itself around an edit. Neither returns anything, so the caller must keep
    // track of an open edit. The same goes for the other begin and end pairs.
    Q_INVOKABLE void beginWallThicknessModification();
    Q_INVOKABLE void endWallThicknessModification();
    Q_INVOKABLE void beginWallHeightModification();
    Q_INVOKABLE void endWallHeightModification();
    Q_INVOKABLE void beginObjectAltitudeModification();
    Q_INVOKABLE void endObjectAltitudeModification();
    Q_INVOKABLE void beginNameModification();
    Q_INVOKABLE void endNameModification();
    Q_INVOKABLE void beginCommentTextModification();
    Q_INVOKABLE void endCommentTextModification();
    Q_INVOKABLE void addControlPoint();
    Q_INVOKABLE void beginOpacityModification();
    Q_INVOKABLE void endOpacityModification();
    Q_INVOKABLE void copyObject();
    // Always false: the menu keeps no buffer of copied openings.
    Q_INVOKABLE bool isCopyOpeningReady() const;
    // A method call has no change signal, so a QML binding that uses only this result is not
    // evaluated again when the answer changes. The binding must also read a property that
    // notifies, such as copyObjectReady. This holds for the two type name methods below too.
    Q_INVOKABLE bool isCopyObjectReady() const;
    Q_INVOKABLE QString getCopyOpeningTypeName() const;
    Q_INVOKABLE QString getCopyObjectTypeName() const;
    Q_INVOKABLE void deleteSelection();
    Q_INVOKABLE void switchMirror();
    Q_INVOKABLE void switchVisible();
    Q_INVOKABLE void switchCeilingVisible();
    Q_INVOKABLE void resetDimensions();
    Q_INVOKABLE void resetMaterials();

    // core::ContextualMenuInterfaceListener: each emits its signal.
    void hasSelectionChanged(core::ContextualMenuInterface*) override;
    // These methods share their names with the signals, and the argument list alone tells them
    // apart: with the pointer it is the menu's callback, without it the signal. Adding the pointer
    // to the emission would call the method itself again without end. A C++ connect() by member
    // pointer needs qOverload to choose the signal.
    void selectionDebugTextChanged(core::ContextualMenuInterface*) override;
    void isResetDimensionsAvailableChanged(core::ContextualMenuInterface*) override;
    void isResetMaterialsAvailableChanged(core::ContextualMenuInterface*) override;
    void isScalingAvailableChanged(core::ContextualMenuInterface*) override;
    void isScalingChanged(core::ContextualMenuInterface*) override;
    void isWallDimensionAvailableChanged(core::ContextualMenuInterface*) override;
    void isChangingWallDimensionChanged(core::ContextualMenuInterface*) override;
    void isMirroringAvailableChanged(core::ContextualMenuInterface*) override;
    void isMirroredChanged(core::ContextualMenuInterface*) override;
    void isVisibleAvailableChanged(core::ContextualMenuInterface*) override;
    void isVisibleChanged(core::ContextualMenuInterface*) override;
    void isChangingWallThicknessAvailableChanged(core::ContextualMenuInterface*) override;
    void isChangingWallThicknessChanged(core::ContextualMenuInterface*) override;
    void wallThicknessChanged(core::ContextualMenuInterface*) override;
    void isChangingWallHeightAvailableChanged(core::ContextualMenuInterface*) override;
    void isChangingWallHeightChanged(core::ContextualMenuInterface*) override;
    void wallHeightChanged(core::ContextualMenuInterface*) override;
    void maximumWallHeightChanged(core::ContextualMenuInterface*) override;
    void isChangingObjectAltitudeAvailableChanged(core::ContextualMenuInterface*) override;
    void isChangingObjectAltitudeChanged(core::ContextualMenuInterface*) override;
    void objectAltitudeChanged(core::ContextualMenuInterface*) override;
    void maximumObjectAltitudeChanged(core::ContextualMenuInterface*) override;
    void isRenameAvailableChanged(core::ContextualMenuInterface*) override;
    // This name has three overloads: the pointer, no argument, and bool. A pointer converts
    // silently to bool, so passing one of another type, even a pointer to a const menu, would
    // compile and emit the bool signal instead of reaching this method.
    void isChangingNameChanged(core::ContextualMenuInterface*) override;
    void nameChanged(core::ContextualMenuInterface*) override;
    void isChangingCommentTextAvailableChanged(core::ContextualMenuInterface*) override;
    void isChangingCommentTextChanged(core::ContextualMenuInterface*) override;
    void commentTextChanged(core::ContextualMenuInterface*) override;
    void commentScreenPositionChanged(core::ContextualMenuInterface*) override;
    void gripScreenPointsChanged(core::ContextualMenuInterface*) override;
    void isChangingCommentColorAvailableChanged(core::ContextualMenuInterface*) override;
    void isChangingCommentColorChanged(core::ContextualMenuInterface*) override;
    void commentColorChanged(core::ContextualMenuInterface*) override;
    void isCeilingVisibleAvailableChanged(core::ContextualMenuInterface*) override;
    void isCeilingVisibleChanged(core::ContextualMenuInterface*) override;
    void isAddControlPointAvailableChanged(core::ContextualMenuInterface*) override;
    void isAddControlPointEnabledChanged(core::ContextualMenuInterface*) override;
    void isChangingOpacityAvailableChanged(core::ContextualMenuInterface*) override;
    void isChangingOpacityChanged(core::ContextualMenuInterface*) override;
    void opacityChanged(core::ContextualMenuInterface*) override;
    void isCopyObjectAvailableChanged(core::ContextualMenuInterface*) override;
    void copyObjectReadyChanged(core::ContextualMenuInterface*) override;
    void copyOpeningReadyChanged(core::ContextualMenuInterface*) override;

signals:
    // The bodies of the signals are generated by moc and must not be written by hand. A Q_PROPERTY
    // finds its NOTIFY signal by name, so renaming one means changing the property line as well,
    // and the QML handlers named after it.
    void isResetDimensionsAvailableChanged();
    void isResetMaterialsAvailableChanged();
    void hasSelectionChanged();
    void selectionDebugTextChanged();
    void isScalingAvailableChanged();
    void isScalingChanged();
    void isWallDimensionAvailableChanged();
    void isChangingWallDimensionChanged();
    void isMirroringAvailableChanged();
    void isMirroredChanged();
    void isVisibleAvailableChanged();
    void isVisibleChanged();
    void isChangingWallThicknessAvailableChanged();
    void isChangingWallThicknessChanged();
    void wallThicknessChanged();
    void isChangingWallHeightAvailableChanged();
    void isChangingWallHeightChanged();
    void wallHeightChanged();
    // No listener method above has this name, so the menu has no callback that leads here by name.
    // Anything that changes how wall height notifications are handled must consider this signal
    // separately, or bindings to wallHeightNotSnapped go stale.
    void wallHeightNotSnappedChanged();
    void maximumWallHeightChanged();
    void isChangingObjectAltitudeAvailableChanged();
    void isChangingObjectAltitudeChanged();
    void objectAltitudeChanged();
    void maximumObjectAltitudeChanged();
    void isRenameAvailableChanged();
    void isChangingNameChanged();
    void nameChanged();
    void isChangingCommentTextAvailableChanged();
    void isChangingCommentTextChanged();
    void commentTextChanged();
    void commentScreenPositionChanged();
    void gripScreenPointsChanged();
    void isChangingCommentColorAvailableChanged();
    void isChangingCommentColorChanged();
    void commentColorChanged();
    // Declared for QML code that connects to it with an argument; the
    // wrapper itself emits the version without one.
    void isChangingNameChanged(bool arg);
    void isCeilingVisibleAvailableChanged();
    void isCeilingVisibleChanged();
    void isAddControlPointAvailableChanged();
    void isAddControlPointEnabledChanged();
    void isChangingOpacityAvailableChanged();
    void isChangingOpacityChanged();
    void opacityChanged();
    void isCopyObjectAvailableChanged();
    // Besides refreshing the copyObjectReady text, this is the signal that can prompt QML to ask
    // isCopyObjectReady() and getCopyObjectTypeName() again, as those have none of their own.
    void copyObjectReadyChanged();
    void copyOpeningReadyChanged();
};
} // namespace qml
