# Terminal services: console.h, video.h, mouse.h, opened by terminal.h on the
# host terminal or by vterm.h on a virtual one for tests.
add_library(kova_platform_term STATIC
  ${CMAKE_CURRENT_LIST_DIR}/console.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cp437.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_parser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mouse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_encode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vterm.cpp)
target_include_directories(kova_platform_term PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
if(TARGET kova_platform_files)
  target_link_libraries(kova_platform_term PUBLIC kova_platform_files)
endif()
