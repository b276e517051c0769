# Included by record_install_dirs.cmake and uninstall.cmake: sets
# install_dirs_record to the file, in the folder RECORD_DIR, that lists the
# folders created by the installations into the current DESTDIR.  Each
# DESTDIR has its own list, so that a staged installation's folders are never
# taken for those of an installation without DESTDIR, or the other way round.
# The same stage written as /tmp/stage, /tmp//stage or /tmp/stage/ is one.
set(destdir "$ENV{DESTDIR}")
if(NOT destdir STREQUAL "")
  cmake_path(NORMAL_PATH destdir)
  string(REGEX REPLACE "(.)/+$" "\\1" destdir "${destdir}")
endif()
string(MD5 destdir_key "${destdir}")
set(install_dirs_record "${RECORD_DIR}/${destdir_key}.txt")
