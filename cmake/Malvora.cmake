# Helpers shared by the subsystem folders.

# malvora_library(NAME [DEPS lib...]): one library from every .cpp of the
# calling folder; headers are included as "folder/Header.h" from the root.
function(malvora_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs AND NOT ARG_SOURCES)
    # A folder whose first code has not arrived yet.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${VTK_LIBRARIES})
    return()
  endif()
  add_library(${name} STATIC ${srcs} ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${VTK_LIBRARIES})
  if(VTK_FOUND)
    vtk_module_autoinit(TARGETS ${name} MODULES ${VTK_LIBRARIES})
  endif()
endfunction()

# malvora_test(NAME [LIBS lib...] [SOURCES f...] [LABELS l...]): one GoogleTest
# executable registered with CTest. Its main (tests/TestMain.cpp) makes every
# test headless and gives tests not labelled xvfb the offscreen Qt platform.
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
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${VTK_LIBRARIES} GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  if(VTK_FOUND)
    vtk_module_autoinit(TARGETS ${name} MODULES ${VTK_LIBRARIES})
  endif()
  if("xvfb" IN_LIST ARG_LABELS)
    target_compile_definitions(${name} PRIVATE MALVORA_TEST_RENDERS=1)
  endif()
  set(props TIMEOUT 300)
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  if("xvfb" IN_LIST ARG_LABELS)
    # Windows of tests that share one X display would cover one another and
    # send each other expose events: tests that render run one at a time.
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
endfunction()

# malvora_bench(NAME SOURCES f... [LIBS lib...]): a Google Benchmark program.
function(malvora_bench name)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${VTK_LIBRARIES} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  if(VTK_FOUND)
    vtk_module_autoinit(TARGETS ${name} MODULES ${VTK_LIBRARIES})
  endif()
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
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${VTK_LIBRARIES} ${MALVORA_FUZZ_SANITIZERS})
  if(VTK_FOUND)
    vtk_module_autoinit(TARGETS ${name} MODULES ${VTK_LIBRARIES})
  endif()
endfunction()
