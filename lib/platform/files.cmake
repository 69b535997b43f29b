# File services: dos_file.h (files, names, find-first/next, clock, environment).
add_library(kova_platform_files STATIC
  ${CMAKE_CURRENT_LIST_DIR}/dos_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dos_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dos_find.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dos_clock.cpp)
target_include_directories(kova_platform_files PUBLIC ${CMAKE_SOURCE_DIR}/lib)
