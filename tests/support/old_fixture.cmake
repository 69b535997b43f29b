# Older-generation table writer for the converter's tests.
add_library(kova_old_fixture STATIC ${CMAKE_CURRENT_LIST_DIR}/old_fixture.cpp)
target_include_directories(kova_old_fixture PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(kova_old_fixture PUBLIC kova_table_security)
