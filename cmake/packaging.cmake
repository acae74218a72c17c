# Release packages, built by `./dev package` with CPack:
#   DEB  for a system install under /usr; the package manager updates that
#        copy, so `./dev package` builds it with QUARN_UPDATER off.
#   TGZ  for a per-user install: unpacked into ~/.local it gives
#        ~/.local/bin/quarn, its desktop entry and its icons; that copy
#        updates itself (QUARN_UPDATER on).
# Both hold what the install rules lay out (core/host/gtk/CMakeLists.txt).

set(CPACK_PACKAGE_NAME quarn)
set(CPACK_PACKAGE_VENDOR "Tolvane")
set(CPACK_PACKAGE_CONTACT "Quarn developers <quarn@tolvane.live>")
# The package's one-line synopsis, in Debian's form (no leading article).
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "File explorer for developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_FILE_NAME "quarn-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR "DEB;TGZ")

# Installed with DESTDIR, so install rules see the final prefix (the D-Bus
# service file names the program by its path).
set(CPACK_SET_DESTDIR ON)

# The archive unpacks straight into a prefix: `tar -xzf ... -C ~/.local`.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tolvane.live/quarn")
# CPack puts the synopsis on the Description line itself; the text below
# follows it, in lines of at most 80 characters, and never repeats it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quarn browses local folders in tabs, recognises project folders and shows\n\
each project's git state, searches a folder tree, previews text and images,\n\
and browses remote machines over SSH.")
# The libraries' packages, read from the program by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "git, openssh-client")

# The system install lives under /usr; the archive is relative to its prefix.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/packaging_per_generator.cmake)

include(CPack)
