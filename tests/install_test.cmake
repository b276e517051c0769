# The installation, run with cmake -P by the install test.
#
# First the build under test is installed into a DESTDIR, and every file is
# checked at the place its configuration gives it, the help file at exactly
# ABACOR_HELP_FILE below DESTDIR.
#
# The uninstall target then removes every installed file and the folders the
# installation created, and nothing else: a folder that was there before,
# with a file of someone else's, stays as it was.
#
# Then the check that an installed program finds its help.  The staged
# program cannot show it: it looks for its help at the final name, outside
# the stage.  So a second configuration of the same sources, whose help file
# name lies inside its own install prefix, is built and installed without
# DESTDIR, and the installed program is started with a display that cannot
# be opened: it locates its help before it opens the display, so standard
# error shows whether it was found.  With the help file removed the same
# run must report it missing, which shows the check can fail.  That build
# is configured as a user would, builds only the program and installs, so
# every installed file has to come with the program's target.
#
# Variables: SOURCE_DIR, BUILD_DIR, WORK_DIR, HELP_FILE, BINDIR, MANDIR,
# DOCDIR, DATADIR (the full install directories of the build under test).

function(fail)
  string(JOIN "" message ${ARGN})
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
set(icons)
foreach(size ${icon_sizes})
  list(APPEND icons ${DATADIR}/icons/hicolor/${size}x${size}/apps/abacor.png)
endforeach()
foreach(file ${BINDIR}/abacor ${HELP_FILE} ${MANDIR}/man1/abacor.1 ${DOCDIR}/abacorrc.sample
             ${DATADIR}/applications/abacor.desktop ${DATADIR}/metainfo/abacor.metainfo.xml
             ${icons})
  if(NOT EXISTS ${stage}${file})
    fail("not installed: ${file} (looked in ${stage}${file})")
  endif()
endforeach()

run(test -x ${stage}${BINDIR}/abacor)
run(${CMAKE_COMMAND} -E compare_files ${SOURCE_DIR}/abacor.help ${stage}${HELP_FILE})
run(${CMAKE_COMMAND} -E compare_files ${SOURCE_DIR}/abacorrc.sample ${stage}${DOCDIR}/abacorrc.sample)
run(desktop-file-validate ${stage}${DATADIR}/applications/abacor.desktop)
run(${CMAKE_COMMAND} -E compare_files ${SOURCE_DIR}/abacor.metainfo.xml
    ${stage}${DATADIR}/metainfo/abacor.metainfo.xml)

# The installed manual page names the help file and the sample where this
# build puts them.
file(READ ${stage}${MANDIR}/man1/abacor.1 page)
foreach(name ${HELP_FILE} ${DOCDIR}/abacorrc.sample)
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

# ---- An installed program finds its help ----
set(prefix ${WORK_DIR}/prefix)
set(help ${prefix}/share/abacor/abacor.help)
set(build ${WORK_DIR}/build)
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX=${prefix} -DABACOR_HELP_FILE=${help})
cmake_host_system_information(RESULT jobs QUERY NUMBER_OF_LOGICAL_CORES)
run(${CMAKE_COMMAND} --build ${build} -j ${jobs} --target abacor)
run(${CMAKE_COMMAND} --install ${build})
if(NOT EXISTS ${help})
  fail("the help file was not installed at ${help}")
endif()

# Display :4095 has no server, so the program ends after the help file and
# the start-up files, with status 1.
function(start_installed result_err)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DISPLAY=:4095 HOME=${WORK_DIR}
                          ${prefix}/bin/abacor
                  WORKING_DIRECTORY ${WORK_DIR}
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

# The prefix did not exist before, so uninstall takes it away whole.
run(${CMAKE_COMMAND} --build ${build} --target uninstall)
if(EXISTS ${prefix})
  file(GLOB_RECURSE left LIST_DIRECTORIES true ${prefix}/*)
  fail("uninstall left ${prefix} behind: ${left}")
endif()

file(REMOVE_RECURSE ${WORK_DIR})
