# The installation, run with cmake -P by the install test: the build under
# test installed into a DESTDIR, each file at its configured place, then
# uninstalled, leaving folders that were there before as they were; then the
# README's installation into ~/.local as an ordinary user from a copy of the
# sources, staged and installed for real, started on a private Xvfb with and
# without its help file, uninstalled (also from a relative DESTDIR) and
# configured anew.  Each step is described where it is done.
# Variables: SOURCE_DIR, BUILD_DIR, WORK_DIR, HELP_FILE, the install folders.

# A failure stops the user's server and removes the user's folder under
# /tmp before it ends the test, so that a failed run leaves nothing there.
function(fail)
  string(JOIN "" message ${ARGN})
  if(DEFINED xvfb_state)
    execute_process(COMMAND ${XVFB_SCRIPT} stop ${xvfb_state})
  endif()
  if(DEFINED user_dir)
    file(REMOVE_RECURSE ${user_dir})
  endif()
  message(FATAL_ERROR "${message}")
endfunction()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    string(JOIN " " command ${ARGN})
    fail("${command} failed (${rc}):\n${out}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(stage ${WORK_DIR}/stage)

# ---- The build under test, staged ----
set(other ${stage}${DATADIR}/applications/other.desktop)
file(WRITE ${other} "someone else's\n")
run(${CMAKE_COMMAND} -E env DESTDIR=${stage} ${CMAKE_COMMAND} --install ${BUILD_DIR})

set(icon_sizes 16 22 24 32 48 64 128 256)
set(icons ${DATADIR}/icons/hicolor/scalable/apps/abacor.svg)
foreach(size ${icon_sizes})
  list(APPEND icons ${DATADIR}/icons/hicolor/${size}x${size}/apps/abacor.png)
endforeach()
foreach(file ${BINDIR}/abacor ${HELP_FILE} ${MANDIR}/man1/abacor.1 ${DOCDIR}/LICENSE
             ${DOCDIR}/examples/abacorrc.sample ${DOCDIR}/examples/abacor.Xresources.sample
             ${DATADIR}/applications/abacor.desktop ${DATADIR}/metainfo/abacor.metainfo.xml
             ${icons})
  if(NOT EXISTS ${stage}${file})
    fail("not installed: ${file} (looked in ${stage}${file})")
  endif()
endforeach()

run(test -x ${stage}${BINDIR}/abacor)
run(${CMAKE_COMMAND} -E compare_files ${SOURCE_DIR}/abacor.help ${stage}${HELP_FILE})
run(${CMAKE_COMMAND} -E compare_files ${SOURCE_DIR}/abacorrc.sample
    ${stage}${DOCDIR}/examples/abacorrc.sample)
run(${CMAKE_COMMAND} -E compare_files ${SOURCE_DIR}/abacor.Xresources.sample
    ${stage}${DOCDIR}/examples/abacor.Xresources.sample)
run(${CMAKE_COMMAND} -E compare_files ${SOURCE_DIR}/LICENSE ${stage}${DOCDIR}/LICENSE)
run(desktop-file-validate ${stage}${DATADIR}/applications/abacor.desktop)
run(${CMAKE_COMMAND} -E compare_files ${SOURCE_DIR}/abacor.metainfo.xml
    ${stage}${DATADIR}/metainfo/abacor.metainfo.xml)

# The installed manual page names the help file and the sample where this
# build puts them.
file(READ ${stage}${MANDIR}/man1/abacor.1 page)
foreach(name ${HELP_FILE} ${DOCDIR}/examples/abacorrc.sample
             ${DOCDIR}/examples/abacor.Xresources.sample)
  string(FIND "${page}" "${name}" at)
  if(at LESS 0)
    fail("the installed manual page does not name ${name}")
  endif()
endforeach()

# Each icon a PNG of its size: the signature, then the IHDR chunk's width
# and height.  Their pixels are checked against the picture in the unit
# tests.
foreach(size ${icon_sizes})
  file(READ ${stage}${DATADIR}/icons/hicolor/${size}x${size}/apps/abacor.png head LIMIT 24 HEX)
  math(EXPR side "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(REGEX REPLACE "^0x" "" side "${side}")
  string(LENGTH "${side}" length)
  math(EXPR pad "8 - ${length}")
  string(REPEAT "0" ${pad} zeros)
  if(NOT head STREQUAL "89504e470d0a1a0a0000000d49484452${zeros}${side}${zeros}${side}")
    fail("the ${size} x ${size} icon is not a PNG of that size: ${head}")
  endif()
endforeach()

# ---- Uninstalled from the stage ----
run(${CMAKE_COMMAND} -E env DESTDIR=${stage} ${CMAKE_COMMAND} --build ${BUILD_DIR} --target uninstall)
file(GLOB_RECURSE left LIST_DIRECTORIES true RELATIVE ${stage} ${stage}/*)
set(kept)
set(dir ${DATADIR}/applications)
while(NOT dir STREQUAL "/")
  list(APPEND kept ${dir})
  get_filename_component(dir ${dir} DIRECTORY)
endwhile()
list(APPEND kept ${DATADIR}/applications/other.desktop)
list(TRANSFORM kept REPLACE "^/" "")
list(SORT kept)
list(SORT left)
if(NOT left STREQUAL kept)
  fail("uninstall should leave only what was there before (${kept}), but the stage holds: ${left}")
endif()

# ---- A user's installation into ~/.local ----
# As an ordinary user (as_user.sh: nobody, when the test runs as root), from
# a copy of the sources in a folder of its own under /tmp, so that no step
# may write outside it; configured with the prefix alone and only the
# program's target built, so every installed file must come with it.  It is
# staged, then installed where an empty man folder and someone else's file
# are there before, started on a private Xvfb (? must show the installed
# help text) and once with a display that cannot be opened (standard error
# shows whether the help was found; without the file it must say so, which
# shows the check can fail), uninstalled, and configured anew for a new
# prefix and help file.  AS_USER, XVFB_SCRIPT, FONT_PATH, FIRST_DISPLAY and
# CLIENT serve this part.
# as_user(...): the command run by the user, with HOME set and in it.
function(as_user)
  run(${CMAKE_COMMAND} -E env HOME=${home} ${ARGN})
endfunction()
set(user_cmake sh ${AS_USER} ${CMAKE_COMMAND})

execute_process(COMMAND mktemp -d /tmp/abacor-install-XXXXXX
                OUTPUT_VARIABLE user_dir OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT IS_DIRECTORY "${user_dir}")
  unset(user_dir)
  fail("cannot make a temporary folder for the user's installation")
endif()
set(source ${user_dir}/src)
set(build ${user_dir}/build)
set(home ${user_dir}/home)
set(prefix ${home}/.local)
set(help ${prefix}/share/abacor/abacor.help)
set(user_stage ${user_dir}/stage)
file(MAKE_DIRECTORY ${source})
execute_process(
  COMMAND tar -C ${SOURCE_DIR} --exclude=./build* --exclude=./.git --exclude=./Testing
              --exclude=./obj-* -cf - .
  COMMAND tar -C ${source} -xf -
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  fail("cannot copy the sources to ${source}")
endif()
# What the user had before: an empty man folder (as Debian keeps
# /usr/local/share/man) and a desktop entry of another program's.
file(MAKE_DIRECTORY ${prefix}/share/man)
file(WRITE ${prefix}/share/applications/other.desktop "someone else's\n")
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(uid STREQUAL "0")
  run(chown -R nobody: ${user_dir})
endif()

as_user(${user_cmake} -S ${source} -B ${build} -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_INSTALL_PREFIX=${prefix})
cmake_host_system_information(RESULT jobs QUERY NUMBER_OF_LOGICAL_CORES)
as_user(${user_cmake} --build ${build} -j ${jobs} --target abacor)

# Staged first, then for real, from the same build folder.
as_user(DESTDIR=${user_stage} ${user_cmake} --install ${build})
foreach(file ${prefix}/bin/abacor ${help})
  if(NOT EXISTS ${user_stage}${file})
    fail("not staged: ${user_stage}${file}")
  endif()
endforeach()
as_user(${user_cmake} --install ${build})
file(STRINGS ${build}/install_manifest.txt installed)
foreach(file IN LISTS installed)
  string(FIND "${file}" "${prefix}/" at)
  if(NOT at EQUAL 0)
    fail("the user's installation put ${file} outside its prefix ${prefix}")
  endif()
endforeach()
foreach(file ${prefix}/bin/abacor ${help} ${prefix}/share/man/man1/abacor.1
             ${prefix}/share/doc/abacor/LICENSE ${prefix}/share/doc/abacor/examples/abacorrc.sample)
  if(NOT EXISTS ${file})
    fail("the user's installation has no ${file}")
  endif()
endforeach()

# ? shows the installed help, the program run by the user.
set(xvfb_state ${user_dir}/xvfb)
run(${XVFB_SCRIPT} start ${xvfb_state} 24 ${FONT_PATH} ${FIRST_DISPLAY})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ABACOR_X_DISPLAY_FILE=${xvfb_state}
          ABACOR_INSTALLED_PROGRAM=${prefix}/bin/abacor ABACOR_INSTALLED_HELP=${help}
          ABACOR_INSTALLED_RUNNER=${AS_USER} ABACOR_INSTALLED_HOME=${home} ${CLIENT}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "\\[  PASSED  \\] 1 test")
  fail("the user's installed program does not show its help:\n${out}")
endif()
execute_process(COMMAND ${XVFB_SCRIPT} stop ${xvfb_state})
unset(xvfb_state)

# Display :4095 has no server, so the program ends after the help file and
# the start-up files, with status 1.
function(start_installed result_err)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DISPLAY=:4095 HOME=${home}
                          sh ${AS_USER} ${prefix}/bin/abacor
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 1 OR NOT err MATCHES "Couldn't open display")
    fail("the installed program should stop at the display (${rc}):\n${err}")
  endif()
  set(${result_err} "${err}" PARENT_SCOPE)
endfunction()

start_installed(err)
if(err MATCHES "Help file")
  fail("the installed program did not find its help file ${help}:\n${err}")
endif()
file(REMOVE ${help})
start_installed(err)
string(FIND "${err}" "Help file: ${help} not found" at)
if(at LESS 0)
  fail("without its help file the installed program should say so:\n${err}")
endif()

# Uninstalled: what was there before stays, even the empty man folder,
# which the staged installation had to create in its stage.
as_user(${user_cmake} --build ${build} --target uninstall)
file(GLOB_RECURSE left LIST_DIRECTORIES true RELATIVE ${home} ${home}/*)
list(SORT left)
set(kept .local .local/share .local/share/applications .local/share/applications/other.desktop
         .local/share/man)
if(NOT left STREQUAL kept)
  list(JOIN kept " " kept)
  list(JOIN left " " left)
  fail("uninstall should leave only what was there before (${kept}), but the home holds: ${left}")
endif()
as_user(DESTDIR=${user_stage} ${user_cmake} --build ${build} --target uninstall)
file(GLOB_RECURSE left LIST_DIRECTORIES true ${user_stage}/*)
if(left)
  fail("the staged uninstall left: ${left}")
endif()

# A relative DESTDIR, staged from the home: the uninstall target runs in the
# build folder, where the name means another folder, so it must say that it
# cannot and remove nothing; given as an absolute name it removes the lot.
as_user(DESTDIR=relative-stage ${user_cmake} --install ${build})
if(NOT EXISTS ${home}/relative-stage${prefix}/bin/abacor)
  fail("a relative DESTDIR did not stage into the home: ${home}/relative-stage")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${home} DESTDIR=relative-stage ${user_cmake}
                        --build ${build} --target uninstall
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc EQUAL 0 OR NOT out MATCHES "Cannot uninstall: DESTDIR=relative-stage is a relative name")
  fail("an uninstall with a relative DESTDIR should say that it cannot (${rc}):\n${out}")
endif()
if(NOT EXISTS ${home}/relative-stage${prefix}/bin/abacor)
  fail("the refused uninstall removed ${home}/relative-stage${prefix}/bin/abacor")
endif()
as_user(DESTDIR=${home}/relative-stage ${user_cmake} --build ${build} --target uninstall)
file(GLOB_RECURSE left LIST_DIRECTORIES true ${home}/relative-stage/*)
if(left)
  fail("the uninstall from the relative stage left: ${left}")
endif()
file(REMOVE_RECURSE ${home}/relative-stage)

# The default help file name follows a new prefix; a name set by hand stays
# through one.
function(expect_help_file expected)
  file(STRINGS ${build}/CMakeCache.txt line REGEX "^ABACOR_HELP_FILE:")
  if(NOT line STREQUAL "ABACOR_HELP_FILE:STRING=${expected}")
    fail("the help file name should be ${expected}, the cache has: ${line}")
  endif()
endfunction()
as_user(${user_cmake} -S ${source} -B ${build} -DCMAKE_INSTALL_PREFIX=${user_dir}/other)
expect_help_file(${user_dir}/other/share/abacor/abacor.help)
as_user(${user_cmake} -S ${source} -B ${build} -DABACOR_HELP_FILE=/xfree86/lib/abacor.help)
as_user(${user_cmake} -S ${source} -B ${build} -DCMAKE_INSTALL_PREFIX=${prefix})
expect_help_file(/xfree86/lib/abacor.help)

file(REMOVE_RECURSE ${user_dir})
file(REMOVE_RECURSE ${WORK_DIR})
