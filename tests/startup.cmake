# Tests of the startup area: the start-up files, help, the help file, the
# manual page, the desktop entry, the AppStream metadata and the desktop
# icons.  The installation's test is in install.cmake.
list(APPEND ABACOR_UNIT_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/startup_files_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manual_page_test.cpp)

# The manual page as written and as installed renders without warnings.
add_test(NAME manual_page_renders_without_warnings
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/check_manual_page.sh
          ${PROJECT_SOURCE_DIR}/abacor.1 ${PROJECT_BINARY_DIR}/abacor.1)
add_test(NAME desktop_entry_is_valid
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/check_desktop_entry.sh ${PROJECT_SOURCE_DIR}/abacor.desktop)
add_test(NAME metainfo_is_valid
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/check_metainfo.sh
          ${PROJECT_SOURCE_DIR}/abacor.metainfo.xml ${PROJECT_VERSION})
set_tests_properties(manual_page_renders_without_warnings desktop_entry_is_valid metainfo_is_valid
  PROPERTIES LABELS unit)

# The desktop icons as built, against the window icon's picture.
add_executable(abacor_icon_file_tests ${CMAKE_CURRENT_LIST_DIR}/icon_files_test.cpp)
target_link_libraries(abacor_icon_file_tests PRIVATE
  abacor_test_options abacor_x11_pictures PNG::PNG GTest::gtest_main)
target_compile_definitions(abacor_icon_file_tests PRIVATE ABACOR_ICON_DIR="${ABACOR_ICON_DIR}")
add_dependencies(abacor_icon_file_tests abacor_icon)
gtest_discover_tests(abacor_icon_file_tests PROPERTIES LABELS unit)
