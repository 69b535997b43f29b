# Sources of the context-file and report-template conversion, appended to
# the converter's source list by apps/ptoz/CMakeLists.txt.
list(APPEND PTOZ_CONVICF_SOURCES ${CMAKE_CURRENT_LIST_DIR}/convicf.cpp)
