// package-builder <folder> <output>: packs every file and folder below <folder>
// into the resource package <output> (normally "resources.obb").

#include "PackageWriter.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s <folder> <output.obb>\n", argc > 0 ? argv[0] : "package-builder");
        return 2;
    }
    return packagebuilder::buildPackage(argv[1], argv[2]) ? 0 : 1;
}
