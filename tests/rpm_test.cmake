# The RPM package built with cpack: its name, header and file list checked,
# then its contents unpacked and checked as an installed tree:
#   cmake -DBUILD_DIR= -DSOURCE_DIR= -DWORK_DIR= -DCONFIG= -DVERSION= -P rpm_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/installcheck.cmake)

find_program(RPM rpm)
find_program(RPMBUILD rpmbuild)
find_program(RPM2CPIO rpm2cpio)
find_program(CPIO cpio)
if(NOT RPM OR NOT RPMBUILD OR NOT RPM2CPIO OR NOT CPIO)
  message("SKIPPED: the RPM needs rpm, rpmbuild, rpm2cpio (rpm) and cpio")
  return()
endif()

run_or_fail(arch ${RPM} --eval %{_arch})
string(STRIP "${arch}" arch)
make_package(RPM aimtrim-${VERSION}-1.${arch}.rpm)

function(expect_tag tag pattern)
  run_or_fail(value ${RPM} -qp --queryformat "%{${tag}}" ${package})
  if(NOT value MATCHES "${pattern}")
    message(FATAL_ERROR "package tag ${tag} is \"${value}\", which does not match ${pattern}")
  endif()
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
if(NOT requires MATCHES "(^|\n)libc\\.so\\.6\\(")
  message(FATAL_ERROR "the package does not require the C library:\n${requires}")
endif()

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

file(MAKE_DIRECTORY ${WORK_DIR}/root)
execute_process(COMMAND ${RPM2CPIO} ${package}
                COMMAND ${CPIO} --extract --make-directories --quiet
                WORKING_DIRECTORY ${WORK_DIR}/root RESULTS_VARIABLE statuses)
expect_equal("exit statuses of rpm2cpio and cpio" "${statuses}" "0;0")
check_installed_tree(${WORK_DIR}/root/usr ${SOURCE_DIR} ${VERSION})
file(REMOVE_RECURSE ${WORK_DIR})
