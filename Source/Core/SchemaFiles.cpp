/*
 * Ties the generated schema code into the program and checks that the protocol-buffer library
 * knows it. The table of descriptor pointers gives the file names, and registerSchemaFiles() looks
 * each of them up in the generated pool.
 */
#include "Core/SchemaFiles.h"

#include "Architecture/architecture.pb.h"
#include "Core/core.pb.h"
#include "Core/projectV2.pb.h"
#include "Engine3D/engine3D.pb.h"
#include "Math/math.pb.h"
#include "Platform/platform.pb.h"
#include "Utilities/Log.h"

#include <google/protobuf/descriptor.h>

namespace core
{
namespace
{
// Referring to the generated descriptor tables is what links each file's
// generated code, and with it its registration, into the program.
const google::protobuf::internal::DescriptorTable* const kSchemaTables[] = {
    &descriptor_table_Math_2fmath_2eproto,
    &descriptor_table_Platform_2fplatform_2eproto,
    &descriptor_table_Architecture_2farchitecture_2eproto,
    &descriptor_table_Engine3D_2fengine3D_2eproto,
    &descriptor_table_Core_2fcore_2eproto,
    &descriptor_table_Core_2fprojectV2_2eproto,
};
} // namespace

const std::vector<std::string>& schemaFileNames()
{
    // Filled on the first call only; as a function-local static it lives on, so the returned
    // reference stays valid for later callers.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const auto* table : kSchemaTables)
            list.emplace_back(table->filename);
        return list;
    }();
    return names;
}

bool registerSchemaFiles()
{
    bool complete = true;
    // The loop does not stop at the first gap: each missing file gets its own log line, and one is
    // enough to return false.
    for (const std::string& name : schemaFileNames())
    {
        if (!google::protobuf::DescriptorPool::generated_pool()->FindFileByName(name))
        {
            utilities::log(eLogLevelError, __FILE__, __LINE__, "Schema file \"%s\" is not registered",
                           name.c_str());
            complete = false;
        }
    }
    return complete;
}
} // namespace core
