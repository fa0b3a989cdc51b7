# Helpers shared by the subsystem folders.
#
# Each folder's CMakeLists.txt is the one place that names what its code
# includes: our libraries, Qt, and the VTK modules (VTK::CommonCore, ...), as
# VTK's own modules declare theirs. Nothing is linked on a folder's behalf.

# The VTK modules a list of link items names directly, plus those of our own
# libraries among them (recorded when each library was declared), so that a
# program initialises the factories (OpenGL, FreeType, interactor styles) of
# everything it links.
function(_malvora_vtk_modules out)
  set(mods)
  foreach(item IN LISTS ARGN)
    if(item MATCHES "^VTK::")
      list(APPEND mods ${item})
    elseif(TARGET ${item})
      get_property(known GLOBAL PROPERTY MALVORA_VTK_MODULES_${item})
      list(APPEND mods ${known})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES mods)
  set(${out} ${mods} PARENT_SCOPE)
endfunction()

function(_malvora_autoinit target)
  _malvora_vtk_modules(mods ${ARGN})
  if(mods)
    vtk_module_autoinit(TARGETS ${target} MODULES ${mods})
  endif()
endfunction()

# Precompiled headers for the heavy third-party headers a target uses: VTK's
# data model and rendering, Qt's widgets. Our own headers stay out of them,
# so an edit to them never rebuilds a precompiled header.
function(_malvora_pch target)
  cmake_parse_arguments(ARG "VTK;VTK_RENDER;QT" "" "" ${ARGN})
  if(NOT MALVORA_PCH)
    return()
  endif()
  set(headers <vector> <string> <memory> <algorithm> <cmath> <cstring> <map> <functional>)
  if(ARG_VTK)
    list(APPEND headers <vtkObject.h> <vtkObjectFactory.h> <vtkSmartPointer.h> <vtkNew.h>
      <vtkPolyData.h> <vtkPoints.h> <vtkCellArray.h> <vtkMatrix4x4.h> <vtkTransform.h>)
  endif()
  if(ARG_VTK_RENDER)
    list(APPEND headers <vtkRenderer.h> <vtkActor.h> <vtkProperty.h> <vtkCamera.h>)
  endif()
  if(ARG_QT)
    list(APPEND headers <QWidget> <QString>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# Which precompiled-header sets fit a target, from what it links. Qt's headers
# only for code that names Qt5::Widgets itself: they define `slots`, `signals`
# and `emit` as macros, which other code may use as plain names.
function(_malvora_pch_for target)
  _malvora_vtk_modules(mods ${ARGN})
  set(flags)
  if(mods)
    list(APPEND flags VTK)
  endif()
  if("VTK::RenderingCore" IN_LIST mods)
    list(APPEND flags VTK_RENDER)
  endif()
  if("Qt5::Widgets" IN_LIST ARGN)
    list(APPEND flags QT)
  endif()
  _malvora_pch(${target} ${flags})
endfunction()

# AddressSanitizer and UndefinedBehaviorSanitizer over everything built here,
# in a build folder of its own (make test-sanitize):
#   cmake -S . -B build-asan -G Ninja -DMALVORA_SANITIZE=ON
# Qt, VTK and the drivers stay uninstrumented; any fault stops the program.
option(MALVORA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(MALVORA_SANITIZE)
  set(MALVORA_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${MALVORA_SANITIZER_FLAGS})
  add_link_options(${MALVORA_SANITIZER_FLAGS})
  # GCC's own advice: the sanitizers make -Wmaybe-uninitialized report false
  # positives (std::regex and std::function here); the normal build keeps it.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
  # Our tools run at build time without leak checks: the test run checks them
  # (with its suppressions for the system libraries).
  set(MALVORA_BUILD_TOOL_ENV ASAN_OPTIONS=detect_leaks=0)
else()
  set(MALVORA_BUILD_TOOL_ENV)
endif()

# malvora_library(NAME [DEPS item...] [PRIVATE item...] [SOURCES f...]): one
# library from the given sources, else from every .cpp of the calling folder;
# headers are included as "folder/Header.h" from the root. DEPS are public:
# what the library's headers include. PRIVATE: what only its sources use; a
# program that includes those itself names them itself.
function(malvora_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE;SOURCES" ${ARGN})
  _malvora_vtk_modules(mods ${ARG_DEPS} ${ARG_PRIVATE})
  set_property(GLOBAL PROPERTY MALVORA_VTK_MODULES_${name} ${mods})
  set(srcs ${ARG_SOURCES})
  if(NOT srcs)
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT srcs)
    # A folder whose first code has not arrived yet.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE})
  _malvora_autoinit(${name} ${ARG_DEPS} ${ARG_PRIVATE})
  _malvora_pch_for(${name} ${ARG_DEPS} ${ARG_PRIVATE})
endfunction()

# malvora_test(NAME [LIBS item...] [SOURCES f...] [LABELS l...]): one
# GoogleTest executable registered with CTest. Its main (tests/TestMain.cpp)
# makes every test headless and gives tests not labelled xvfb the offscreen Qt
# platform.
function(malvora_test name)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES;LABELS" ${ARGN})
  set(srcs ${ARG_SOURCES})
  if(NOT srcs)
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs} ${CMAKE_SOURCE_DIR}/tests/TestMain.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} testsupport GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  _malvora_autoinit(${name} ${ARG_LIBS} testsupport)
  _malvora_pch_for(${name} ${ARG_LIBS} testsupport)
  if("xvfb" IN_LIST ARG_LABELS)
    target_compile_definitions(${name} PRIVATE MALVORA_TEST_RENDERS=1)
  endif()
  # Instrumented code runs a few times slower.
  if(MALVORA_SANITIZE)
    set(props TIMEOUT 1200)
  else()
    set(props TIMEOUT 300)
  endif()
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  if("xvfb" IN_LIST ARG_LABELS)
    # Each test process that draws gets an X server of its own, so tests that
    # draw run in parallel with everything else. gtest_discover_tests and
    # add_test run a target through its emulator, on any host.
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/with-own-display)
    # The GL driver is unloaded before the leak check runs, so what it keeps
    # has no stack to suppress by: drawing tests keep every other check.
    if(MALVORA_SANITIZE)
      list(APPEND props ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:detect_stack_use_after_return=1")
    endif()
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
endfunction()

# malvora_bench(NAME SOURCES f... [LIBS item...]): a Google Benchmark program.
function(malvora_bench name)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  _malvora_autoinit(${name} ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY MALVORA_BENCHES ${name})
endfunction()

# Optional libFuzzer targets for the readers of outside files (clang only):
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DMALVORA_FUZZ=ON \
#     -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined,float-divide-by-zero,float-cast-overflow,fuzzer-no-link"
#   cmake --build build-fuzz --target <name>_fuzzer
#   build-fuzz/<folder>/<name>_fuzzer CORPUS   (an empty CORPUS gets the seed files)
option(MALVORA_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
set(MALVORA_FUZZ_SANITIZERS
  -fsanitize=fuzzer,address,undefined,float-divide-by-zero,float-cast-overflow -fno-sanitize-recover=all)

# malvora_fuzzer(NAME SOURCES f... [LIBS lib...]): one libFuzzer program,
# built only with MALVORA_FUZZ and clang; never part of the test run.
function(malvora_fuzzer name)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  if(NOT (MALVORA_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE ${MALVORA_FUZZ_SANITIZERS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} testsupport ${MALVORA_FUZZ_SANITIZERS})
  _malvora_autoinit(${name} ${ARG_LIBS})
endfunction()
