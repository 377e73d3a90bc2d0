/*
 * Lets QML read and edit the core contextual menu without holding any of its data. Values and
 * availability flags are read through storedOr and storedText, which substitute a fallback while
 * the menu has nothing stored; the editing flags are asked of the menu itself. Writes and actions
 * go through onMenu, which runs a lambda on the menu or logs that there is none. In the other
 * direction the menu calls the listener overloads at the end, which emit the parameterless signal
 * of the same name, and QML bindings read the property again. A few writes also emit signals
 * themselves.
 */
#include "GUI_QML/Plan/ContextualMenuInterfaceWrapper.h"

#include "Core/Scene/ContextualMenuInterface.h"
#include "Core/Settings/Settings.h"
#include "Utilities/Log.h"

#include <QtQml>

#include <algorithm>

namespace qml
{
namespace
{
namespace menu_wrapper
{
using Menu = core::ContextualMenuInterface;

// The menu of the moment, or null, fetched anew at every call: the wrapper
// may outlive the menu (QML reads during teardown) and must not keep it.
Menu* liveMenu()
{
    return Menu::instance();
}

// Runs a write or a method on the menu; without a menu the request is lost,
// which one ERROR line says.
template <typename Call>
void onMenu(const char* operation, Call&& call)
{
    if (Menu* menu = liveMenu())
    {
        // Runs before onMenu returns and is not kept, so a lambda may hold references to the
        // caller's locals, as in setName and switchMirror. Deferring the call would leave those
        // references dangling.
        call(*menu);
        return;
    }
    utilities::log(eLogLevelError, __FILE__, __LINE__, "ContextualMenuInterfaceWrapper::%s: no contextual menu",
                   operation);
}

// A stored value of the menu, or the fallback before its first evaluation
// and without a menu. Reading stored values evaluates nothing, so a QML
// binding never runs a menu binding nor becomes one of its dependencies.
template <typename T>
T storedOr(const T* (Menu::*reader)() const, T fallback)
{
    const Menu* menu = liveMenu();
    // The reader gives a pointer so that null can mean not evaluated yet, which a plain value
    // could not tell from 0 or false. The value is copied out below, so no pointer into the menu
    // leaves this function.
    const T* stored = menu ? (menu->*reader)() : nullptr;
    return stored ? *stored : fallback;
}

QString storedText(const std::string* (Menu::*reader)() const)
{
    const Menu* menu = liveMenu();
    const std::string* stored = menu ? (menu->*reader)() : nullptr;
    // fromStdString reads the bytes as UTF-8. With nothing stored, QML gets an empty text.
    return stored ? QString::fromStdString(*stored) : QString();
}

// Truncates, then clamps: 0.5 gives 127.5 and so 127, 2.0 gives 510 and so 255, -0.1 gives -25 and
// so 0. The clamp matters because QColor::setRgb takes channels from 0 to 255 and makes the colour
// invalid otherwise.
int colorChannel(float value)
{
    return std::clamp(static_cast<int>(value * 255.0f), 0, 255);
}
} // namespace menu_wrapper
} // namespace

using menu_wrapper::liveMenu;
using menu_wrapper::Menu;
using menu_wrapper::onMenu;
using menu_wrapper::storedOr;
using menu_wrapper::storedText;

// Registration happens once, here, so the menu has to exist first for its change notifications to
// arrive. The reads do not depend on it: they look up the menu at each call.
ContextualMenuInterfaceWrapper::ContextualMenuInterfaceWrapper() : QObject(nullptr)
{
    if (Menu* menu = liveMenu())
        menu->addListener(this);
    else
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "ContextualMenuInterfaceWrapper: no contextual menu to follow");
}

ContextualMenuInterfaceWrapper::~ContextualMenuInterfaceWrapper()
{
    // A menu destroyed first has forgotten its listeners already; a later
    // one never knew this wrapper, and removing an unknown listener is a
    // no-op.
    if (Menu* menu = liveMenu())
        menu->removeListener(this);
}

// QML creates the objects itself through the default constructor, so each element of this type
// registers with the menu as a listener of its own and leaves it when the element is destroyed.
void ContextualMenuInterfaceWrapper::registerQmlType()
{
    qmlRegisterType<ContextualMenuInterfaceWrapper>("ContextualMenuInterface", 1, 0, "ContextualMenuInterface");
}

// The vector's x, y, z and w are red, green, blue and alpha, with 0 to 1 as the range that is not
// clamped.
QColor ContextualMenuInterfaceWrapper::toQColor(const math::Vector4<float>& color)
{
    QColor converted;
    converted.setRgb(menu_wrapper::colorChannel(color.x), menu_wrapper::colorChannel(color.y),
                     menu_wrapper::colorChannel(color.z), menu_wrapper::colorChannel(color.w));
    return converted;
}

// The scaling of toQColor in reverse: (255, 51, 0, 255) becomes (1, 0.2, 0, 1). Alpha is carried
// along, so a colour set from QML also sets the fourth component.
math::Vector4<float> ContextualMenuInterfaceWrapper::fromQColor(const QColor& color)
{
    return math::Vector4<float>(color.red() / 255.0f, color.green() / 255.0f, color.blue() / 255.0f,
                                color.alpha() / 255.0f);
}

// The menu's integer is handed on unchanged rather than reduced to true or false; 0 is also the
// answer without a menu.
int ContextualMenuInterfaceWrapper::hasSelection() const
{
    const Menu* menu = liveMenu();
    return menu ? menu->hasSelection() : 0;
}

QString ContextualMenuInterfaceWrapper::selectionDebugText() const
{
    return storedText(&Menu::storedSelectionDebugText);
}

// The isChanging flags are asked of the menu directly and have no not-yet-evaluated case; the
// short-circuit makes a missing menu read as false.
bool ContextualMenuInterfaceWrapper::isChangingWallThickness() const
{
    const Menu* menu = liveMenu();
    return menu && menu->isChangingWallThickness();
}

// Emits nothing itself. The QML signal follows when the menu calls the listener overload
// isChangingWallThicknessChanged, so bindings on the flag depend on that notification.
void ContextualMenuInterfaceWrapper::setIsChangingWallThickness(bool changing)
{
    onMenu("setIsChangingWallThickness", [changing](Menu& menu) { menu.setIsChangingWallThickness(changing); });
}

float ContextualMenuInterfaceWrapper::wallThickness() const
{
    return storedOr(&Menu::storedWallThickness, 0.0f);
}

void ContextualMenuInterfaceWrapper::setWallThickness(float thickness)
{
    onMenu("setWallThickness", [thickness](Menu& menu) { menu.setWallThickness(thickness); });
}

bool ContextualMenuInterfaceWrapper::isChangingWallHeight() const
{
    const Menu* menu = liveMenu();
    return menu && menu->isChangingWallHeight();
}

void ContextualMenuInterfaceWrapper::setIsChangingWallHeight(bool changing)
{
    onMenu("setIsChangingWallHeight", [changing](Menu& menu) { menu.setIsChangingWallHeight(changing); });
}

float ContextualMenuInterfaceWrapper::wallHeight() const
{
    return storedOr(&Menu::storedWallHeight, 0.0f);
}

void ContextualMenuInterfaceWrapper::setWallHeight(float height)
{
    // The setting is read at each write, so switching it takes effect with the next height.
    // Without a Settings object the height is not snapped.
    const core::Settings* settings = core::Settings::instance();
    const bool snap = settings && settings->getSnap();
    onMenu("setWallHeight", [height, snap](Menu& menu) { menu.setWallHeight(height, snap); });
    // Both properties show the same value: bindings on either follow it.
    emit wallHeightChanged();
    // Both signals are sent even if there was no menu or the height stayed the same, which makes a
    // bound control read the height back after every write.
    emit wallHeightNotSnappedChanged();
}

// There is no second stored height: the two properties differ in how they write, not in what they
// read.
float ContextualMenuInterfaceWrapper::wallHeightNotSnapped() const
{
    return wallHeight();
}

// Passes false for snapping whatever the Settings say, so the menu gets the height with snapping
// off. Both height signals are needed, as in setWallHeight.
void ContextualMenuInterfaceWrapper::setWallHeightNotSnapped(float height)
{
    onMenu("setWallHeightNotSnapped", [height](Menu& menu) { menu.setWallHeight(height, false); });
    emit wallHeightChanged();
    emit wallHeightNotSnappedChanged();
}

float ContextualMenuInterfaceWrapper::maximumWallHeight() const
{
    return storedOr(&Menu::storedMaximumWallHeight, 0.0f);
}

// Before the first evaluation this is a named constant, where wallThickness, wallHeight,
// maximumWallHeight and objectAltitude give 0.
float ContextualMenuInterfaceWrapper::maximumObjectAltitude() const
{
    return storedOr(&Menu::storedMaximumObjectAltitude, kMaximumObjectAltitudeBeforeUpdate);
}

bool ContextualMenuInterfaceWrapper::isChangingObjectAltitude() const
{
    const Menu* menu = liveMenu();
    return menu && menu->isChangingObjectAltitude();
}

void ContextualMenuInterfaceWrapper::setIsChangingObjectAltitude(bool changing)
{
    onMenu("setIsChangingObjectAltitude", [changing](Menu& menu) { menu.setIsChangingObjectAltitude(changing); });
}

float ContextualMenuInterfaceWrapper::objectAltitude() const
{
    return storedOr(&Menu::storedObjectAltitude, 0.0f);
}

void ContextualMenuInterfaceWrapper::setObjectAltitude(float altitude)
{
    onMenu("setObjectAltitude", [altitude](Menu& menu) { menu.setObjectAltitude(altitude); });
}

bool ContextualMenuInterfaceWrapper::isScaling() const
{
    const Menu* menu = liveMenu();
    return menu && menu->isScaling();
}

void ContextualMenuInterfaceWrapper::setIsScaling(bool scaling)
{
    // Starts as false because onMenu does not run the lambda without a menu; a lost request then
    // sends no signal. Otherwise the menu's return value decides whether QML is told.
    bool changed = false;
    onMenu("setIsScaling", [scaling, &changed](Menu& menu) { changed = menu.setIsScaling(scaling); });
    if (changed)
        emit isScalingChanged();
}

bool ContextualMenuInterfaceWrapper::isChangingWallDimension() const
{
    const Menu* menu = liveMenu();
    return menu && menu->isChangingWallDimension();
}

void ContextualMenuInterfaceWrapper::setIsChangingWallDimension(bool changing)
{
    // Same pattern as setIsScaling: the menu answers whether it acted, and if not, no signal is
    // sent from here.
    bool acted = false;
    onMenu("setIsChangingWallDimension",
           [changing, &acted](Menu& menu) { acted = menu.setIsChangingWallDimension(changing); });
    if (acted)
        emit isChangingWallDimensionChanged();
}

bool ContextualMenuInterfaceWrapper::isChangingName() const
{
    const Menu* menu = liveMenu();
    return menu && menu->isChangingName();
}

void ContextualMenuInterfaceWrapper::setIsChangingName(bool changing)
{
    onMenu("setIsChangingName", [changing](Menu& menu) { menu.setChangingName(changing); });
}

QString ContextualMenuInterfaceWrapper::name() const
{
    return storedText(&Menu::storedName);
}

void ContextualMenuInterfaceWrapper::setName(const QString& name)
{
    // The UTF-8 copy has to live in a local, since the lambda refers to it while onMenu runs. The
    // menu takes the new name through rename, not through a setter.
    const std::string text = name.toStdString();
    onMenu("setName", [&text](Menu& menu) { menu.rename(text); });
}

bool ContextualMenuInterfaceWrapper::isChangingCommentText() const
{
    const Menu* menu = liveMenu();
    return menu && menu->isChangingCommentText();
}

void ContextualMenuInterfaceWrapper::setIsChangingCommentText(bool changing)
{
    onMenu("setIsChangingCommentText", [changing](Menu& menu) { menu.setChangingCommentText(changing); });
}

QString ContextualMenuInterfaceWrapper::commentText() const
{
    return storedText(&Menu::storedCommentText);
}

void ContextualMenuInterfaceWrapper::setCommentText(const QString& text)
{
    const std::string utf8 = text.toStdString();
    onMenu("setCommentText", [&utf8](Menu& menu) { menu.setCommentText(utf8); });
}

QPointF ContextualMenuInterfaceWrapper::commentScreenPosition() const
{
    // The fallback (0, 0) looks like a real position, so a caller cannot tell from this value
    // alone that nothing has been stored yet.
    const math::Vector2<float> position =
        storedOr(&Menu::storedCommentScreenPosition, math::Vector2<float>(0.0f, 0.0f));
    return QPointF(position.x, position.y);
}

// Builds a new list at each read: the stored vector is copied, and its points become QPointF in
// the same order, which QML reads as x and y. Nothing stored and a stored empty vector both give
// an empty list.
QVariantList ContextualMenuInterfaceWrapper::gripScreenPoints() const
{
    const std::vector<math::Vector2<float>> points =
        storedOr(&Menu::storedGripScreenPoints, std::vector<math::Vector2<float>>());
    QVariantList list;
    for (const math::Vector2<float>& point : points)
        list.append(QPointF(point.x, point.y));
    return list;
}

bool ContextualMenuInterfaceWrapper::isChangingCommentColor() const
{
    const Menu* menu = liveMenu();
    return menu && menu->isChangingCommentColor();
}

void ContextualMenuInterfaceWrapper::setIsChangingCommentColor(bool changing)
{
    onMenu("setIsChangingCommentColor", [changing](Menu& menu) { menu.setIsChangingCommentColor(changing); });
}

QColor ContextualMenuInterfaceWrapper::commentColor() const
{
    return toQColor(storedOr(&Menu::storedCommentColor, math::Vector4<float>(1.0f)));
}

void ContextualMenuInterfaceWrapper::setCommentColor(const QColor& color)
{
    const math::Vector4<float> value = fromQColor(color);
    onMenu("setCommentColor", [&value](Menu& menu) { menu.setCommentColor(value); });
}

bool ContextualMenuInterfaceWrapper::isChangingOpacity() const
{
    const Menu* menu = liveMenu();
    return menu && menu->isChangingOpacity();
}

void ContextualMenuInterfaceWrapper::setIsChangingOpacity(bool changing)
{
    onMenu("setIsChangingOpacity", [changing](Menu& menu) { menu.setIsChangingOpacity(changing); });
}

// Falls back to 0, so a control bound to it stands at 0 until the menu has evaluated its first
// opacity.
float ContextualMenuInterfaceWrapper::opacity() const
{
    return storedOr(&Menu::storedOpacity, 0.0f);
}

void ContextualMenuInterfaceWrapper::setOpacity(float opacity)
{
    onMenu("setOpacity", [opacity](Menu& menu) { menu.setOpacity(opacity); });
}

// Despite the name this is not a flag but the type name the menu gives for the object;
// isCopyObjectReady answers yes or no. copyOpeningReady works the same way.
QString ContextualMenuInterfaceWrapper::copyObjectReady() const
{
    return getCopyObjectTypeName();
}

QString ContextualMenuInterfaceWrapper::copyOpeningReady() const
{
    return getCopyOpeningTypeName();
}

// From here down to isChangingCommentColorAvailable the flags read false before the menu's first
// evaluation and without a menu, except isVisible, which reads true.
bool ContextualMenuInterfaceWrapper::isChangingWallThicknessAvailable() const
{
    return storedOr(&core::ContextualMenuInterface::storedIsChangingWallThicknessAvailable, false);
}

bool ContextualMenuInterfaceWrapper::isChangingWallHeightAvailable() const
{
    return storedOr(&core::ContextualMenuInterface::storedIsWallHeightAvailable, false);
}

bool ContextualMenuInterfaceWrapper::isChangingObjectAltitudeAvailable() const
{
    return storedOr(&core::ContextualMenuInterface::storedIsChangingObjectAltitudeAvailable, false);
}

bool ContextualMenuInterfaceWrapper::isResetDimensionsAvailable() const
{
    return storedOr(&core::ContextualMenuInterface::storedIsResetDimensionsAvailable, false);
}

bool ContextualMenuInterfaceWrapper::isScalingAvailable() const
{
    return storedOr(&core::ContextualMenuInterface::storedIsScalingAvailable, false);
}

bool ContextualMenuInterfaceWrapper::isWallDimensionAvailable() const
{
    return storedOr(&core::ContextualMenuInterface::storedIsWallDimensionAvailable, false);
}

bool ContextualMenuInterfaceWrapper::isResetMaterialsAvailable() const
{
    return storedOr(&core::ContextualMenuInterface::storedIsResetMaterialsAvailable, false);
}

bool ContextualMenuInterfaceWrapper::isMirroringAvailable() const
{
    return storedOr(&core::ContextualMenuInterface::storedIsMirroringAvailable, false);
}

bool ContextualMenuInterfaceWrapper::isMirrored() const
{
    return storedOr(&core::ContextualMenuInterface::storedIsMirrored, false);
}

bool ContextualMenuInterfaceWrapper::isVisibleAvailable() const
{
    return storedOr(&core::ContextualMenuInterface::storedIsVisibleAvailable, false);
}

// The fallback is true, so until the menu has evaluated the state, QML shows the selection as
// visible and not as hidden.
bool ContextualMenuInterfaceWrapper::isVisible() const
{
    return storedOr(&core::ContextualMenuInterface::storedIsVisible2, true);
}

bool ContextualMenuInterfaceWrapper::isRenameAvailable() const
{
    return storedOr(&core::ContextualMenuInterface::storedIsRenameAvailable, false);
}

bool ContextualMenuInterfaceWrapper::isChangingCommentTextAvailable() const
{
    return storedOr(&core::ContextualMenuInterface::storedIsChangingCommentTextAvailable, false);
}

bool ContextualMenuInterfaceWrapper::isChangingCommentColorAvailable() const
{
    return storedOr(&core::ContextualMenuInterface::storedIsChangingCommentColorAvailable, false);
}

// From here to isCopyObjectAvailable the fallback is true: before the menu's first evaluation, and
// without a menu, these flags read as available, visible or enabled. Changing a fallback changes
// what QML shows in that time.
bool ContextualMenuInterfaceWrapper::isCeilingVisibleAvailable() const
{
    return storedOr(&core::ContextualMenuInterface::storedIsCeilingVisibleAvailable, true);
}

bool ContextualMenuInterfaceWrapper::isCeilingVisible() const
{
    return storedOr(&core::ContextualMenuInterface::storedIsCeilingVisible2, true);
}

bool ContextualMenuInterfaceWrapper::isAddControlPointAvailable() const
{
    return storedOr(&core::ContextualMenuInterface::storedIsAddControlPointAvailable, true);
}

bool ContextualMenuInterfaceWrapper::isAddControlPointEnabled() const
{
    return storedOr(&core::ContextualMenuInterface::storedIsAddControlPointEnabled, true);
}

bool ContextualMenuInterfaceWrapper::isChangingOpacityAvailable() const
{
    return storedOr(&core::ContextualMenuInterface::storedIsOpacityAvailable, true);
}

bool ContextualMenuInterfaceWrapper::isCopyObjectAvailable() const
{
    return storedOr(&core::ContextualMenuInterface::storedIsCopyObjectAvailable, true);
}

// Distinct from deleteSelection further down: the two forward to different methods of the menu, so
// one cannot replace the other without looking at what the menu does in each.
void ContextualMenuInterfaceWrapper::removeSelection()
{
    onMenu("removeSelection", [](Menu& menu) { menu.removeSelection(); });
}

// The wrapper keeps no count of begin and end calls and checks no pairing, here as for height,
// altitude, name, comment text and opacity. The calls reach the menu in the order QML makes them,
// so QML has to pair them.
void ContextualMenuInterfaceWrapper::beginWallThicknessModification()
{
    onMenu("beginWallThicknessModification", [](Menu& menu) { menu.beginWallThicknessModification(); });
}

void ContextualMenuInterfaceWrapper::endWallThicknessModification()
{
    onMenu("endWallThicknessModification", [](Menu& menu) { menu.endWallThicknessModification(); });
}

void ContextualMenuInterfaceWrapper::beginWallHeightModification()
{
    onMenu("beginWallHeightModification", [](Menu& menu) { menu.beginWallHeightModification(); });
}

void ContextualMenuInterfaceWrapper::endWallHeightModification()
{
    onMenu("endWallHeightModification", [](Menu& menu) { menu.endWallHeightModification(); });
}

void ContextualMenuInterfaceWrapper::beginObjectAltitudeModification()
{
    onMenu("beginObjectAltitudeModification", [](Menu& menu) { menu.beginObjectAltitudeModification(); });
}

void ContextualMenuInterfaceWrapper::endObjectAltitudeModification()
{
    onMenu("endObjectAltitudeModification", [](Menu& menu) { menu.endObjectAltitudeModification(); });
}

void ContextualMenuInterfaceWrapper::beginNameModification()
{
    onMenu("beginNameModification", [](Menu& menu) { menu.beginNameModification(); });
}

void ContextualMenuInterfaceWrapper::endNameModification()
{
    onMenu("endNameModification", [](Menu& menu) { menu.endNameModification(); });
}

void ContextualMenuInterfaceWrapper::beginCommentTextModification()
{
    onMenu("beginCommentTextModification", [](Menu& menu) { menu.beginCommentTextModification(); });
}

void ContextualMenuInterfaceWrapper::endCommentTextModification()
{
    onMenu("endCommentTextModification", [](Menu& menu) { menu.endCommentTextModification(); });
}

void ContextualMenuInterfaceWrapper::addControlPoint()
{
    onMenu("addControlPoint", [](Menu& menu) { menu.addControlPoint(); });
}

void ContextualMenuInterfaceWrapper::beginOpacityModification()
{
    onMenu("beginOpacityModification", [](Menu& menu) { menu.beginOpacityModification(); });
}

void ContextualMenuInterfaceWrapper::endOpacityModification()
{
    onMenu("endOpacityModification", [](Menu& menu) { menu.endOpacityModification(); });
}

// Gives no result back: QML learns of a copy by asking isCopyObjectReady or when the menu calls
// copyObjectReadyChanged.
void ContextualMenuInterfaceWrapper::copyObject()
{
    onMenu("copyObject", [](Menu& menu) { menu.copyObject(); });
}

bool ContextualMenuInterfaceWrapper::isCopyOpeningReady() const
{
    const Menu* menu = liveMenu();
    return menu && menu->isCopyOpeningReady();
}

bool ContextualMenuInterfaceWrapper::isCopyObjectReady() const
{
    const Menu* menu = liveMenu();
    return menu && menu->isCopyObjectReady();
}

// The name is fetched from the menu directly instead of through storedText, so there is no
// not-yet-evaluated case here; a missing menu gives an empty text.
QString ContextualMenuInterfaceWrapper::getCopyOpeningTypeName() const
{
    const Menu* menu = liveMenu();
    return menu ? QString::fromStdString(menu->getCopyOpeningTypeName()) : QString();
}

QString ContextualMenuInterfaceWrapper::getCopyObjectTypeName() const
{
    const Menu* menu = liveMenu();
    return menu ? QString::fromStdString(menu->getCopyObjectTypeName()) : QString();
}

void ContextualMenuInterfaceWrapper::deleteSelection()
{
    onMenu("deleteSelection", [](Menu& menu) { menu.deleteSelection(); });
}

void ContextualMenuInterfaceWrapper::switchMirror()
{
    // No target state is passed: the menu decides what switching does and reports whether it
    // acted. Without a menu this stays false and no signal goes out. switchVisible and
    // switchCeilingVisible work the same way.
    bool acted = false;
    onMenu("switchMirror", [&acted](Menu& menu) { acted = menu.switchMirror(); });
    if (acted)
        emit isMirroredChanged();
}

void ContextualMenuInterfaceWrapper::switchVisible()
{
    bool acted = false;
    onMenu("switchVisible", [&acted](Menu& menu) { acted = menu.switchVisible(); });
    if (acted)
        emit isVisibleChanged();
}

void ContextualMenuInterfaceWrapper::switchCeilingVisible()
{
    bool acted = false;
    onMenu("switchCeilingVisible", [&acted](Menu& menu) { acted = menu.switchCeilingVisible(); });
    if (acted)
        emit isCeilingVisibleChanged();
}

// Emits nothing. Whatever the reset changes shows up in QML when the menu notifies through the
// listener overloads below.
void ContextualMenuInterfaceWrapper::resetDimensions()
{
    onMenu("resetDimensions", [](Menu& menu) { menu.resetDimensions(); });
}

void ContextualMenuInterfaceWrapper::resetMaterials()
{
    onMenu("resetMaterials", [](Menu& menu) { menu.resetMaterials(); });
}

// The overload has the signal's name but takes the menu, so the emit without an argument resolves
// to the signal and not back to this method. The pointer can be ignored because the readers fetch
// the menu themselves. On a direct connection QML reads during the emit, so the menu must have
// stored the new value before it notifies.
void ContextualMenuInterfaceWrapper::hasSelectionChanged(core::ContextualMenuInterface*)
{
    emit hasSelectionChanged();
}

void ContextualMenuInterfaceWrapper::selectionDebugTextChanged(core::ContextualMenuInterface*)
{
    emit selectionDebugTextChanged();
}

void ContextualMenuInterfaceWrapper::isResetDimensionsAvailableChanged(core::ContextualMenuInterface*)
{
    emit isResetDimensionsAvailableChanged();
}

void ContextualMenuInterfaceWrapper::isResetMaterialsAvailableChanged(core::ContextualMenuInterface*)
{
    emit isResetMaterialsAvailableChanged();
}

void ContextualMenuInterfaceWrapper::isScalingAvailableChanged(core::ContextualMenuInterface*)
{
    emit isScalingAvailableChanged();
}

void ContextualMenuInterfaceWrapper::isScalingChanged(core::ContextualMenuInterface*)
{
    emit isScalingChanged();
}

void ContextualMenuInterfaceWrapper::isWallDimensionAvailableChanged(core::ContextualMenuInterface*)
{
    emit isWallDimensionAvailableChanged();
}

// setIsChangingWallDimension may emit the same signal. It has no argument, so a repeat just makes
// bindings read the flag again.
void ContextualMenuInterfaceWrapper::isChangingWallDimensionChanged(core::ContextualMenuInterface*)
{
    emit isChangingWallDimensionChanged();
}

void ContextualMenuInterfaceWrapper::isMirroringAvailableChanged(core::ContextualMenuInterface*)
{
    emit isMirroringAvailableChanged();
}

void ContextualMenuInterfaceWrapper::isMirroredChanged(core::ContextualMenuInterface*)
{
    emit isMirroredChanged();
}

void ContextualMenuInterfaceWrapper::isVisibleAvailableChanged(core::ContextualMenuInterface*)
{
    emit isVisibleAvailableChanged();
}

void ContextualMenuInterfaceWrapper::isVisibleChanged(core::ContextualMenuInterface*)
{
    emit isVisibleChanged();
}

void ContextualMenuInterfaceWrapper::isChangingWallThicknessAvailableChanged(core::ContextualMenuInterface*)
{
    emit isChangingWallThicknessAvailableChanged();
}

void ContextualMenuInterfaceWrapper::isChangingWallThicknessChanged(core::ContextualMenuInterface*)
{
    emit isChangingWallThicknessChanged();
}

void ContextualMenuInterfaceWrapper::wallThicknessChanged(core::ContextualMenuInterface*)
{
    emit wallThicknessChanged();
}

void ContextualMenuInterfaceWrapper::isChangingWallHeightAvailableChanged(core::ContextualMenuInterface*)
{
    emit isChangingWallHeightAvailableChanged();
}

void ContextualMenuInterfaceWrapper::isChangingWallHeightChanged(core::ContextualMenuInterface*)
{
    emit isChangingWallHeightChanged();
}

void ContextualMenuInterfaceWrapper::wallHeightChanged(core::ContextualMenuInterface*)
{
    emit wallHeightChanged();
}

void ContextualMenuInterfaceWrapper::maximumWallHeightChanged(core::ContextualMenuInterface*)
{
    emit maximumWallHeightChanged();
}

void ContextualMenuInterfaceWrapper::isChangingObjectAltitudeAvailableChanged(core::ContextualMenuInterface*)
{
    emit isChangingObjectAltitudeAvailableChanged();
}

void ContextualMenuInterfaceWrapper::isChangingObjectAltitudeChanged(core::ContextualMenuInterface*)
{
    emit isChangingObjectAltitudeChanged();
}

void ContextualMenuInterfaceWrapper::objectAltitudeChanged(core::ContextualMenuInterface*)
{
    emit objectAltitudeChanged();
}

void ContextualMenuInterfaceWrapper::maximumObjectAltitudeChanged(core::ContextualMenuInterface*)
{
    emit maximumObjectAltitudeChanged();
}

void ContextualMenuInterfaceWrapper::isRenameAvailableChanged(core::ContextualMenuInterface*)
{
    emit isRenameAvailableChanged();
}

void ContextualMenuInterfaceWrapper::isChangingNameChanged(core::ContextualMenuInterface*)
{
    emit isChangingNameChanged();
}

void ContextualMenuInterfaceWrapper::nameChanged(core::ContextualMenuInterface*)
{
    emit nameChanged();
}

void ContextualMenuInterfaceWrapper::isChangingCommentTextAvailableChanged(core::ContextualMenuInterface*)
{
    emit isChangingCommentTextAvailableChanged();
}

void ContextualMenuInterfaceWrapper::isChangingCommentTextChanged(core::ContextualMenuInterface*)
{
    emit isChangingCommentTextChanged();
}

void ContextualMenuInterfaceWrapper::commentTextChanged(core::ContextualMenuInterface*)
{
    emit commentTextChanged();
}

// Separate from commentTextChanged, so a comment that moves on screen without new wording does not
// make bindings read its text again.
void ContextualMenuInterfaceWrapper::commentScreenPositionChanged(core::ContextualMenuInterface*)
{
    emit commentScreenPositionChanged();
}

// Each emit makes a binding rebuild the whole list in gripScreenPoints, so the cost grows with the
// number of points and of notifications.
void ContextualMenuInterfaceWrapper::gripScreenPointsChanged(core::ContextualMenuInterface*)
{
    emit gripScreenPointsChanged();
}

void ContextualMenuInterfaceWrapper::isChangingCommentColorAvailableChanged(core::ContextualMenuInterface*)
{
    emit isChangingCommentColorAvailableChanged();
}

void ContextualMenuInterfaceWrapper::isChangingCommentColorChanged(core::ContextualMenuInterface*)
{
    emit isChangingCommentColorChanged();
}

// setCommentColor emits nothing, so this route also tells QML of a colour that was written from
// QML.
void ContextualMenuInterfaceWrapper::commentColorChanged(core::ContextualMenuInterface*)
{
    emit commentColorChanged();
}

void ContextualMenuInterfaceWrapper::isCeilingVisibleAvailableChanged(core::ContextualMenuInterface*)
{
    emit isCeilingVisibleAvailableChanged();
}

// Also emitted by switchCeilingVisible when the menu has acted.
void ContextualMenuInterfaceWrapper::isCeilingVisibleChanged(core::ContextualMenuInterface*)
{
    emit isCeilingVisibleChanged();
}

void ContextualMenuInterfaceWrapper::isAddControlPointAvailableChanged(core::ContextualMenuInterface*)
{
    emit isAddControlPointAvailableChanged();
}

void ContextualMenuInterfaceWrapper::isAddControlPointEnabledChanged(core::ContextualMenuInterface*)
{
    emit isAddControlPointEnabledChanged();
}

void ContextualMenuInterfaceWrapper::isChangingOpacityAvailableChanged(core::ContextualMenuInterface*)
{
    emit isChangingOpacityAvailableChanged();
}

void ContextualMenuInterfaceWrapper::isChangingOpacityChanged(core::ContextualMenuInterface*)
{
    emit isChangingOpacityChanged();
}

void ContextualMenuInterfaceWrapper::opacityChanged(core::ContextualMenuInterface*)
{
    emit opacityChanged();
}

void ContextualMenuInterfaceWrapper::isCopyObjectAvailableChanged(core::ContextualMenuInterface*)
{
    emit isCopyObjectAvailableChanged();
}

// The property behind it is a text: copyObjectReady yields a type name, so the menu has to notify
// when that name changes, not just when a copy becomes ready.
void ContextualMenuInterfaceWrapper::copyObjectReadyChanged(core::ContextualMenuInterface*)
{
    emit copyObjectReadyChanged();
}

void ContextualMenuInterfaceWrapper::copyOpeningReadyChanged(core::ContextualMenuInterface*)
{
    emit copyOpeningReadyChanged();
}
} // namespace qml
