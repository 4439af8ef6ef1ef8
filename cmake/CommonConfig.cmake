# Language standard and warnings shared by every target of the project.
add_library(hoofmark_common INTERFACE)
target_compile_features(hoofmark_common INTERFACE cxx_std_20)
target_compile_options(hoofmark_common INTERFACE -Wall -Wextra)
set(CMAKE_CXX_EXTENSIONS OFF)
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()
