# Included by record_install_dirs.cmake and uninstall.cmake: sets
# install_dirs_record to the file, in the folder RECORD_DIR, that lists the
# folders created by the installations into the current DESTDIR, and destdir
# to that DESTDIR made absolute.  Each DESTDIR has its own list, so that a
# staged installation's folders are never taken for those of an installation
# without DESTDIR, or the other way round; /tmp/stage, /tmp//stage and
# /tmp/stage/ are one.
set(destdir "$ENV{DESTDIR}")
if(NOT destdir STREQUAL "")
  # A relative name is taken from the current folder, as cmake --install
  # takes it (in a script CMAKE_CURRENT_SOURCE_DIR is that folder).
  cmake_path(ABSOLUTE_PATH destdir BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
  cmake_path(NORMAL_PATH destdir)
  string(REGEX REPLACE "(.)/+$" "\\1" destdir "${destdir}")
endif()
string(MD5 destdir_key "${destdir}")
set(install_dirs_record "${RECORD_DIR}/${destdir_key}.txt")
