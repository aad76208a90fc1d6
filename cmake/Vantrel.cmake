# Helpers shared by every folder's CMakeLists.txt.

# Warnings as errors for our own code only; third-party headers come in as SYSTEM.
function(vantrel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
    -Wno-missing-field-initializers
    # The sanitizers' instrumentation makes GCC 12 see uninitialised reads in the
    # standard library (std::regex, std::function) that are not there.
    $<$<CONFIG:Asan>:-Wno-maybe-uninitialized>
    # The fuzz build uses clang, whose warnings differ from the compiler the code is kept clean with.
    $<$<CONFIG:Fuzz>:-Wno-error>
    # The browser build's clang 14 and libc++ 13: <experimental/coroutine> (see
    # engine/core/Coroutine.h) is deprecated there, and two warnings GCC does not give
    # fire on code that is right as it stands (typeid of a dereferenced pointer, a
    # character literal as an index).
    $<$<BOOL:${EMSCRIPTEN}>:-Wno-deprecated-experimental-coroutine -Wno-potentially-evaluated-expression -Wno-char-subscripts>)
endfunction()

# vantrel_library(NAME [DEPS targets...] [SUBDIRS dirs...] [EXCLUDE files...])
# A static library of every .cpp in the calling folder and the listed subfolders, but
# the EXCLUDE ones (names relative to the calling folder: one build's alternatives).
function(vantrel_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SUBDIRS;EXCLUDE" ${ARGN})
  set(globs "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  foreach(sub IN LISTS ARG_SUBDIRS)
    list(APPEND globs "${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp")
  endforeach()
  file(GLOB srcs CONFIGURE_DEPENDS ${globs})
  foreach(file IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM srcs "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
  endforeach()
  if(NOT srcs)
    message(STATUS "${name}: no sources yet, skipped")
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  vantrel_warnings(${name})
  set_property(GLOBAL APPEND PROPERTY VANTREL_LIBRARIES ${name})
endfunction()

# Components register themselves from static initialisers, which a linker drops from
# a static library when nothing else in their file is referenced. Executables
# therefore take every object of the project's libraries they link, directly or not.
# Which libraries those are is settled once every folder has added its own (a folder
# may link one that a later folder defines), at the end of the configure step.
function(vantrel_link_whole target)
  target_link_libraries(${target} PRIVATE ${ARGN})
  # A deferred call reads its arguments when it runs: pass their values now.
  string(JOIN " " args ${target} ${ARGN})
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY \"${CMAKE_SOURCE_DIR}\" CALL _vantrel_link_whole_now ${args})")
endfunction()

function(_vantrel_link_whole_now target)
  get_property(all GLOBAL PROPERTY VANTREL_LIBRARIES)
  set(seen)
  set(queue ${ARGN})
  while(queue)
    list(POP_FRONT queue lib)
    if(NOT TARGET ${lib} OR lib IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${lib})
    get_target_property(deps ${lib} LINK_LIBRARIES)
    if(deps)
      list(APPEND queue ${deps})
    endif()
  endwhile()
  set(whole)
  foreach(lib IN LISTS seen)
    if(lib IN_LIST all)
      list(APPEND whole "$<TARGET_FILE:${lib}>")
    endif()
  endforeach()
  if(whole)
    target_link_options(${target} PRIVATE "LINKER:--whole-archive" ${whole} "LINKER:--no-whole-archive")
  endif()
endfunction()

# vantrel_tests(NAME DIR dir DEPS targets... [GL])
# One GoogleTest executable from every .cpp in DIR; each test runs as its own CTest
# case in its own process, so engine-wide state never leaks from one test to the next.
# Every test program runs without sound device and display (tests/support/
# TestEnvironment.cpp). GL: the tests open a GL context, whose driver leaks are not ours
# (tests/support/GLDriverLeaks.cpp).
function(vantrel_tests name)
  if(NOT VANTREL_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "GL" "DIR" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp")
  if(NOT srcs)
    return()
  endif()
  list(APPEND srcs "${CMAKE_SOURCE_DIR}/tests/support/TestEnvironment.cpp")
  if(ARG_GL)
    list(APPEND srcs "${CMAKE_SOURCE_DIR}/tests/support/GLDriverLeaks.cpp")
  endif()
  add_executable(${name} ${srcs})
  vantrel_link_whole(${name} ${ARG_DEPS})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE VANTREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  vantrel_warnings(${name})
  # One variable only: a list-valued property does not survive test discovery.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "VANTREL_ASSETS=${VANTREL_ASSET_DIR}")
endfunction()

# vantrel_benchmark(NAME SOURCES... DEPS targets...)
function(vantrel_benchmark name)
  if(NOT VANTREL_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  vantrel_link_whole(${name} ${ARG_DEPS})
  target_link_libraries(${name} PRIVATE benchmark::benchmark)
  vantrel_warnings(${name})
endfunction()
