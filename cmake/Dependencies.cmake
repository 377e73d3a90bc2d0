# Every outside library the project uses, found once for all folders.
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
# Unicode normalisation and case mapping for the text routines.
find_package(ICU REQUIRED COMPONENTS uc)
find_package(Protobuf REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS filesystem system)
# libzip's own CMake package insists on its command-line tools being installed;
# pkg-config needs only the library.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
# OpenGL and GLU (GLU's tessellator also serves the geometry tests as an oracle).
find_package(OpenGL REQUIRED)
# GL entry points beyond 1.1 for the render engine.
find_package(GLEW REQUIRED)
# Assimp (Debian libassimp-dev 5.2.5): the OBJ and MTL writer of the scene
# exports; the tests also write their OBJ and MTL fixtures with it and read
# rewritten files back with its importer.
find_package(assimp REQUIRED)
find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets Network Qml Quick PrintSupport DBus)
# The file-engine interface that serves package paths to Qt is private in Qt 5
# (Debian qtbase5-private-dev).
if(NOT TARGET Qt5::CorePrivate)
  message(FATAL_ERROR "Qt5::CorePrivate is missing: install qtbase5-private-dev")
endif()

if(HD_BUILD_TESTS OR HD_BUILD_BENCHMARKS)
  # An independent polygon clipper, used only by tests and benchmarks as an oracle.
  pkg_check_modules(POLYCLIPPING REQUIRED IMPORTED_TARGET polyclipping)
endif()
if(HD_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(HD_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()
if(HD_BUILD_TESTS)
  # Independent implementations that tests compare against; never linked into the product.
  find_package(CGAL 5.5 REQUIRED)
  # A second OBJ reader besides Assimp's, for the scene export tests.
  find_package(tinyobjloader REQUIRED)
endif()
