# Helpers shared by every folder's CMakeLists.txt.

# Warnings as errors for our own code only; third-party headers come in as SYSTEM.
function(vantrel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
    -Wno-missing-field-initializers)
endfunction()

# vantrel_library(NAME [DEPS targets...] [SOURCES_DIR dir])
# A static library of every .cpp in the calling folder (not recursing into tests).
function(vantrel_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  vantrel_warnings(${name})
endfunction()

# vantrel_tests(NAME DIR dir DEPS targets...)
# One GoogleTest executable from every .cpp in DIR; each test runs as its own CTest
# case in its own process, so engine-wide state never leaks from one test to the next.
function(vantrel_tests name)
  if(NOT VANTREL_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp")
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE VANTREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  vantrel_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "VANTREL_ASSETS=${VANTREL_ASSET_DIR};ALSOFT_DRIVERS=null;SDL_VIDEODRIVER=offscreen")
endfunction()

# vantrel_benchmark(NAME SOURCES... DEPS targets...)
function(vantrel_benchmark name)
  if(NOT VANTREL_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  vantrel_warnings(${name})
endfunction()
