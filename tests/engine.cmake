# Engine and formatting tests: number entry, binary operations, formatting,
# the dispatch, the options and the headless driver.
list(APPEND ABACOR_UNIT_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/smoke_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/format_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/entry_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/binary_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dispatch_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/panel_item_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/options_test.cpp)
