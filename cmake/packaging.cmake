# The packages: `cpack -G DEB` and `cpack -G RPM` in the build directory
# make them, named as cmake/packagefilename.cmake says, from the install
# rules, with the version of project() and the library dependencies that
# dpkg-shlibdeps and rpmbuild find.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME aimtrim)
set(CPACK_PACKAGE_VENDOR "aimtrim developers")
# Whoever builds a package to hand out names themselves here, as the README
# tells; the default is no one's address, which lintian rejects.
set(AIMTRIM_PACKAGE_MAINTAINER "aimtrim developers <aimtrim@localhost>" CACHE STRING
    "Maintainer of the packages, as \"Name <address>\"")
set(CPACK_PACKAGE_CONTACT ${AIMTRIM_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "suggested telescope pointing from the residuals of reference scans")
set(CPACK_PACKAGE_DESCRIPTION [[
aimtrim suggests a pointing for one scan of a telescope from how well the
pointing held on other scans. It reads a model file, which gives the static
pointing model of each scan, and a calibration reference file, which gives
the pointing measured on calibration scans, and takes the median residual
over the reference scans in two ways: over all of them, and over those
before and after the target, averaged. It writes a readable report on
standard error and one result line, for scripts, on standard output.]])
set(CPACK_STRIP_FILES ON)

# Packages that build to the same bytes from one source, wherever, whenever
# and under whatever umask it is built. Their time stamps are all
# SOURCE_DATE_EPOCH, the builder's where it is set, else the date of the
# changelog's latest entry, which a tarball without git has as well as a
# checkout; the changelog is a dependency of the configuration, so that a
# new entry changes the date. cmake/cpack_prebuild.cmake hands the date to
# cpack and gives the staged files that time and their directories one
# mode; cmake/cpack_postbuild.cmake gives the Debian package's members one
# mode. The tool's own bytes do not depend on the build's path, by
# -ffile-prefix-map (CMakeLists.txt).
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(CPACK_AIMTRIM_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
  if(NOT CPACK_AIMTRIM_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH must be a number of seconds, not \"$ENV{SOURCE_DATE_EPOCH}\"")
  endif()
else()
  include(${CMAKE_CURRENT_LIST_DIR}/changelogdate.cmake)
  file(READ ${CMAKE_SOURCE_DIR}/packaging/changelog changelog)
  aimtrim_changelog_epoch(CPACK_AIMTRIM_SOURCE_DATE_EPOCH "${changelog}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/cpack_prebuild.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/cpack_postbuild.cmake)

include(${CMAKE_CURRENT_LIST_DIR}/packagefilename.cmake)
aimtrim_package_file_name(CPACK_DEBIAN_FILE_NAME CPACK_DEBIAN_PACKAGE_ARCHITECTURE DEB
                          ${PROJECT_VERSION})
aimtrim_package_file_name(CPACK_RPM_FILE_NAME CPACK_RPM_PACKAGE_ARCHITECTURE RPM ${PROJECT_VERSION})

set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${AIMTRIM_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_RPM_PACKAGE_LICENSE BSD-2-Clause)
set(CPACK_RPM_PACKAGE_GROUP "Applications/Engineering")
set(CPACK_RPM_PACKAGE_SUMMARY "Suggested telescope pointing from the residuals of reference scans")
set(CPACK_RPM_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
# rpm takes the Packager tag from the first macro. The second leaves out the
# links under /usr/lib/.build-id, so that the RPM holds the Debian
# package's files. The others make the RPM the same on any machine at any
# time: a build host of no machine's name, and SOURCE_DATE_EPOCH as the
# build time and as the latest time of any file, since rpmbuild's own strip
# rewrites the tool after cmake/cpack_prebuild.cmake has stamped it.
set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${AIMTRIM_PACKAGE_MAINTAINER}
%define _build_id_links none
%define _buildhost reproducible
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1")
# The package, which installs under /usr, owns its own directories only,
# not those of the system's own packages; CPack leaves out /usr/share/doc
# and those above it already.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION /usr/share/man /usr/share/man/man1)

include(CPack)
