# The copyright file against LICENSE, both kept by hand, so that the two
# cannot drift apart:  cmake -DSOURCE_DIR= -P copyright_test.cmake
# In Debian's machine-readable format the Copyright field holds LICENSE's
# first line without its "Copyright ", and the last paragraph the rest of
# LICENSE, each line behind one blank and each empty line written " .": a
# blank line would end the paragraph there.
file(READ ${SOURCE_DIR}/LICENSE licence)
file(READ ${SOURCE_DIR}/packaging/copyright copyright)

include(${CMAKE_CURRENT_LIST_DIR}/comparetexts.cmake)

if(NOT licence MATCHES "^Copyright ([^\n]+)\n\n(.*)$")
  message(FATAL_ERROR "LICENSE does not begin with a copyright line and an empty line")
endif()
set(holder "${CMAKE_MATCH_1}")
set(terms "${CMAKE_MATCH_2}")

set(format "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")
if(NOT copyright MATCHES "^${format}")
  message(FATAL_ERROR "packaging/copyright does not begin with the line ${format}")
endif()
if(NOT copyright MATCHES "\nCopyright: ([^\n]*)\n")
  message(FATAL_ERROR "packaging/copyright has no Copyright field")
endif()
expect_equal("the copyright holder, LICENSE's expected, packaging/copyright's actual"
             "${CMAKE_MATCH_1}" "${holder}")

# Every line of the paragraph starts with a blank and holds something else.
if(NOT copyright MATCHES "\n\nLicense: BSD-2-clause((\n [ ]*[^ \n][^\n]*)+)\n$")
  message(FATAL_ERROR "packaging/copyright does not end with a licence paragraph whose every "
                      "line is indented by one blank and none blank:\n${copyright}")
endif()
string(REPLACE "\n .\n" "\n\n" text "${CMAKE_MATCH_1}\n")
string(REPLACE "\n " "\n" text "${text}")
string(SUBSTRING "${text}" 1 -1 text)
expect_equal("the licence text, LICENSE's expected, packaging/copyright's actual" "${text}"
             "${terms}")
