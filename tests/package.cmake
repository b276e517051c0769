# The Debian package (label package): built from a copy of the sources,
# checked with lintian, unpacked with dpkg -x, and its program started on a
# private Xvfb (see package/check_package.sh).  It needs dpkg-dev, debhelper
# and lintian, so it is there only with ABACOR_PACKAGE_TEST, which
# scripts/test turns on where dpkg-buildpackage is installed.
add_test(NAME package_builds_lints_installs_and_starts
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/package/check_package.sh
          ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/package-test ${ABACOR_XVFB_SCRIPT}
          "${ABACOR_X_FONT_DIRS},${CMAKE_CURRENT_LIST_DIR}/fonts" ${ABACOR_X_FIRST_DISPLAY}
          $<TARGET_FILE:abacor_installed_program_test>)
set_tests_properties(package_builds_lints_installs_and_starts PROPERTIES
  LABELS package TIMEOUT 900)
