# Tests of the startup area: the start-up files, help, the help file, the
# manual page, the desktop entry and the installation.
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
set_tests_properties(manual_page_renders_without_warnings desktop_entry_is_valid
  PROPERTIES LABELS unit)

# cmake --install into a DESTDIR, and an installed program that finds its
# help (see install_test.cmake).  It needs the whole build, so it is not a
# unit test.
add_test(NAME install_puts_every_file_in_place
  COMMAND ${CMAKE_COMMAND}
          -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
          -DBUILD_DIR=${PROJECT_BINARY_DIR}
          -DWORK_DIR=${PROJECT_BINARY_DIR}/install-test
          -DHELP_FILE=${ABACOR_HELP_FILE}
          -DBINDIR=${CMAKE_INSTALL_FULL_BINDIR}
          -DMANDIR=${CMAKE_INSTALL_FULL_MANDIR}
          -DDOCDIR=${CMAKE_INSTALL_FULL_DOCDIR}
          -DDATADIR=${CMAKE_INSTALL_FULL_DATADIR}
          -P ${CMAKE_CURRENT_LIST_DIR}/install_test.cmake)
set_tests_properties(install_puts_every_file_in_place PROPERTIES LABELS install)
