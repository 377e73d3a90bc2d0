#pragma once

#include "PackageWriter.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

// A package of the given records written under /tmp, removed with the object.
// The path is empty when the package cannot be written.
class TemporaryPackage
{
public:
    explicit TemporaryPackage(const std::vector<packagebuilder::PackageRecord>& records)
    {
        char name[] = "/tmp/hd-package-bench-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0)
            close(fd);
        std::remove(name);
        mPath = std::string(name) + ".obb";
        std::ofstream out(mPath, std::ios::out | std::ios::binary | std::ios::trunc);
        if (!packagebuilder::writePackage(out, records))
            mPath.clear();
    }
    ~TemporaryPackage()
    {
        if (!mPath.empty())
            std::remove(mPath.c_str());
    }
    TemporaryPackage(const TemporaryPackage&) = delete;
    TemporaryPackage& operator=(const TemporaryPackage&) = delete;

    const std::string& path() const { return mPath; }

private:
    std::string mPath;
};
