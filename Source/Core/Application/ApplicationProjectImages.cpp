#include "Core/Application/Application.h"

namespace core
{
// The archive is left in the layout it was written in; the model and the
// archive keep what they hold.
void Application::convertProjectImages(Project* /*project*/) {}

void Application::cleanProject(Project* /*project*/) {}
} // namespace core
