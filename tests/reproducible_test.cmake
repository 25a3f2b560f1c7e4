# The README's package recipe, word for word, run in two copies of the source
# that differ in everything a build must not depend on: their paths, the
# times of their files (one copy's before the changelog's date, the other's
# after it), the time of the build, the umask, the time zone and the locale.
# The tool, the Debian package and the RPM must come out byte for byte the
# same, and every time stamp in the packages must be the changelog's date,
# or the builder's SOURCE_DATE_EPOCH where it is set. A new changelog entry,
# then a rebuild, must date the packages with it; a SOURCE_DATE_EPOCH that
# is no number must stop the configuration:
#   cmake -DBUILD_DIR= -DSOURCE_DIR= -DWORK_DIR= -DVERSION= -P reproducible_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/installcheck.cmake)

if(NOT DPKG_DEV_FOUND OR NOT RPM_FOUND)
  skip_test("building both packages needs dpkg-dev and rpm")
endif()
find_program(SH sh REQUIRED)
find_program(TOUCH touch REQUIRED)
find_program(DATE date REQUIRED)
find_program(GZIP gzip REQUIRED)
get_filename_component(bindir ${CMAKE_COMMAND} DIRECTORY)
set(CPACK ${bindir}/cpack)

# The date the packages' time stamps take, as dpkg reads it from the
# changelog, which the build itself does not ask.
run_or_fail(epoch ${DPKG_PARSECHANGELOG} -l ${SOURCE_DIR}/packaging/changelog -STimestamp)
string(STRIP "${epoch}" epoch)
readme_package_name(deb ignored DEB)
readme_package_name(rpm ignored RPM)
set(deb build/default/${deb})
set(rpm build/default/${rpm})

# Each build: its copy of the source, the umask, then the environment in
# which every command of the recipe runs; the builder's own
# SOURCE_DATE_EPOCH, if any, is taken away.
set(one_dir ${WORK_DIR}/one/aimtrim)
set(one_umask 022)
set(one_env TZ=UTC LC_ALL=C)
set(two_dir ${WORK_DIR}/second/a/longer/path/aimtrim-${VERSION})
set(two_umask 077)
set(two_env TZ=XYZ-13:45 LC_ALL=C.UTF-8)

# Runs the command in the remaining arguments in dir, with the umask and
# the environment of build (one or two); the command may itself begin with
# a `cmake -E env` of its own.
function(run_in build dir)
  run_or_fail(ignored ${SH} -c "umask ${${build}_umask} && cd \"$0\" && exec \"$@\"" ${dir}
              ${CMAKE_COMMAND} -E env --unset=SOURCE_DATE_EPOCH ${${build}_env} ${ARGN})
endfunction()

# The copies: the source tree without git's files, its build directories
# and that of the build under test, which holds WORK_DIR; every file dated
# now in one copy and a year before the changelog's date in the other, as
# an old tarball might have it.
file(REMOVE_RECURSE ${WORK_DIR})
file(GLOB top LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
file(RELATIVE_PATH build_dir ${SOURCE_DIR} ${BUILD_DIR})
string(REGEX REPLACE "/.*" "" build_dir "${build_dir}")
list(REMOVE_ITEM top build .git ${build_dir})
list(TRANSFORM top PREPEND ${SOURCE_DIR}/)
math(EXPR old "${epoch} - 365 * 86400")
foreach(build one two)
  file(MAKE_DIRECTORY ${${build}_dir})
  file(COPY ${top} DESTINATION ${${build}_dir})
  file(GLOB_RECURSE copied LIST_DIRECTORIES true ${${build}_dir}/*)
  if(build STREQUAL "one")
    run_or_fail(ignored ${TOUCH} ${copied})
  else()
    run_or_fail(ignored ${TOUCH} -d @${old} ${copied})
  endif()
endforeach()

# The README's recipe, the second build seconds after the first.
foreach(build one two)
  set(dir ${${build}_dir})
  run_in(${build} ${dir} ${CMAKE_COMMAND} --preset default
         "-DAIMTRIM_PACKAGE_MAINTAINER=Reproducible Test <test@example.org>")
  run_in(${build} ${dir} ${CMAKE_COMMAND} --build --preset default)
  run_in(${build} ${dir}/build/default ${CPACK} -G DEB)
  run_in(${build} ${dir}/build/default ${CPACK} -G RPM)
endforeach()

foreach(made IN ITEMS build/default/aimtrim ${deb} ${rpm})
  file(SHA256 ${one_dir}/${made} one_sum)
  file(SHA256 ${two_dir}/${made} two_sum)
  if(NOT one_sum STREQUAL two_sum)
    message(FATAL_ERROR "the two builds give different ${made}:\n"
            "  ${one_sum}  ${one_dir}/${made}\n  ${two_sum}  ${two_dir}/${made}")
  endif()
endforeach()

# Checks that every time stamp in the packages package_dir/deb and
# package_dir/rpm is seconds, and that the RPM names no build host of
# this machine's.
cmake_host_system_information(RESULT host QUERY HOSTNAME FQDN)
function(expect_times package_dir seconds)
  set(unpacked ${WORK_DIR}/unpacked)
  file(REMOVE_RECURSE ${unpacked})
  run_or_fail(ignored ${DPKG_DEB} --raw-extract ${package_dir}/${deb} ${unpacked})
  file(GLOB_RECURSE entries LIST_DIRECTORIES true ${unpacked}/*)
  list(REMOVE_ITEM entries ${unpacked}/DEBIAN)
  foreach(entry IN LISTS entries)
    file(TIMESTAMP ${entry} time "%s" UTC)
    expect_equal("time of ${entry} in the Debian package" "${time}" "${seconds}")
  endforeach()

  run_or_fail(times ${RPM} -qp --queryformat "%{BUILDTIME}\n[%{FILEMTIMES}\n]" ${package_dir}/${rpm})
  string(REGEX REPLACE "\n$" "" times "${times}")
  string(REPLACE "\n" ";" times "${times}")
  list(REMOVE_DUPLICATES times)
  expect_equal("build time and file times of the RPM" "${times}" "${seconds}")
  run_or_fail(build_host ${RPM} -qp --queryformat "%{BUILDHOST}" ${package_dir}/${rpm})
  list(FIND host "${build_host}" found)
  if(NOT found EQUAL -1 OR build_host STREQUAL "")
    message(FATAL_ERROR "the RPM names this machine as its build host: \"${build_host}\"")
  endif()
endfunction()
expect_times(${one_dir} ${epoch})

# A new entry at the head of the changelog, then the rebuild and cpack of
# the recipe: the rebuild configures again, the changelog being a
# dependency of the configuration, and the packages take the new entry's
# date and ship the new changelog. The entry is dated before the last, as
# a time that has passed, for the reason given below.
math(EXPR entry_epoch "${epoch} - 3 * 86400 + 7 * 3600")
run_or_fail(entry_date ${CMAKE_COMMAND} -E env TZ=UTC0 LC_ALL=C ${DATE} -R -d @${entry_epoch})
string(STRIP "${entry_date}" entry_date)
set(changelog ${two_dir}/packaging/changelog)
file(READ ${changelog} entries)
string(PREPEND entries "aimtrim (${VERSION}) unstable; urgency=medium\n\n  * A new entry.\n\n"
       " -- Reproducible Test <test@example.org>  ${entry_date}\n\n")
file(WRITE ${changelog} "${entries}")
run_in(two ${two_dir} ${CMAKE_COMMAND} --build --preset default)
run_in(two ${two_dir}/build/default ${CPACK} -G DEB)
run_in(two ${two_dir}/build/default ${CPACK} -G RPM)
expect_times(${two_dir} ${entry_epoch})
run_or_fail(shipped ${GZIP} -dc ${WORK_DIR}/unpacked/usr/share/doc/aimtrim/changelog.gz)
expect_equal("the changelog in the package" "${shipped}" "${entries}")

# The builder's SOURCE_DATE_EPOCH, where it is set, when the build is
# configured or when cpack runs; the latter decides where both are. Both
# are before the changelog's date, as a time that has passed: rpmbuild's
# strip writes the tool after it is stamped, and only a later time than
# SOURCE_DATE_EPOCH is lowered to it.
math(EXPR configured "${epoch} - 86400 - 3600 - 60 - 1")
math(EXPR packaged "${epoch} - 2 * 86400")
set(dir ${one_dir})
run_in(one ${dir} ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${configured}
       ${CMAKE_COMMAND} --preset default)
run_in(one ${dir}/build/default ${CPACK} -G DEB)
run_in(one ${dir}/build/default ${CPACK} -G RPM)
expect_times(${dir} ${configured})
run_in(one ${dir}/build/default ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${packaged}
       ${CPACK} -G DEB)
run_in(one ${dir}/build/default ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${packaged}
       ${CPACK} -G RPM)
expect_times(${dir} ${packaged})

# A SOURCE_DATE_EPOCH that is not a number of seconds, whether it starts or
# ends with digits, stops the configuration with its message.
foreach(bad IN ITEMS 17abc abc17)
  expect_stop("the configuration with SOURCE_DATE_EPOCH=${bad}"
              "SOURCE_DATE_EPOCH must be a number of seconds, not \"${bad}\""
              ${CMAKE_COMMAND} -E chdir ${one_dir}
              ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${bad} ${CMAKE_COMMAND} --preset default)
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
