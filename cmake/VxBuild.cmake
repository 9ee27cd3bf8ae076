# Build helpers shared by every folder.
#
#   vx_library(NAME TAG tag SOURCES ... [LINKS ...])    shared library libNAME.so
#   vx_plugin(NAME TAG tag SOURCES ... [LINKS ...])     loadable module NAME.so in the plug-in folder, it and its
#                                                       folder writable by the owner alone (the loader checks)
#     both also take [VERSION release.revision.build] [DESCRIPTION text] [NO_VERSION] for the version record
#   vx_program(NAME [TAG tag] SOURCES ... [LINKS ...] [OUTPUT_DIRECTORY dir])
#                                                       program NAME, in <build>/bin unless told otherwise
#   vx_test(NAME SOURCES ... [LINKS ...] [ENV ...])     GoogleTest program run by CTest in a sandbox of its own
#   vx_add_test(NAME COMMAND ... [ENV ...])             a further run of a built program, in a sandbox of its own
#   vx_valgrind_test(TEST [NAME n] [PROGRAM p] [ARGS ...])  a run under valgrind in TEST's environment
#   vx_addin(NAME TAG tag SOURCES ... [LINKS ...])      add-in file NAME.xll (cmake/VxAddin.cmake)
#   vx_registry_fixture(TEST COMMAND ...)               the registry TEST starts with (cmake/VxRegistryFixture.cmake)
#   vx_plugin_folder_fixture(TEST FOLDER)               the same, naming FOLDER as the plug-in location
#   vx_benchmark(NAME SOURCES ... [LINKS ...])          Google Benchmark program (built, not run by the tests)
#
# Every target gets its module tag as VX_MODULE_TAG, hidden visibility (exports go through VX_EXPORT in
# include/Export.h), -fno-gnu-unique so that dlclose really unloads, and --no-undefined.

find_package(Threads REQUIRED)
find_package(GTest REQUIRED)

set(VX_WARNINGS -Wall -Wextra -Wno-unused-parameter)
if(VX_WERROR)
  list(APPEND VX_WARNINGS -Werror)
endif()
set(VX_PLUGIN_OUTPUT_DIR "${CMAKE_BINARY_DIR}/plugins/Protocols")

function(vx_common_options target tag)
  target_compile_definitions(${target} PRIVATE VX_MODULE_TAG="${tag}"
    VX_PLUGIN_SUFFIX="${VX_PLUGIN_SUFFIX}" VX_DEFAULT_PLUGIN_DIR="${VX_PLUGIN_DIR}")
  target_compile_options(${target} PRIVATE ${VX_WARNINGS} -fno-gnu-unique)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  if(VX_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

function(vx_shared_options target)
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    C_VISIBILITY_PRESET hidden
    BUILD_RPATH "$ORIGIN;${CMAKE_BINARY_DIR}/lib" INSTALL_RPATH "$ORIGIN")
  target_link_options(${target} PRIVATE -Wl,--no-undefined)
endfunction()

set(VX_VERSION_RELEASE 1 CACHE STRING "Release number in the version record of every library")
set(VX_VERSION_BUILD 0 CACHE STRING "Build number in the version record of every library")

# Gives the target its version record: the ELF section ".vxversion" that the environment reads from the file
# without loading it (layout in environment/VersionRecord.h). The revision is the number that ends a plug-in's
# name (PlainTextProtocol.2), else 0; VERSION release.revision.build overrides the three numbers.
function(vx_version_record target)
  cmake_parse_arguments(R "" "VERSION;DESCRIPTION" "" ${ARGN})
  set(release ${VX_VERSION_RELEASE})
  set(build ${VX_VERSION_BUILD})
  set(revision 0)
  if(target MATCHES "\\.([0-9]+)$")
    set(revision ${CMAKE_MATCH_1})
  endif()
  if(R_VERSION)
    if(NOT R_VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
      message(FATAL_ERROR "${target}: VERSION must be release.revision.build")
    endif()
    set(release ${CMAKE_MATCH_1})
    set(revision ${CMAKE_MATCH_2})
    set(build ${CMAKE_MATCH_3})
  endif()
  if(NOT R_DESCRIPTION)
    set(R_DESCRIPTION "${target}")
  endif()
  set(texts "")
  foreach(pair "CompanyName|Morvane Software" "FileDescription|${R_DESCRIPTION}"
               "LegalCopyright|Copyright Morvane Software")
    string(FIND "${pair}" "|" bar)
    string(SUBSTRING "${pair}" 0 ${bar} entry)
    math(EXPR start "${bar} + 1")
    string(SUBSTRING "${pair}" ${start} -1 text)
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\\\"" text "${text}")
    string(APPEND texts "\"${entry}\" \"\\0\" \"${text}\" \"\\0\" ")
  endforeach()
  set(VX_RECORD_TARGET ${target})
  set(VX_RECORD_RELEASE ${release})
  set(VX_RECORD_REVISION ${revision})
  set(VX_RECORD_BUILD ${build})
  string(STRIP "${texts}" VX_RECORD_TEXTS)
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${target}.version.cpp")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/VersionRecord.cpp.in" "${source}" @ONLY)
  target_sources(${target} PRIVATE "${source}")
endfunction()

# The part vx_library and vx_plugin share: the library of the given kind (SHARED or MODULE), its version
# record and the options of every loadable library. Reads the caller's parsed A_SOURCES, A_TAG,
# A_NO_VERSION, A_VERSION and A_DESCRIPTION.
function(vx_loadable_library name kind)
  add_library(${name} ${kind} ${A_SOURCES})
  if(NOT A_NO_VERSION)
    vx_version_record(${name} VERSION "${A_VERSION}" DESCRIPTION "${A_DESCRIPTION}")
  endif()
  vx_common_options(${name} ${A_TAG})
  vx_shared_options(${name})
endfunction()

function(vx_library name)
  cmake_parse_arguments(A "NO_VERSION" "TAG;VERSION;DESCRIPTION" "SOURCES;LINKS;PRIVATE_LINKS" ${ARGN})
  if(NOT A_TAG)
    set(A_TAG ${name})
  endif()
  vx_loadable_library(${name} SHARED)
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/lib")
  target_link_libraries(${name} PUBLIC ${A_LINKS} PRIVATE ${A_PRIVATE_LINKS} ${CMAKE_DL_LIBS})
endfunction()

function(vx_plugin name)
  cmake_parse_arguments(A "NO_VERSION" "TAG;OUTPUT_DIRECTORY;VERSION;DESCRIPTION" "SOURCES;LINKS" ${ARGN})
  if(NOT A_OUTPUT_DIRECTORY)
    set(A_OUTPUT_DIRECTORY ${VX_PLUGIN_OUTPUT_DIR})
  endif()
  vx_loadable_library(${name} MODULE)
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".${VX_PLUGIN_SUFFIX}"
    LIBRARY_OUTPUT_DIRECTORY "${A_OUTPUT_DIRECTORY}")
  target_link_libraries(${name} PRIVATE ${A_LINKS} ${CMAKE_DL_LIBS})
  # The loader refuses a plug-in that group or others may write, or whose folder they may write: under a umask
  # such as 002 the linker and the folder would be group-writable, so the build takes that right away.
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND chmod go-w "$<TARGET_FILE:${name}>" "$<TARGET_FILE_DIR:${name}>" VERBATIM)
endfunction()

# The environment a test runs in: a sandbox folder of its own (<build folder>/<name>.sandbox) holding its
# registry folder and home, so that no test touches the user's settings, and VX_SANITIZED=1 in a sanitizer
# build. Sets out to the ENVIRONMENT list.
function(vx_test_sandbox name out)
  set(sandbox "${CMAKE_CURRENT_BINARY_DIR}/${name}.sandbox")
  file(MAKE_DIRECTORY "${sandbox}/registry" "${sandbox}/home")
  set(env "VX_REGISTRY_DIR=${sandbox}/registry;HOME=${sandbox}/home;XDG_CONFIG_HOME=${sandbox}/home/.config;XDG_DATA_HOME=${sandbox}/home/.local/share;VX_TEST_SANDBOX=${sandbox}")
  # Tests whose expectations differ under the sanitizers (memory held in quarantine) learn it from here.
  if(VX_SANITIZE)
    list(APPEND env "VX_SANITIZED=1")
  endif()
  set(${out} "${env}" PARENT_SCOPE)
endfunction()

# Adds test NAME running COMMAND ... in a sandbox of its own, with the further ENV entries.
function(vx_add_test name)
  cmake_parse_arguments(A "" "" "COMMAND;ENV" ${ARGN})
  vx_test_sandbox(${name} env)
  add_test(NAME ${name} COMMAND ${A_COMMAND})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env};${A_ENV}")
endfunction()

# A program: built from SOURCES with the options of every target, finding the project's libraries in the build and,
# installed, in ../lib. Lands in <build>/bin unless OUTPUT_DIRECTORY says otherwise; TAG defaults to "app".
function(vx_program name)
  cmake_parse_arguments(A "" "TAG;OUTPUT_DIRECTORY" "SOURCES;LINKS" ${ARGN})
  if(NOT A_TAG)
    set(A_TAG "app")
  endif()
  if(NOT A_OUTPUT_DIRECTORY)
    set(A_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
  endif()
  add_executable(${name} ${A_SOURCES})
  vx_common_options(${name} ${A_TAG})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${A_OUTPUT_DIRECTORY}"
    BUILD_RPATH "${CMAKE_BINARY_DIR}/lib" INSTALL_RPATH "$ORIGIN/../lib")
  target_link_libraries(${name} PRIVATE ${A_LINKS})
endfunction()

# The one way to declare a test program: built from SOURCES, run by CTest in a sandbox of its own.
function(vx_test name)
  cmake_parse_arguments(A "" "TAG" "SOURCES;LINKS;ENV;DEPENDS" ${ARGN})
  vx_program(${name} TAG "${A_TAG}" OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" SOURCES ${A_SOURCES}
    LINKS ${A_LINKS} GTest::gtest GTest::gtest_main ${CMAKE_DL_LIBS} Threads::Threads)
  if(A_DEPENDS)
    add_dependencies(${name} ${A_DEPENDS})
  endif()
  vx_add_test(${name} COMMAND ${name} ENV ${A_ENV})
endfunction()

# A Google Benchmark program in <build>/bench.
function(vx_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
  find_package(benchmark REQUIRED)
  vx_program(${name} OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench" SOURCES ${A_SOURCES}
    LINKS ${A_LINKS} benchmark::benchmark ${CMAKE_DL_LIBS})
endfunction()

# The one valgrind helper: runs PROGRAM (default: the test's own program) with ARGS under valgrind's leak check
# as test NAME (default <test>_valgrind), in the environment of the already defined test. Not in sanitizer
# builds.
function(vx_valgrind_test test)
  cmake_parse_arguments(A "" "NAME;PROGRAM" "ARGS" ${ARGN})
  if(NOT A_NAME)
    set(A_NAME ${test}_valgrind)
  endif()
  if(NOT A_PROGRAM)
    set(A_PROGRAM ${test})
  endif()
  find_program(VALGRIND valgrind)
  if(VALGRIND AND NOT VX_SANITIZE)
    add_test(NAME ${A_NAME} COMMAND ${VALGRIND} --error-exitcode=1 --leak-check=full
      --errors-for-leak-kinds=definite,indirect --show-leak-kinds=definite,indirect -q $<TARGET_FILE:${A_PROGRAM}>
      ${A_ARGS})
    get_test_property(${test} ENVIRONMENT env)
    set_tests_properties(${A_NAME} PROPERTIES ENVIRONMENT "${env}")
  endif()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/VxAddin.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/VxRegistryFixture.cmake)
