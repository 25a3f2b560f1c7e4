# The Debian package built with cpack: its name and control fields checked,
# lintian's verdict, its contents unpacked and checked as an installed tree,
# and hardening-check's verdict on its binary:
#   cmake -DBUILD_DIR= -DSOURCE_DIR= -DWORK_DIR= -DCONFIG= -DVERSION= -DHARDENED= -P package_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/installcheck.cmake)

find_checker(LINTIAN lintian lintian)
find_checker(HARDENING_CHECK hardening-check devscripts)
if(NOT DPKG_DEV_FOUND)
  skip_test("the package needs dpkg, dpkg-deb and dpkg-shlibdeps (dpkg-dev)")
endif()

readme_package_name(filename arch DEB)
make_package(DEB ${filename})

function(expect_field field pattern)
  run_or_fail(value ${DPKG_DEB} --field ${package} ${field})
  expect_match("package field ${field}" "${value}" "${pattern}")
endfunction()
expect_field(Package "^aimtrim\n$")
expect_field(Version "^${VERSION}\n$")
expect_field(Architecture "^${arch}\n$")
expect_field(Maintainer "^[^<\n]+ <[^@>\n]+@[^>\n]+>\n$")
# The dependencies come from dpkg-shlibdeps, with its version bounds.
expect_field(Depends "(^|, )libc6 \\(>= [0-9.]+\\)")
# A synopsis line, then the long description on lines of its own.
expect_field(Description "^[^\n]+\n( [^\n]+\n)+$")

# The modes and owners of the package's members as dpkg-deb writes them:
# in the ar archive, whose member headers are read here byte for byte (see
# cmake/cpack_postbuild.cmake for their layout), the owner and group fields
# "0     " and the mode field "100644  ", whatever the umask; and in both its
# tarballs every entry owned by root, the directories and the programs
# rwxr-xr-x, and every other file rw-r--r--.
find_program(TAR tar REQUIRED)
file(READ ${package} magic LIMIT 8)
expect_equal("the start of the package" "${magic}" "!<arch>\n")
file(SIZE ${package} end)
set(members "")
set(offset 8)
while(offset LESS end)
  file(READ ${package} header OFFSET ${offset} LIMIT 60)
  string(SUBSTRING "${header}" 0 16 name)
  string(STRIP "${name}" name)
  list(APPEND members ${name})
  string(SUBSTRING "${header}" 28 20 fields)
  expect_equal("owner, group and mode of the member ${name}" "${fields}" "0     0     100644  ")
  string(SUBSTRING "${header}" 48 10 size)
  string(STRIP "${size}" size)
  math(EXPR offset "${offset} + 60 + ${size} + ${size} % 2")
endwhile()
expect_match("the members of the package" "${members}" "^debian-binary;control\\.tar\\.[a-z]+;data\\.tar\\.[a-z]+$")
foreach(tarball IN ITEMS --ctrl-tarfile --fsys-tarfile)
  execute_process(COMMAND ${DPKG_DEB} ${tarball} ${package} COMMAND ${TAR} -tv --numeric-owner
                  RESULTS_VARIABLE statuses OUTPUT_VARIABLE entries ERROR_VARIABLE err)
  expect_equal("exit statuses of dpkg-deb ${tarball} | tar -tv" "${statuses}" "0;0")
  string(REGEX MATCHALL "[^\n]+" entries "${entries}")
  foreach(entry IN LISTS entries)
    if(NOT entry MATCHES "^([^ ]+) ([^ ]+) +[0-9]+ [^ ]+ [^ ]+ (.+)$")
      message(FATAL_ERROR "tar lists an entry of ${tarball} as \"${entry}\"")
    endif()
    set(listed "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
    set(name "${CMAKE_MATCH_3}")
    if(name MATCHES "/$")
      set(mode drwxr-xr-x)
    elseif(name MATCHES "^\\./usr/bin/")
      set(mode -rwxr-xr-x)
    else()
      set(mode -rw-r--r--)
    endif()
    expect_equal("mode and owner of ${name} (${tarball})" "${listed}" "${mode} 0/0")
  endforeach()
endforeach()

# No error and no warning from lintian. The maintainer is whoever builds
# the package: the default names no one, at localhost, which lintian
# rightly rejects, and the form of the field is checked above. lintian
# leaves files of its own in its temporary directory (mldbm-elf-*), so it
# gets one in the work directory, removed when it is done.
if(LINTIAN)
  set(lintian_tmp ${WORK_DIR}/lintian-tmp)
  file(MAKE_DIRECTORY ${lintian_tmp})
  run_or_fail(ignored ${CMAKE_COMMAND} -E env TMPDIR=${lintian_tmp} ${LINTIAN} --fail-on
              error,warning --suppress-tags bogus-mail-host ${package})
  file(REMOVE_RECURSE ${lintian_tmp})
endif()

run_or_fail(ignored ${DPKG_DEB} --extract ${package} ${WORK_DIR}/root)
check_installed_tree(${WORK_DIR}/root/usr ${SOURCE_DIR} ${VERSION})

# Every line of hardening-check says yes, but stack clash protection: the
# check looks for the probes that -fstack-clash-protection puts into frames
# of a page or more, the tool has no such frame, and so it says "unknown".
# A build that is not hardened, a Debug build, is not checked.
if(HARDENING_CHECK AND HARDENED)
  run_or_fail(verdict ${HARDENING_CHECK} ${WORK_DIR}/root/usr/bin/aimtrim)
  string(REGEX REPLACE "^[^\n]*\n" "" lines "${verdict}")
  string(REGEX REPLACE "\n$" "" lines "${lines}")
  string(REPLACE "\n" ";" lines "${lines}")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^ [^:]+: yes" AND NOT line MATCHES "^ Stack clash protection: ")
      message(FATAL_ERROR "hardening-check does not say yes:\n${verdict}")
    endif()
  endforeach()
endif()
file(REMOVE_RECURSE ${WORK_DIR})
report_unchecked()
