/*
 * Writes one serialized material record per given name into a temporary folder and points the fake
 * project paths at it, so the files are in place once the object is constructed.
 */
#pragma once

#include "FakeProjectPaths.h"
#include "PackageTestSupport.h"

#include "Engine3D/Material.h"
#include "Engine3D/engine3D.pb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace materialfilestest
{
// ".mat" files of the given material names in a user materials folder that
// the material manager searches.
class MaterialFiles
{
public:
    explicit MaterialFiles(const std::vector<std::string>& names)
    {
        paths.materialsFolder = folder.path();
        for (const std::string& name : names)
        {
            proto::engine3D::Material record;
            record.set_name(name);
            proto::engine3D::MaterialUniforms& uniforms = *record.add_uniforms();
            uniforms.set_shader_program_auto_selection_mask(engine3D::Material::kAuto3DMask);
            std::string bytes;
            EXPECT_TRUE(record.SerializeToString(&bytes));
            EXPECT_TRUE(packagetest::writeFile(folder.file(name + ".mat"), bytes));
        }
    }

private:
    // Members are destroyed in reverse order, so the paths go before the folder they name; keep
    // this order.
    packagetest::TemporaryFolder folder;
    rendertest::FakeProjectPaths paths;
};
} // namespace materialfilestest
