#pragma once

#include "Engine3D/IProjectPaths.h"

#include <string>

namespace rendertest
{
// Project paths chosen by a test, installed while the object lives.
class FakeProjectPaths : public engine3D::IProjectPaths
{
public:
    FakeProjectPaths() { engine3D::IProjectPaths::install(this); }
    ~FakeProjectPaths() override
    {
        // Leaves the slot alone if another object has taken it over.
        if (engine3D::IProjectPaths::installed() == this)
            engine3D::IProjectPaths::install(nullptr);
    }
    FakeProjectPaths(const FakeProjectPaths&) = delete;
    FakeProjectPaths& operator=(const FakeProjectPaths&) = delete;

    std::string getMaterialsFolder() const override { return materialsFolder; }
    std::string getImportedTexturesFolder() const override { return importedTexturesFolder; }
    std::string getOpenProjectArchive() const override { return openProjectArchive; }

    std::string materialsFolder;
    std::string importedTexturesFolder;
    std::string openProjectArchive;
};
} // namespace rendertest
