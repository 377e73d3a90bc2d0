#include "GUI_QML/ISceneView.h"

namespace qml
{
ISceneView::~ISceneView() = default;
} // namespace qml
