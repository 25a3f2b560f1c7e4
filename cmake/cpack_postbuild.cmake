# Run by cpack (CPACK_POST_BUILD_SCRIPTS) once it has made the package and
# before it copies it to the build directory. A Debian package is an ar
# archive, whose three members cpack writes as files with the umask's mode
# and then archives with that mode. Each member's header is given the mode
# rw-r--r-- here, as dpkg-deb writes it, so that the package's bytes do not
# depend on the umask.
#
# An ar archive is "!<arch>\n", then each member: a 60-byte header, its
# data, and a newline after data of odd length. The header holds the name
# (16 bytes), the time (12), the owner and group (6 each), the mode in octal
# (8) and the size in decimal (10), each padded with blanks, and "`\n".
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE ${package} end)
  set(mode_file ${package}.mode)
  file(WRITE ${mode_file} "100644  ")
  set(offset 8)
  while(offset LESS end)
    file(READ ${package} header OFFSET ${offset} LIMIT 60)
    if(NOT header MATCHES "^[^\n]+`\n$")
      message(FATAL_ERROR "${package}: no ar member header at byte ${offset}")
    endif()
    string(SUBSTRING "${header}" 48 10 size)
    string(STRIP "${size}" size)
    math(EXPR mode_offset "${offset} + 40")
    execute_process(COMMAND dd of=${package} bs=1 seek=${mode_offset} conv=notrunc status=none
                    INPUT_FILE ${mode_file} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${package}: could not set the mode of the member at byte ${offset}")
    endif()
    math(EXPR offset "${offset} + 60 + ${size} + ${size} % 2")
  endwhile()
  file(REMOVE ${mode_file})
endforeach()
