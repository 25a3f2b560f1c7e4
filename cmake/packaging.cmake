# The Debian package: `cpack -G DEB` in the build directory makes
# aimtrim_VERSION_ARCH.deb from the install rules, with the version of
# project() and the library dependencies that dpkg-shlibdeps finds.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME aimtrim)
set(CPACK_PACKAGE_VENDOR "aimtrim developers")
set(CPACK_PACKAGE_CONTACT "aimtrim developers <aimtrim@localhost>")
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
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
