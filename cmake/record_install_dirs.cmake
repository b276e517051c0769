# Run by cmake --install before anything is installed (included with
# ABACOR_INSTALL_DIRS, the installation's destination folders, and
# ABACOR_INSTALL_DIRS_FILE set): appends to ABACOR_INSTALL_DIRS_FILE every
# folder on the way to a destination that does not exist yet, so that
# uninstall removes exactly the folders an installation created.  Names are
# kept without DESTDIR, as in install_manifest.txt; folders kept from an
# earlier installation stay listed while they exist.
set(created)
if(EXISTS "${ABACOR_INSTALL_DIRS_FILE}")
  file(STRINGS "${ABACOR_INSTALL_DIRS_FILE}" earlier)
  foreach(dir IN LISTS earlier)
    if(IS_DIRECTORY "$ENV{DESTDIR}${dir}")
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
  while(NOT parent STREQUAL dir AND NOT EXISTS "$ENV{DESTDIR}${dir}")
    list(APPEND created "${dir}")
    set(dir "${parent}")
    cmake_path(GET dir PARENT_PATH parent)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES created)
list(JOIN created "\n" text)
file(WRITE "${ABACOR_INSTALL_DIRS_FILE}" "${text}\n")
