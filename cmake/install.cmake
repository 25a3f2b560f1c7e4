# Install rules: the tool in bin/, its manual page in share/man/man1/ and the
# example files in the documentation directory, all under the chosen prefix.
include(GNUInstallDirs)

# The page is installed compressed with gzip -9n: -n leaves the name and the
# time stamp out of the header, so the same page always gives the same bytes.
find_program(AIMTRIM_GZIP gzip REQUIRED)
set(AIMTRIM_MANPAGE ${CMAKE_BINARY_DIR}/man/aimtrim.1)
add_custom_command(
  OUTPUT ${AIMTRIM_MANPAGE}.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/man/aimtrim.1 ${AIMTRIM_MANPAGE}
  COMMAND ${AIMTRIM_GZIP} -9nf ${AIMTRIM_MANPAGE}
  DEPENDS ${CMAKE_SOURCE_DIR}/man/aimtrim.1
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_target(manpage ALL DEPENDS ${AIMTRIM_MANPAGE}.gz)

install(TARGETS aimtrim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${AIMTRIM_MANPAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/examples/model.dat ${CMAKE_SOURCE_DIR}/examples/pointref.dat
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
