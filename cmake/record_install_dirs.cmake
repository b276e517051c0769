# Run by cmake --install before anything is installed, with
# ABACOR_INSTALL_DIRS (the destination folders) and RECORD_DIR: notes every
# folder on the way to a destination that does not exist yet under the
# current DESTDIR in that DESTDIR's own list, so that uninstall with the same
# DESTDIR removes exactly the folders these installations created.  Names
# are kept without DESTDIR, as in install_manifest.txt; folders an earlier
# installation noted stay listed while they exist.
include("${CMAKE_CURRENT_LIST_DIR}/install_dirs_record.cmake")
set(created)
if(EXISTS "${install_dirs_record}")
  file(STRINGS "${install_dirs_record}" earlier)
  foreach(dir IN LISTS earlier)
    if(IS_DIRECTORY "${destdir}${dir}")
      list(APPEND created "${dir}")
    endif()
  endforeach()
endif()
foreach(dir IN LISTS ABACOR_INSTALL_DIRS)
  if(NOT IS_ABSOLUTE "${dir}")
    set(dir "${CMAKE_INSTALL_PREFIX}/${dir}")
  endif()
  cmake_path(NORMAL_PATH dir)
  cmake_path(GET dir PARENT_PATH parent)
  while(NOT parent STREQUAL dir AND NOT EXISTS "${destdir}${dir}")
    list(APPEND created "${dir}")
    set(dir "${parent}")
    cmake_path(GET dir PARENT_PATH parent)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES created)
list(JOIN created "\n" text)
file(WRITE "${install_dirs_record}" "${text}\n")
