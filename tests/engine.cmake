# Engine and formatting tests: number entry, binary operations, formatting,
# the dispatch, the options and the headless driver.
list(APPEND ABACOR_UNIT_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/smoke_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/format_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/entry_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/binary_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dispatch_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/paste_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/undo_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tape_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/panel_item_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/options_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup_order_test.cpp)

# Nothing may be allocated while events are handled.  The test program
# replaces the allocator, as the sanitizers do, so it is not built with them.
if(NOT ABACOR_SANITIZE)
  add_executable(abacor_no_allocation_test
    ${CMAKE_CURRENT_LIST_DIR}/no_allocation_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/recording_window.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fixture.cpp)
  target_link_libraries(abacor_no_allocation_test PRIVATE
    abacor_test_options abacor_startup abacor_window_data GTest::gtest_main)
  gtest_discover_tests(abacor_no_allocation_test PROPERTIES LABELS unit)
endif()
