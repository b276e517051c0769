# The uninstall target, run with cmake -P: removes every file that
# install_manifest.txt lists, then each folder that the installation created
# (install_dirs.txt, written by record_install_dirs.cmake) when it is empty,
# the deepest first.  DESTDIR is honoured as by cmake --install.
#
# Variables: MANIFEST, DIRS_FILE.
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

if(EXISTS "${DIRS_FILE}")
  file(STRINGS "${DIRS_FILE}" dirs)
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
  file(REMOVE "${DIRS_FILE}")
endif()
