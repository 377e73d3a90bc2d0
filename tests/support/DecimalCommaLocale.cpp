#include "DecimalCommaLocale.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <unistd.h>

namespace testsupport
{
namespace
{
const char* const kLocaleName = "de_DE.UTF-8";

// Compiles the locale into `folder`/de_DE.UTF-8 unless it is there already.
// Compiled into a private folder first and renamed, so that test programs
// running at the same time never see half a locale.
bool compileLocale(const std::filesystem::path& folder, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(folder / kLocaleName / "LC_NUMERIC", ec))
        return true;
    fs::create_directories(folder, ec);
    std::string work = (folder / "build-XXXXXX").string();
    if (!mkdtemp(work.data()))
    {
        error = "cannot create a folder below " + folder.string();
        return false;
    }
    const std::string command =
        "localedef -c -i de_DE -f UTF-8 '" + work + "/" + kLocaleName + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    if (status != 0 || !fs::exists(fs::path(work) / kLocaleName / "LC_NUMERIC", ec))
    {
        fs::remove_all(work, ec);
        error = "localedef could not compile de_DE.UTF-8 (is the Debian package locales installed?)";
        return false;
    }
    fs::rename(fs::path(work) / kLocaleName, folder / kLocaleName, ec);
    fs::remove_all(work, ec);
    // Another program may have won the race; either copy is complete.
    return fs::exists(folder / kLocaleName / "LC_NUMERIC", ec);
}
} // namespace

bool selectDecimalCommaLocale(std::string& error)
{
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    std::error_code ec;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path(ec) / ("hd-test-locales-" + std::to_string(getuid()));
    if (!compileLocale(folder, error))
        return false;
    setenv("LOCPATH", folder.c_str(), 1);
    if (!std::setlocale(LC_ALL, kLocaleName))
    {
        error = std::string("setlocale refused ") + kLocaleName + " from " + folder.string();
        return false;
    }
    const std::lconv* conventions = std::localeconv();
    if (!conventions || std::string(conventions->decimal_point) != ",")
    {
        selectClassicLocale();
        error = "the selected locale does not write a decimal comma";
        return false;
    }
    return true;
}

void selectClassicLocale()
{
    std::setlocale(LC_ALL, "C");
}
} // namespace testsupport
