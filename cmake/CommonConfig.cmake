# Language standard and warnings shared by every target of the project.
add_library(hoofmark_common INTERFACE)
target_compile_features(hoofmark_common INTERFACE cxx_std_20)
target_compile_options(hoofmark_common INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Woverloaded-virtual -Wformat=2 -Wimplicit-fallthrough -Wmisleading-indentation)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(hoofmark_common INTERFACE -Wduplicated-cond)
endif()
# The test command builds with warnings as errors, so that none comes in unseen.
option(HOOFMARK_WERROR "Treat warnings as errors" OFF)
if(HOOFMARK_WERROR)
  target_compile_options(hoofmark_common INTERFACE -Werror)
endif()
# The tests compiled a few sources to a unit (tests/CMakeLists.txt), for the
# sanitizer builds.
option(HOOFMARK_UNITY_TESTS "Build each test program as a unity build" OFF)
set(CMAKE_CXX_EXTENSIONS OFF)
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

# The version, written once in project(VERSION), as a header every target can read.
configure_file(${CMAKE_CURRENT_LIST_DIR}/Version.h.in ${PROJECT_BINARY_DIR}/generated/Version.h @ONLY)
target_include_directories(hoofmark_common INTERFACE ${PROJECT_BINARY_DIR}/generated)

# What every Qt target of the project keeps to: texts that become QStrings say how
# they are encoded, QStrings never turn into bytes unasked, and connections never
# narrow a number.
add_library(hoofmark_qt_rules INTERFACE)
target_compile_definitions(hoofmark_qt_rules INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
