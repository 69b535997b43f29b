# Older context file and report template writer: lays files out from the
# older file format.
add_library(kova_icf_fixture STATIC ${CMAKE_CURRENT_LIST_DIR}/icf_fixture.cpp)
target_include_directories(kova_icf_fixture PUBLIC ${CMAKE_CURRENT_LIST_DIR})
