#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace benchsupport
{
// A fresh HOME (and TMPDIR) for an application, which keeps its files there;
// removed with everything in it at the end. ok is false when none could be
// made.
class BenchmarkHome
{
public:
    BenchmarkHome()
    {
        std::string pattern = "/tmp/hd-bench-home-XXXXXX";
        ok = mkdtemp(pattern.data()) != nullptr;
        if (!ok)
            return;
        mPath = pattern;
        setenv("HOME", mPath.c_str(), 1);
        setenv("TMPDIR", mPath.c_str(), 1);
        // The documents folder then defaults to one inside the new home.
        unsetenv("XDG_DOCUMENTS_DIR");
    }
    ~BenchmarkHome()
    {
        std::error_code ignored;
        if (ok)
            std::filesystem::remove_all(mPath, ignored);
    }
    BenchmarkHome(const BenchmarkHome&) = delete;
    BenchmarkHome& operator=(const BenchmarkHome&) = delete;

    bool ok = false;

private:
    std::string mPath;
};
} // namespace benchsupport
