# Tests of the field editor and the menu selection, compiled into
# kova_screen_tests (see CMakeLists.txt of this folder).
list(APPEND SCREEN_FIELD_TESTS
  ${CMAKE_CURRENT_LIST_DIR}/field_edit_test_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field_edit_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_test.cpp
)
