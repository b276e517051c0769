# The Debian package (label package): built from a copy of the sources,
# checked with lintian, unpacked with dpkg -x, and its autopkgtests run by
# hand on it (see package/check_package.sh).  It needs dpkg-dev, debhelper,
# lintian and autopkgtest, so it is there only with ABACOR_PACKAGE_TEST,
# which scripts/test turns on where dpkg-buildpackage is installed.
add_test(NAME package_builds_lints_installs_and_starts
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/package/check_package.sh
          ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/package-test ${ABACOR_X_FIRST_DISPLAY})
set_tests_properties(package_builds_lints_installs_and_starts PROPERTIES
  LABELS package TIMEOUT 900)
