#pragma once

#include <string>

struct zip_error;
struct zip_source;

namespace platform
{
// A libzip source that reads an archive from one file and writes the archive
// libzip builds from it to another: libzip's own file source can only write
// back over the file it read. The base is opened when the source is made and
// read through that one descriptor, so a file put at its path meanwhile does
// not mix into the reading; a base that is missing or does not open fails
// zip_open_from_source as libzip's own file source would. The target is created (or
// emptied) when libzip begins to write, and removed when the write fails or
// is rolled back, so that no partial archive is left under its name. It is
// refused when it is the base itself. Null, with `error` set, when the
// source cannot be made; otherwise libzip owns it.
zip_source* createArchiveRewriteSource(const std::string& base, const std::string& target, zip_error* error);
} // namespace platform
