# Helpers that give every target of the project the same compiler settings.

# Options for code written in this project (not for third-party headers).
function(hd_target_settings target)
  # The geometry code depends on exact IEEE results: no fused multiply-add
  # contraction, no fast-math reassociation.
  target_compile_options(${target} PRIVATE -ffp-contract=off -fno-fast-math -Wall -Wextra)
  if(HD_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# mold links the many test and benchmark programs several times faster than
# the default linker; the build works without it.
option(HD_FAST_LINKER "Link with mold when it is installed" ON)
find_program(HD_MOLD mold)
if(HD_FAST_LINKER AND HD_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

# Undefined-behaviour checks to leave out of a sanitized build, as a comma
# list (e.g. "vptr,null"); empty keeps every check.
set(HD_SANITIZE_SKIP "" CACHE STRING "Undefined-behaviour checks left out of the sanitized build")
if(HD_SANITIZE)
  set(_hd_san_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  if(HD_SANITIZE_SKIP)
    list(APPEND _hd_san_flags -fno-sanitize=${HD_SANITIZE_SKIP})
  endif()
  add_compile_options(${_hd_san_flags})
  add_link_options(${_hd_san_flags})
  # The sanitized build links some 130 test and benchmark programs, each with
  # every library it uses: about 15 GB as position-independent executables
  # with plain debug sections, enough to fill a small build disk. The code is
  # compiled position-independent all the same (Qt asks for it), so the
  # programs lose nothing by being linked at a fixed address, which drops their
  # dynamic relocation tables, and compressed line tables read as well.
  add_link_options(-no-pie -Wl,--compress-debug-sections=zlib)
endif()

# Test programs compile several of their sources as one translation unit: the
# test framework's and the model's headers and templates are then parsed and
# instantiated once per batch instead of once per file, which divides the
# tests' compile time by three. Most of what is left is the code generated for
# the templates each batch instantiates again (the sanitizers' checks included):
# batches of sixteen share it twice as widely and take about a fifth less time
# than batches of eight. -Og keeps the test code itself cheap to compile; the
# libraries it exercises keep the build type's optimisation.
set(HD_TEST_UNITY_BATCH 16 CACHE STRING "Sources per translation unit in test programs (0: no batching)")
# The exit code of a test program whose every test skipped (tests/support/RunTests.h).
set(HD_TEST_SKIP_EXIT_CODE 77)
function(hd_test_program_settings target)
  target_compile_options(${target} PRIVATE -Og)
  hd_unity_sources(${target} ${HD_TEST_UNITY_BATCH})
endfunction()

# hd_unity_sources(TARGET BATCH)
# Replaces the target's .cpp files by batches of BATCH sources, each batch a
# generated file that includes its sources by their path below the source
# root. (CMake's own unity build writes absolute paths, which would make the
# compiler cache miss in every other checkout of the project.) A source that
# must stay on its own sets the source property HD_NO_UNITY; headers that must
# come first in every batch (GLEW before any GL header) are listed in the
# variable HD_UNITY_PRELUDE of the calling folder.
function(hd_unity_sources target batch)
  if(batch LESS 2)
    return()
  endif()
  get_target_property(srcs ${target} SOURCES)
  get_target_property(target_dir ${target} SOURCE_DIR)
  set(kept)
  set(batched)
  foreach(src ${srcs})
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${target_dir})
    get_source_file_property(alone ${abs} HD_NO_UNITY)
    string(FIND "${abs}" "${CMAKE_SOURCE_DIR}/" at)
    if(abs MATCHES "\\.cpp$" AND at EQUAL 0 AND NOT alone)
      list(APPEND batched ${abs})
    else()
      list(APPEND kept ${src})
    endif()
  endforeach()
  list(LENGTH batched count)
  if(count LESS 2)
    return()
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/unity/${target})
  set(index 0)
  set(prelude "")
  foreach(header ${HD_UNITY_PRELUDE})
    string(APPEND prelude "#include <${header}>\n")
  endforeach()
  set(content "${prelude}")
  set(in_batch 0)
  set(units)
  foreach(abs ${batched})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${abs})
    string(APPEND content "#include \"${rel}\"\n")
    math(EXPR in_batch "${in_batch} + 1")
    if(in_batch EQUAL batch)
      file(CONFIGURE OUTPUT ${dir}/unity_${index}.cpp CONTENT "${content}" @ONLY)
      list(APPEND units ${dir}/unity_${index}.cpp)
      math(EXPR index "${index} + 1")
      set(content "${prelude}")
      set(in_batch 0)
    endif()
  endforeach()
  if(in_batch GREATER 0)
    file(CONFIGURE OUTPUT ${dir}/unity_${index}.cpp CONTENT "${content}" @ONLY)
    list(APPEND units ${dir}/unity_${index}.cpp)
  endif()
  # The batched sources leave this target's list only: another target of the
  # folder may still compile one of them on its own.
  set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${units})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  # A type of an anonymous namespace used by a test fixture is fine in a file
  # of its own; in a batch the compiler sees it as coming from a header.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()

# Libraries are batched too: most of a source's compile time goes to the Qt,
# Boost and standard headers it shares with its neighbours. A change to one
# source recompiles its batch; the cold build the test command runs on a fresh
# machine takes about half as long.
set(HD_LIBRARY_UNITY_BATCH 8 CACHE STRING "Sources per translation unit in libraries (0: no batching)")

# hd_add_library(NAME [DEPENDS lib...] [SOURCES extra...])
# One static library per source folder, made of every .cpp/.h file below the
# folder. A folder without sources yet becomes an interface library so that
# the layers above it can already name it.
function(hd_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;SOURCES" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(APPEND srcs ${ARG_SOURCES})
  set(has_cpp FALSE)
  foreach(s ${srcs})
    if(s MATCHES "\\.(cpp|cc)$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(has_cpp)
    add_library(${name} STATIC ${srcs})
    hd_target_settings(${name})
    hd_unity_sources(${name} ${HD_LIBRARY_UNITY_BATCH})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/Source)
    if(ARG_SOURCES)
      target_include_directories(${name} PUBLIC ${HD_GENERATED_DIR})
    endif()
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/Source)
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
  endif()
endfunction()

# hd_generate_protos(VAR file.proto...)
# Generates the C++ classes of schema files at build time with protoc. Source/ is
# the import root: a file's registered name is its path below Source/
# ("Math/math.proto"), its imports use those names, and its generated header is
# included as "Math/math.pb.h". VAR receives the generated files, to be passed to
# hd_add_library's SOURCES (which also adds the generated folder to the include path).
set(HD_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
function(hd_generate_protos var)
  set(outs)
  foreach(proto ${ARGN})
    get_filename_component(abs ${proto} ABSOLUTE)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/Source ${abs})
    string(REGEX REPLACE "\\.proto$" "" stem ${rel})
    set(cc ${HD_GENERATED_DIR}/${stem}.pb.cc)
    set(h ${HD_GENERATED_DIR}/${stem}.pb.h)
    add_custom_command(
      OUTPUT ${cc} ${h}
      COMMAND protobuf::protoc --proto_path=${CMAKE_SOURCE_DIR}/Source
              --cpp_out=${HD_GENERATED_DIR} ${rel}
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/Source
      DEPENDS ${abs} protobuf::protoc
      COMMENT "Generating C++ classes of ${rel}"
      VERBATIM)
    list(APPEND outs ${cc} ${h})
  endforeach()
  set(${var} ${outs} PARENT_SCOPE)
endfunction()

# hd_add_tests(FOLDER [DEPENDS lib...] [TOP_LEVEL sub...])
# Builds the tests of tests/<FOLDER>: the .cpp files at its top level form
# <FOLDER>Tests, and each subfolder holding .cpp files forms <FOLDER><Sub>Tests.
# The subfolders named in TOP_LEVEL join the top-level program instead: a
# topic's folder whose tests share that program's fixtures and test names.
# A test program that brings its own main.cpp runs its tests with
# testsupport::runAllTests() (tests/support/RunTests.h); the others get TestMain.
# Test names are prefixed with the folder so that ctest lists them grouped.
function(hd_add_tests folder)
  cmake_parse_arguments(ARG "" "" "DEPENDS;TOP_LEVEL" ${ARGN})
  set(groups ".")
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    get_filename_component(sub ${child} NAME)
    if(IS_DIRECTORY ${child} AND NOT sub IN_LIST ARG_TOP_LEVEL)
      list(APPEND groups ${sub})
    endif()
  endforeach()
  foreach(group ${groups})
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${group}/*.cpp)
    if(group STREQUAL ".")
      foreach(sub ${ARG_TOP_LEVEL})
        file(GLOB sub_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
        list(APPEND srcs ${sub_srcs})
      endforeach()
    endif()
    if(NOT srcs)
      continue()
    endif()
    if(group STREQUAL ".")
      hd_add_test_program(${folder}Tests PREFIX "${folder}." LABEL ${folder}
                          SOURCES ${srcs} DEPENDS ${ARG_DEPENDS})
    else()
      hd_add_test_program(${folder}${group}Tests PREFIX "${folder}.${group}." LABEL ${folder}
                          SOURCES ${srcs} DEPENDS ${ARG_DEPENDS})
    endif()
  endforeach()
endfunction()

# hd_add_test_program(PROGRAM PREFIX prefix LABEL label SOURCES file... [DEPENDS lib...])
# Builds one test program from the sources named (paths below the calling
# folder), for a folder whose programs do not follow its subfolders: its tests
# sit in the folders of the topics they test, while each program gathers the
# tests of one kind of fixture from several of them. The calling folder is on
# the include path, so a test reaches a fixture header of another topic as
# "<Topic>/<Header>.h". A source named main.cpp is the program's own main, run
# as in hd_add_tests. Each GoogleTest suite becomes the ctest test
# <prefix><Suite>, labelled with label.
function(hd_add_test_program exe)
  cmake_parse_arguments(ARG "" "PREFIX;LABEL" "SOURCES;DEPENDS" ${ARGN})
  set(srcs)
  get_directory_property(assigned HD_TEST_SOURCES)
  foreach(src ${ARG_SOURCES})
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT EXISTS ${abs})
      message(FATAL_ERROR "${exe}: no test source ${abs}")
    endif()
    if(abs IN_LIST assigned)
      message(FATAL_ERROR "${exe}: ${abs} is already a source of another test program")
    endif()
    list(APPEND srcs ${abs})
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY HD_TEST_SOURCES ${srcs})
  add_executable(${exe} ${srcs})
  hd_target_settings(${exe})
  hd_test_program_settings(${exe})
  target_include_directories(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  set(main TestMain)
  foreach(s ${srcs})
    if(s MATCHES "/main\\.cpp$")
      set(main TestRunner)
    endif()
  endforeach()
  target_link_libraries(${exe} PRIVATE ${ARG_DEPENDS} TestSupport GTest::gmock ${main})
  hd_register_test_suites(${exe} "${ARG_PREFIX}" ${ARG_LABEL})
endfunction()

# hd_check_test_sources()
# Stops the configuration when a .cpp file below the calling folder belongs to
# none of the test programs that hd_add_test_program made there: a test added
# to a topic's folder is named in one program's list, or it would never run.
function(hd_check_test_sources)
  get_directory_property(assigned HD_TEST_SOURCES)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(missing)
  foreach(src ${all})
    if(NOT src IN_LIST assigned)
      file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${src})
      list(APPEND missing ${rel})
    endif()
  endforeach()
  if(missing)
    list(JOIN missing "\n  " missing_list)
    message(FATAL_ERROR "Test sources in no test program of ${CMAKE_CURRENT_LIST_FILE}:\n  ${missing_list}")
  endif()
endfunction()

# hd_register_test_suites(TARGET PREFIX LABEL)
# Registers one ctest test per GoogleTest suite of TARGET, named PREFIX<Suite>.
# The suites are listed when ctest starts (cmake/TestSuiteDiscovery.cmake), so the
# list follows the program without a new configure step.
function(hd_register_test_suites exe prefix label)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${exe}_suites_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(HD_CMAKE [=[${CMAKE_COMMAND}]=])
set(HD_TEST_PROGRAM [=[$<TARGET_FILE:${exe}>]=])
set(HD_TEST_PREFIX [=[${prefix}]=])
set(HD_TEST_LABEL [=[${label}]=])
set(HD_TEST_WORKDIR [=[${CMAKE_CURRENT_BINARY_DIR}]=])
set(HD_TEST_LIST [=[${CMAKE_CURRENT_BINARY_DIR}/${exe}_suites.cmake]=])
set(HD_TEST_SKIP_EXIT_CODE [=[${HD_TEST_SKIP_EXIT_CODE}]=])
include([=[${CMAKE_SOURCE_DIR}/cmake/TestSuiteDiscovery.cmake]=])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# hd_add_benchmarks(FOLDER [DEPENDS lib...])
# Every .cpp file of benchmarks/<FOLDER> becomes a program bench_<file name>.
# Benchmarks print figures; they are not registered as tests.
function(hd_add_benchmarks folder)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(src ${srcs})
    get_filename_component(stem ${src} NAME_WE)
    add_executable(bench_${stem} ${src})
    hd_target_settings(bench_${stem})
    if(HD_BUILD_TESTS)
      # Built beside the tests only so that they keep compiling; a release
      # build without tests gives them the full optimisation for real figures.
      target_compile_options(bench_${stem} PRIVATE -Og)
    endif()
    target_link_libraries(bench_${stem} PRIVATE ${ARG_DEPENDS} TestSupport benchmark::benchmark_main)
  endforeach()
endfunction()

# hd_add_package(TARGET [ALL] FOLDER dir OUTPUT file [DEPENDS file-or-target...])
# Packs every file and folder below dir into the resource package file with the
# package-builder program (tools/package-builder); the custom target TARGET
# rebuilds it whenever a file of the folder changes. The folder is globbed when
# CMake configures, so files that the build itself writes into it must be
# named through DEPENDS (typically the stamp of the step that writes them).
# ALL makes the package part of the default build.
function(hd_add_package target)
  cmake_parse_arguments(ARG "ALL" "FOLDER;OUTPUT" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS LIST_DIRECTORIES true ${ARG_FOLDER}/*)
  add_custom_command(
    OUTPUT ${ARG_OUTPUT}
    COMMAND $<TARGET_FILE:package-builder> ${ARG_FOLDER} ${ARG_OUTPUT}
    DEPENDS package-builder ${inputs} ${ARG_DEPENDS}
    COMMENT "Packing ${ARG_FOLDER}"
    VERBATIM)
  set(all)
  if(ARG_ALL)
    set(all ALL)
  endif()
  add_custom_target(${target} ${all} DEPENDS ${ARG_OUTPUT})
endfunction()
