# The uninstall target, run with cmake -P: removes every file that
# install_manifest.txt lists, then each folder that the installations into
# the same DESTDIR created (their list in RECORD_DIR, written by
# record_install_dirs.cmake) when it is empty, the deepest first.  DESTDIR is
# honoured as by cmake --install; a relative one under which none of the
# files is found from the build folder, where this runs, is refused aloud.
# Variables: MANIFEST, RECORD_DIR.
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} does not exist (run cmake --install first)")
endif()
file(STRINGS "${MANIFEST}" files)
include("${CMAKE_CURRENT_LIST_DIR}/install_dirs_record.cmake")
# A relative DESTDIR is taken from the build folder, which need not be the
# folder the installation ran in: with none of the files there, this says so
# and removes nothing, rather than finding nothing without a word.
if(NOT "$ENV{DESTDIR}" STREQUAL "" AND NOT IS_ABSOLUTE "$ENV{DESTDIR}")
  set(found FALSE)
  foreach(file IN LISTS files)
    if(EXISTS "${destdir}${file}" OR IS_SYMLINK "${destdir}${file}")
      set(found TRUE)
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR
      "Cannot uninstall: DESTDIR=$ENV{DESTDIR} is a relative name, which here, in "
      "${CMAKE_CURRENT_SOURCE_DIR}, means ${destdir}, where none of the installed files is. "
      "Give the folder they were staged in as an absolute name, for example "
      "DESTDIR=\"$PWD/$ENV{DESTDIR}\".")
  endif()
endif()
foreach(file IN LISTS files)
  set(file "${destdir}${file}")
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  else()
    message(STATUS "Not there: ${file}")
  endif()
endforeach()

if(EXISTS "${install_dirs_record}")
  file(STRINGS "${install_dirs_record}" dirs)
  # A folder sorts after its parent, so in descending order it comes first.
  list(SORT dirs ORDER DESCENDING)
  foreach(dir IN LISTS dirs)
    set(dir "${destdir}${dir}")
    file(GLOB left LIST_DIRECTORIES true "${dir}/*" "${dir}/.*")
    if(IS_DIRECTORY "${dir}" AND NOT left)
      message(STATUS "Removing ${dir}/")
      file(REMOVE_RECURSE "${dir}")
    endif()
  endforeach()
  file(REMOVE "${install_dirs_record}")
endif()
