# The uninstall target, run with cmake -P: removes every file that
# install_manifest.txt lists, then each folder that the installations into
# the same DESTDIR created (their list in RECORD_DIR, written by
# record_install_dirs.cmake) when it is empty, the deepest first.  DESTDIR is
# honoured as by cmake --install.
#
# Variables: MANIFEST, RECORD_DIR.
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} does not exist (run cmake --install first)")
endif()
file(STRINGS "${MANIFEST}" files)
foreach(file IN LISTS files)
  set(file "$ENV{DESTDIR}${file}")
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  else()
    message(STATUS "Not there: ${file}")
  endif()
endforeach()

include("${CMAKE_CURRENT_LIST_DIR}/install_dirs_record.cmake")
if(EXISTS "${install_dirs_record}")
  file(STRINGS "${install_dirs_record}" dirs)
  # A folder sorts after its parent, so in descending order it comes first.
  list(SORT dirs ORDER DESCENDING)
  foreach(dir IN LISTS dirs)
    set(dir "$ENV{DESTDIR}${dir}")
    file(GLOB left LIST_DIRECTORIES true "${dir}/*" "${dir}/.*")
    if(IS_DIRECTORY "${dir}" AND NOT left)
      message(STATUS "Removing ${dir}/")
      file(REMOVE_RECURSE "${dir}")
    endif()
  endforeach()
  file(REMOVE "${install_dirs_record}")
endif()
