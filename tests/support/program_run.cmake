add_library(kova_program_run STATIC ${CMAKE_CURRENT_LIST_DIR}/program_run.cpp)
target_include_directories(kova_program_run PUBLIC ${CMAKE_CURRENT_LIST_DIR})
