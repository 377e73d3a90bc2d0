#include "GUI_QML/Shell/ISceneView.h"

namespace qml
{
ISceneView::~ISceneView() = default;
} // namespace qml
