# Data table fixture writer: lays table files out from the file format.
add_library(kova_table_fixture STATIC ${CMAKE_CURRENT_LIST_DIR}/table_fixture.cpp)
target_include_directories(kova_table_fixture PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(kova_table_fixture PUBLIC kova_table_security)
