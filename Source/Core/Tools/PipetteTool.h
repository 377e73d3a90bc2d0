#pragma once

#include "Core/Tools/Tool.h"

#include <array>
#include <string>

namespace core
{
class SubEntity;

// The tool of the 3D view that reads the material of the surface the user
// taps and publishes it to the application as the last picked material,
// with its overlay colour and picture indices, for the material browser to
// apply elsewhere. Before publishing it copies what the material needs out
// of the project: an imported picture into the user's imported-textures
// folder and the project's material file into the user's materials folder.
class PipetteTool : public Tool
{
public:
    PipetteTool();
    ~PipetteTool() override;

    // Forgets the last pick and tells the application.
    void finish() override;
    // Declines outside the 3D view and for buttons without the left one; a
    // tap on nothing is taken and changes nothing.
    bool tapped(engine3D::GUIGestureEvent* event) override;

    // The base name of the last pick; empty when none.
    const std::string& lastPickedMaterial() const { return mLastPickedMaterial; }
    // Colour picture and contrast picture indices; -1 when absent.
    const std::array<float, 2>& lastPickedPictures() const { return mLastPickedPictures; }
    // Red, green and blue, 0 to 255; -1 each when absent.
    const std::array<float, 3>& lastPickedOverlayColor() const { return mLastPickedOverlayColor; }

private:
    // The base name of the part's material, its imported picture copied to
    // the user's folder when the project holds it.
    static std::string pickedBaseName(const SubEntity& subEntity);
    // Copies the project's "Materials/<name>.mat" to the user's materials folder.
    static void copyProjectMaterial(const std::string& name);
    void publish(const std::string& name);

    std::string mLastPickedMaterial;
    std::array<float, 2> mLastPickedPictures{{-1.0f, -1.0f}};
    std::array<float, 3> mLastPickedOverlayColor{{-1.0f, -1.0f, -1.0f}};
};
} // namespace core
