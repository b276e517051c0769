# Tests against a real X server: the program on a private Xvfb, driven by
# real X events through XTEST.  Seven servers, each a CTest fixture (see
# their definitions below): depths 24 and 8 with tests/fonts, the 75-dpi
# fonts without that alias, the misc fonts alone, screens for scales 2 and 3
# to 4, and a desktop's for the window manager tests, these three with the
# outline fonts of xfonts-scalable too.  A server's tests take
# it one at a time (RESOURCE_LOCK): they look at the screen's pixels and play
# window manager on its root window.  The goldens in tests/golden/ are
# rewritten with: ABACOR_UPDATE_GOLDEN=1 ctest --test-dir build -R Golden
find_package(X11 REQUIRED)
find_package(PNG REQUIRED)
if(NOT TARGET X11::Xtst OR NOT TARGET X11::Xfixes OR NOT TARGET X11::XRes)
  message(FATAL_ERROR "the X tests need libxtst-dev, libxfixes-dev and libxres-dev")
endif()

# The servers take the first free display numbers from this one on, so that
# no test lands on a low number where a desktop may start later.
set(ABACOR_X_FIRST_DISPLAY 100 CACHE STRING "First display number the X tests' servers try")
if(NOT ABACOR_X_FIRST_DISPLAY MATCHES "^[0-9]+$")
  message(FATAL_ERROR "ABACOR_X_FIRST_DISPLAY must be a display number: ${ABACOR_X_FIRST_DISPLAY}")
endif()
set(ABACOR_XVFB_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/x11/xvfb.sh)
set(ABACOR_XVFB_STATE_DIR ${CMAKE_CURRENT_BINARY_DIR}/xvfb)
file(MAKE_DIRECTORY ${ABACOR_XVFB_STATE_DIR})

# The folders of the misc and the 75-dpi fonts, as the system names them
# (x11/font_dirs.sh asks fontutil's pkg-config file, else a server started
# with its own font path), once, when the cache does not have them yet.
set(ABACOR_FONT_DIRS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/x11/font_dirs.sh)
if(NOT DEFINED CACHE{ABACOR_X_FONT_DIRS} OR NOT DEFINED CACHE{ABACOR_X_MISC_FONT_DIR})
  execute_process(
    COMMAND sh ${ABACOR_FONT_DIRS_SCRIPT} any ${ABACOR_XVFB_SCRIPT} ${ABACOR_XVFB_STATE_DIR}/fonts
            ${ABACOR_X_FIRST_DISPLAY}
    RESULT_VARIABLE rc OUTPUT_VARIABLE abacor_font_dirs OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    set(abacor_font_dirs "/usr/share/fonts/X11/misc,/usr/share/fonts/X11/75dpi")
    message(WARNING "the X server's font folders were not found; taking ${abacor_font_dirs} "
      "(set ABACOR_X_FONT_DIRS and ABACOR_X_MISC_FONT_DIR to override)")
  endif()
  string(REGEX REPLACE ",.*" "" abacor_misc_font_dir "${abacor_font_dirs}")
endif()
set(ABACOR_X_FONT_DIRS "${abacor_font_dirs}"
  CACHE STRING "Comma-separated font directories of xfonts-base and xfonts-75dpi")
set(ABACOR_X_MISC_FONT_DIR "${abacor_misc_font_dir}"
  CACHE STRING "The font directory of xfonts-base alone: \"fixed\", \"6x10\" and the cursor font")

# The outline fonts (xfonts-scalable, and the URW fonts that register
# there) beside the misc folder, for the servers of the scaled program.
get_filename_component(abacor_font_root "${ABACOR_X_MISC_FONT_DIR}" DIRECTORY)
set(ABACOR_X_OUTLINE_FONT_DIR "${abacor_font_root}/Type1"
  CACHE STRING "The font directory of xfonts-scalable's outline fonts")
if(NOT EXISTS "${ABACOR_X_OUTLINE_FONT_DIR}/fonts.dir")
  message(FATAL_ERROR "the X tests need xfonts-scalable: no ${ABACOR_X_OUTLINE_FONT_DIR}/fonts.dir")
endif()
set(abacor_scaled_fonts "${ABACOR_X_FONT_DIRS},${CMAKE_CURRENT_LIST_DIR}/fonts,${ABACOR_X_OUTLINE_FONT_DIR}")

# abacor_x_server(NAME DEPTH FONT_PATH [SIZE]): the fixture xvfb_NAME; the
# server's display name is written to ${ABACOR_XVFB_STATE_DIR}/NAME.
function(abacor_x_server name depth font_path)
  set(state ${ABACOR_XVFB_STATE_DIR}/${name})
  add_test(NAME x11_server_${name}_start
    COMMAND ${ABACOR_XVFB_SCRIPT} start ${state} ${depth} ${font_path} ${ABACOR_X_FIRST_DISPLAY} ${ARGN})
  add_test(NAME x11_server_${name}_stop COMMAND ${ABACOR_XVFB_SCRIPT} stop ${state})
  set_tests_properties(x11_server_${name}_start PROPERTIES
    FIXTURES_SETUP xvfb_${name} LABELS x11)
  set_tests_properties(x11_server_${name}_stop PROPERTIES
    FIXTURES_CLEANUP xvfb_${name} LABELS x11)
endfunction()

# abacor_x_tests(TARGET SERVER): TARGET's tests, run on the server SERVER
# one at a time, named SERVER.TEST.
function(abacor_x_tests target server)
  gtest_discover_tests(${target}
    TEST_PREFIX ${server}.
    PROPERTIES
      LABELS x11
      FIXTURES_REQUIRED xvfb_${server}
      RESOURCE_LOCK xvfb_${server}
      ENVIRONMENT ABACOR_X_DISPLAY_FILE=${ABACOR_XVFB_STATE_DIR}/${server})
endfunction()

abacor_x_server(depth24 24 "${ABACOR_X_FONT_DIRS},${CMAKE_CURRENT_LIST_DIR}/fonts")
abacor_x_server(depth8 8 "${ABACOR_X_FONT_DIRS},${CMAKE_CURRENT_LIST_DIR}/fonts")
abacor_x_server(plain 24 "${ABACOR_X_FONT_DIRS}")
abacor_x_server(bare 24 "${ABACOR_X_MISC_FONT_DIR}")
abacor_x_server(large 24 "${abacor_scaled_fonts}" 1280x1024)
abacor_x_server(uhd 24 "${abacor_scaled_fonts}" 3840x2160)
abacor_x_server(desktop 24 "${abacor_scaled_fonts}" 1920x1200)

add_test(NAME x11_servers_take_free_numbers_from_the_first
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/x11/check_display_numbers.sh ${ABACOR_XVFB_SCRIPT}
          ${ABACOR_XVFB_STATE_DIR}/numbers ${ABACOR_X_FONT_DIRS} ${ABACOR_X_FIRST_DISPLAY})
set_tests_properties(x11_servers_take_free_numbers_from_the_first PROPERTIES LABELS x11)

add_test(NAME x11_font_folders_found_by_the_system
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/x11/check_font_dirs.sh ${ABACOR_FONT_DIRS_SCRIPT}
          ${ABACOR_XVFB_SCRIPT} ${ABACOR_XVFB_STATE_DIR}/font-dirs ${ABACOR_X_FIRST_DISPLAY})
set_tests_properties(x11_font_folders_found_by_the_system PROPERTIES LABELS x11)

# The layer's stored images, checked without a server.
add_executable(abacor_x11_image_tests x11/images_test.cpp)
target_link_libraries(abacor_x11_image_tests PRIVATE
  abacor_test_options abacor_x11_pictures GTest::gtest_main)
gtest_discover_tests(abacor_x11_image_tests PROPERTIES LABELS x11)

# The scale's rules, checked without a server.
add_executable(abacor_x11_scale_rule_tests x11/scale_rules_test.cpp)
target_link_libraries(abacor_x11_scale_rule_tests PRIVATE
  abacor_test_options abacor_x11_scale_rules GTest::gtest_main)
gtest_discover_tests(abacor_x11_scale_rule_tests PROPERTIES LABELS unit)

# xrdb sets the resources on a server as a user's session does.
find_program(ABACOR_XRDB xrdb REQUIRED)
add_library(abacor_x_client STATIC x11/x_client.cpp)
target_link_libraries(abacor_x_client PUBLIC
  abacor_test_support X11::X11 X11::Xtst X11::Xfixes PNG::PNG GTest::gtest)
target_compile_definitions(abacor_x_client PRIVATE ABACOR_XRDB_PATH="${ABACOR_XRDB}")

# The program's tests, run once on each of the two full servers.
add_executable(abacor_x11_tests
  x11/window_test.cpp
  x11/display_test.cpp
  x11/icon_test.cpp
  x11/menu_test.cpp
  x11/keyboard_test.cpp
  x11/selection_test.cpp
  x11/desktop_test.cpp
  x11/bits_test.cpp
  x11/history_test.cpp
  x11/keep_test.cpp
  x11/other_clients_test.cpp)
target_link_libraries(abacor_x11_tests PRIVATE
  abacor_x_client abacor_x11_pictures X11::Xfixes X11::XRes GTest::gtest_main)
add_dependencies(abacor_x11_tests abacor)
# The keyboard tests switch the layout as a user does, and put it back.
find_program(ABACOR_SETXKBMAP setxkbmap REQUIRED)
find_program(ABACOR_XKBCOMP xkbcomp REQUIRED)
target_compile_definitions(abacor_x11_tests PRIVATE
  ABACOR_SETXKBMAP_PATH="${ABACOR_SETXKBMAP}" ABACOR_XKBCOMP_PATH="${ABACOR_XKBCOMP}")
foreach(server depth24 depth8)
  abacor_x_tests(abacor_x11_tests ${server})
endforeach()

# The servers with fewer fonts: each font test runs on its own server.
foreach(font_test IN ITEMS "pattern_font;plain" "fallback;bare")
  list(GET font_test 0 source)
  list(GET font_test 1 server)
  add_executable(abacor_x11_${source}_tests x11/${source}_test.cpp)
  target_link_libraries(abacor_x11_${source}_tests PRIVATE abacor_x_client GTest::gtest_main)
  add_dependencies(abacor_x11_${source}_tests abacor)
  abacor_x_tests(abacor_x11_${source}_tests ${server})
endforeach()

# The colour resources, the themes and smooth text, on the depth-24 server.
add_executable(abacor_x11_theme_tests x11/theme_test.cpp)
target_link_libraries(abacor_x11_theme_tests PRIVATE abacor_x_client GTest::gtest_main)
add_dependencies(abacor_x11_theme_tests abacor)
abacor_x_tests(abacor_x11_theme_tests depth24)

# The scaled program, on the server whose screen holds its windows.  xrdb
# sets the resources there as a user would.
add_executable(abacor_x11_scale_tests x11/scale_test.cpp)
target_link_libraries(abacor_x11_scale_tests PRIVATE
  abacor_x_client abacor_x11_pictures X11::Xfixes GTest::gtest_main)
add_dependencies(abacor_x11_scale_tests abacor)
abacor_x_tests(abacor_x11_scale_tests large)

# Factors that are not whole, and windows of any size, on the same server.
add_executable(abacor_x11_resize_tests x11/resize_test.cpp)
target_link_libraries(abacor_x11_resize_tests PRIVATE
  abacor_x_client abacor_x11_scale_rules GTest::gtest_main)
add_dependencies(abacor_x11_resize_tests abacor)
abacor_x_tests(abacor_x11_resize_tests large)

# Scales 3 and 4, on a screen of 3840 x 2160.
add_executable(abacor_x11_high_scale_tests x11/high_scale_test.cpp)
target_link_libraries(abacor_x11_high_scale_tests PRIVATE abacor_x_client GTest::gtest_main)
add_dependencies(abacor_x11_high_scale_tests abacor)
abacor_x_tests(abacor_x11_high_scale_tests uhd)

# The program under a real window manager, which the tests start and stop,
# on a screen of a desktop's size.
find_program(ABACOR_OPENBOX openbox REQUIRED)
# xdotool asks the window manager to resize and move a window, as a user's
# tools do.
find_program(ABACOR_XDOTOOL xdotool REQUIRED)
add_executable(abacor_x11_window_manager_tests x11/window_manager_test.cpp)
target_link_libraries(abacor_x11_window_manager_tests PRIVATE
  abacor_x_client abacor_x11_scale_rules GTest::gtest_main)
target_compile_definitions(abacor_x11_window_manager_tests PRIVATE
  ABACOR_OPENBOX_PATH="${ABACOR_OPENBOX}" ABACOR_XDOTOOL_PATH="${ABACOR_XDOTOOL}")
add_dependencies(abacor_x11_window_manager_tests abacor)
abacor_x_tests(abacor_x11_window_manager_tests desktop)

# An installed program showing its help, on a server that its installation's
# test starts (install_test.cmake, package/check_package.sh, debian/tests).
add_executable(abacor_installed_program_test installed_program_test.cpp)
target_link_libraries(abacor_installed_program_test PRIVATE abacor_x_client GTest::gtest_main)

# The event storm, on the depth-24 server alone: it sends 200,000 events,
# and runs by itself, so that the load it makes cannot slow other tests
# past their waits.
add_executable(abacor_x11_storm_test x11/storm_test.cpp)
target_link_libraries(abacor_x11_storm_test PRIVATE abacor_x_client X11::XRes GTest::gtest_main)
add_dependencies(abacor_x11_storm_test abacor)
gtest_discover_tests(abacor_x11_storm_test
  TEST_PREFIX depth24.
  PROPERTIES
    LABELS x11
    TIMEOUT 600
    RUN_SERIAL TRUE
    FIXTURES_REQUIRED xvfb_depth24
    RESOURCE_LOCK xvfb_depth24
    ENVIRONMENT ABACOR_X_DISPLAY_FILE=${ABACOR_XVFB_STATE_DIR}/depth24)
