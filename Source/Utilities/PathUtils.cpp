/*
 * Cuts path strings by searching for separators and dots. The functions that look for a dot reduce
 * the path with fileName first, so a dot in a directory name never counts.
 */
#include "Utilities/PathUtils.h"

namespace utilities
{
std::string fileName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string directoryName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string fileBaseName(const std::string& path)
{
    const std::string name = fileName(path);
    // For "a/b.tar.gz" this gives "b", where fileNameWithoutExtension gives "b.tar"; a name that
    // starts with its dot gives an empty string.
    return name.substr(0, name.find('.'));
}

std::string fileNameWithoutExtension(const std::string& path)
{
    const std::string name = fileName(path);
    return name.substr(0, name.rfind('.'));
}

std::string fileExtension(const std::string& path)
{
    const std::string name = fileName(path);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

std::string fileExtensions(const std::string& path)
{
    const std::string name = fileName(path);
    const size_t dot = name.find('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

std::string relativePath(const std::string& base, std::string path)
{
    // The match may lie anywhere: with base "data", "/srv/data/x.png" loses its first 9
    // characters, then the slash, leaving "x.png".
    const size_t found = path.find(base);
    if (found != std::string::npos)
        path.erase(0, found + base.size());
    if (!path.empty() && path[0] == '/')
        path.erase(0, 1);
    return path;
}
} // namespace utilities
