# The packages: `cpack -G DEB` in the build directory makes
# aimtrim_VERSION_ARCH.deb and `cpack -G RPM` aimtrim-VERSION-1.ARCH.rpm, both
# from the install rules, with the version of project() and the library
# dependencies that dpkg-shlibdeps and rpmbuild find.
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

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${AIMTRIM_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_LICENSE BSD-2-Clause)
set(CPACK_RPM_PACKAGE_GROUP "Applications/Engineering")
set(CPACK_RPM_PACKAGE_SUMMARY "Suggested telescope pointing from the residuals of reference scans")
set(CPACK_RPM_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
# rpm takes the Packager tag from the first macro. The second leaves out the
# links under /usr/lib/.build-id, so that the RPM holds the Debian
# package's files.
set(CPACK_RPM_SPEC_MORE_DEFINE
    "%define packager ${AIMTRIM_PACKAGE_MAINTAINER}\n%define _build_id_links none")
# The package, which installs under /usr, owns its own directories only,
# not those of the system's own packages; CPack leaves out /usr/share/doc
# and those above it already.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION /usr/share/man /usr/share/man/man1)

include(CPack)
