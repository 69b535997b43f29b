# Sources of the context-file and report-template conversion, appended to
# the converter's source list by apps/ptoz/CMakeLists.txt.
list(APPEND PTOZ_CONVICF_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/convicf.cpp
  ${CMAKE_CURRENT_LIST_DIR}/convicf_io.cpp
  ${CMAKE_CURRENT_LIST_DIR}/convicf_values.cpp
  ${CMAKE_CURRENT_LIST_DIR}/convicf_sheet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/convtpl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_table.cpp)
