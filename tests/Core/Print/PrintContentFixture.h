#pragma once

#include "OutsideTool.h"
#include "PrintExporterFixture.h"
#include "ScriptedService.h"
#include "TestData.h"
#include "TestHttpServer.h"

#include "Architecture/Object.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/Storey.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace printtest
{
// The SHA-1 of the bytes as sha1sum prints it; empty without the program.
inline std::string sha1sum(const std::string& bytes, const std::string& scratch)
{
    if (std::string(HD_SHA1SUM).empty() || !platform::FileHelper::writeFile(scratch, bytes))
        return std::string();
    const std::string output = exporttest::runTool(std::string(HD_SHA1SUM) + " '" + scratch + "'").output;
    platform::FileHelper::deleteFile(scratch);
    return output.substr(0, output.find(' '));
}

// The print exporter on the engine harness, with the content server played
// by the scripted service: a tree of files per version folder, the file list
// and its digest made from them with sha1sum, and the settings file pointing
// the exporter there. The platform reports version "5.1.3".
class PrintContentFixture : public PrintExporterFixture
{
protected:
    static constexpr const char* kVersion = "5.1.3";

    PrintContentFixture() { environment().platform.setVersionName(kVersion); }

    void SetUp() override { HD_REQUIRE_TOOL(HD_SHA1SUM, "sha1sum"); }

    // The lines of a file list for the files.
    std::string fileList(const std::map<std::string, std::string>& files)
    {
        std::string list;
        for (const auto& [path, bytes] : files)
            list += path + ";" + sha1sum(bytes, temporaryFolder() + "/sha1-scratch") + "\n";
        return list;
    }

    // Serves the files under the version's folder, with a list and a digest
    // made from them unless the files bring their own.
    void serve(const std::string& version, std::map<std::string, std::string> files)
    {
        if (files.count(kList) == 0)
            files[kList] = fileList(files);
        if (files.count(kDigest) == 0)
            files[kDigest] = sha1sum(files[kList], temporaryFolder() + "/sha1-scratch") + "\n";
        for (const auto& [path, bytes] : files)
            service.script("GET", QByteArray::fromStdString(folder(version) + path),
                           {testsupport::ScriptedReply::answer("200 OK", QByteArray::fromStdString(bytes))});
    }

    static std::string folder(const std::string& version) { return "FabzatDatas/" + version + "/Database/"; }

    // The GET requests of the path (after the version's folder).
    int gets(const std::string& version, const std::string& path) const
    {
        return static_cast<int>(service.requestsTo("GET", QByteArray::fromStdString(folder(version) + path)).size());
    }
    int getsStartingWith(const std::string& prefix) const
    {
        return static_cast<int>(service.requestsTo("GET", QByteArray::fromStdString(prefix)).size());
    }

    // An object of the catalogue id on the current storey.
    arch::Object* place(const std::string& id, arch::EConstraintType type, float z = 0.0f)
    {
        arch::ObjectSnapshot snapshot;
        snapshot.typeName = id;
        snapshot.constraintType = type;
        snapshot.localBox.minimum = math::Vector3<float>(-0.1f, -0.1f, 0.0f);
        snapshot.localBox.maximum = math::Vector3<float>(0.1f, 0.1f, 0.2f);
        snapshot.transform.position = math::Vector3<float>(1.0f, 1.0f, z);
        return engine.storey().createObjectWithoutCommand(snapshot);
    }

    std::string cache(const engine3D::PrintableObjExporter& exporter, const std::string& name) const
    {
        return exporter.cacheFolder() + "/" + name;
    }

    static constexpr const char* kList = "fileList.csv";
    static constexpr const char* kDigest = "fileListHash.csv";
    testsupport::ScriptedService service;
};
} // namespace printtest
