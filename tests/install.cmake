# cmake --install into a DESTDIR, and a user's installation into a prefix of
# its own whose program shows its help on a private Xvfb (see
# install_test.cmake).  It needs the whole build and a server of its own, so
# it is not a unit test.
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
          -DAS_USER=${CMAKE_CURRENT_LIST_DIR}/as_user.sh
          -DXVFB_SCRIPT=${ABACOR_XVFB_SCRIPT}
          "-DFONT_PATH=${ABACOR_X_FONT_DIRS},${CMAKE_CURRENT_LIST_DIR}/fonts"
          -DFIRST_DISPLAY=${ABACOR_X_FIRST_DISPLAY}
          -DCLIENT=$<TARGET_FILE:abacor_installed_program_test>
          -P ${CMAKE_CURRENT_LIST_DIR}/install_test.cmake)
set_tests_properties(install_puts_every_file_in_place PROPERTIES LABELS install TIMEOUT 900)
