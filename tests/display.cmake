# Tests of the display area over the recording window layer: the display
# panel, the button panel, the event handling and the register window.
list(APPEND ABACOR_UNIT_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/buttons_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/panel_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/events_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registers_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menus_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bits_test.cpp)
