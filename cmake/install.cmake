# Install rules: the tool in bin/, its manual page in share/man/man1/, and in
# the documentation directory the copyright file, the changelog and the
# example files, all under the chosen prefix.
include(GNUInstallDirs)

# The manual page and the changelog are installed compressed with gzip -9n:
# -n leaves the name and the time stamp out of the header, so the same file
# always gives the same bytes.
find_program(AIMTRIM_GZIP gzip REQUIRED)
set(AIMTRIM_MANPAGE ${CMAKE_BINARY_DIR}/man/aimtrim.1)
set(AIMTRIM_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog)
foreach(file IN ITEMS man/aimtrim.1 packaging/changelog)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/${file}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/${file} ${CMAKE_BINARY_DIR}/${file}
    COMMAND ${AIMTRIM_GZIP} -9nf ${CMAKE_BINARY_DIR}/${file}
    DEPENDS ${CMAKE_SOURCE_DIR}/${file}
    COMMENT "Compressing ${file}"
    VERBATIM)
endforeach()
add_custom_target(compressed-docs ALL DEPENDS ${AIMTRIM_MANPAGE}.gz ${AIMTRIM_CHANGELOG}.gz)

install(TARGETS aimtrim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${AIMTRIM_MANPAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${AIMTRIM_CHANGELOG}.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/examples/model.dat ${CMAKE_SOURCE_DIR}/examples/pointref.dat
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
