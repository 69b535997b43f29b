# Field editor and menu selection, compiled into kova_screen.
list(APPEND SCREEN_FIELD_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/field_edit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field_edit_value.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field_edit_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu.cpp
)
