# The RPM package built with cpack: its name, header and file list checked,
# rpmlint's verdict, then the package installed by rpm into a scratch root
# and checked as an installed tree:
#   cmake -DBUILD_DIR= -DSOURCE_DIR= -DWORK_DIR= -DCONFIG= -DVERSION= -P rpm_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/installcheck.cmake)

find_checker(RPMLINT rpmlint rpmlint)
if(NOT RPM_FOUND)
  skip_test("the RPM needs rpm and rpmbuild (rpm)")
endif()

readme_package_name(filename ignored RPM)
make_package(RPM ${filename})

function(expect_tag tag pattern)
  run_or_fail(value ${RPM} -qp --queryformat "%{${tag}}" ${package})
  expect_match("package tag ${tag}" "${value}" "${pattern}")
endfunction()
expect_tag(NAME "^aimtrim$")
expect_tag(VERSION "^${VERSION}$")
expect_tag(LICENSE "^BSD-2-Clause$")
expect_tag(PACKAGER "^[^<\n]+ <[^@>\n]+@[^>\n]+>$")
# A summary line, and a description of several lines, not CPack's default.
expect_tag(SUMMARY "^[^\n]+$")
expect_tag(DESCRIPTION "^aimtrim [^\n]+\n[^\n]+\n")
# The dependencies are the libraries rpmbuild finds the tool linked with.
run_or_fail(requires ${RPM} -qp --requires ${package})
expect_match("the package's requirements" "${requires}" "(^|\n)libc\\.so\\.6\\(")

# The package owns its files and its own directories, none of the system's.
set(owned /usr/share/doc/aimtrim /usr/share/doc/aimtrim/examples)
foreach(file IN LISTS INSTALLED_FILES)
  list(APPEND owned /usr/${file})
endforeach()
list(SORT owned)
run_or_fail(listed ${RPM} -qp --list ${package})
string(REGEX REPLACE "\n$" "" listed "${listed}")
string(REPLACE "\n" ";" listed "${listed}")
list(SORT listed)
expect_equal("what the package owns" "${listed}" "${owned}")

# rpmlint may say only what is known and left as it is, tag by tag:
#   no-signature       signing is the distributor's job
#   no-url-tag         the project has no home page to name
#   invalid-license    BSD-2-Clause, the SPDX name, is not in rpmlint's
#                      default list of licences
#   manpage-not-compressed
#                      the manual page is compressed with gzip, as in the
#                      Debian package, not with rpmlint's default bzip2
#   no-manual-page-for-binary
#                      rpmlint 2.4 notes each manual page's section where it
#                      means its name, so it finds no page for any program
if(RPMLINT)
  execute_process(COMMAND ${RPMLINT} ${package} OUTPUT_VARIABLE verdict ERROR_VARIABLE verdict)
  string(REGEX MATCHALL "aimtrim[.a-z0-9_]*: [EW]: [a-z-]+" findings "${verdict}")
  list(TRANSFORM findings REPLACE "^.*: " "")
  list(REMOVE_ITEM findings no-signature no-url-tag invalid-license manpage-not-compressed
       no-manual-page-for-binary)
  if(findings OR NOT verdict MATCHES "1 packages and 0 specfiles checked")
    message(FATAL_ERROR "rpmlint finds more than the known tags:\n${verdict}")
  endif()
endif()

# rpm's own installation, into a scratch root that has none of the
# libraries the package requires.
run_or_fail(ignored ${RPM} --root ${WORK_DIR}/root --initdb)
run_or_fail(ignored ${RPM} --root ${WORK_DIR}/root --install --nodeps ${package})
check_installed_tree(${WORK_DIR}/root/usr ${SOURCE_DIR} ${VERSION})
file(REMOVE_RECURSE ${WORK_DIR})
report_unchecked()
