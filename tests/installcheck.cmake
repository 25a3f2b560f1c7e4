# Checks of an installed tree, shared by the install and the package tests.
# A check that fails ends the script with a message, so the test fails.

# What every test script shares, the comparison of texts among it, and the
# shipped example's run: its scans and what it prints.
include(${CMAKE_CURRENT_LIST_DIR}/scriptcheck.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/examplerun.cmake)

# The files an installation holds, relative to its prefix.
set(INSTALLED_FILES
  bin/aimtrim
  share/doc/aimtrim/changelog.gz
  share/doc/aimtrim/copyright
  share/doc/aimtrim/examples/model.dat
  share/doc/aimtrim/examples/pointref.dat
  share/man/man1/aimtrim.1.gz)

# Finds the program that makes one check of a package, or notes that the
# check is left out; report_unchecked then ends the test as skipped, once
# every other check has passed. A macro, since find_program in a script sets
# the variable in the scope it runs in.
macro(find_checker var program debian_package)
  find_program(${var} ${program})
  if(NOT ${var})
    list(APPEND UNCHECKED "${program} (${debian_package})")
  endif()
endmacro()
function(report_unchecked)
  if(UNCHECKED)
    list(JOIN UNCHECKED ", " missing)
    say_skipped("the checks by ${missing}, not installed; every other check passed")
  endif()
endfunction()

# Sets out to the file name that README.md's recipe gives the package of
# generator (DEB or RPM), and arch_out to this machine's architecture as
# dpkg or rpm names it. The README names the packages for amd64 (x86_64
# to rpm); on another machine that one word of its name is the machine's.
# The name comes from the README's text rather than from
# cmake/packagefilename.cmake, which names the packages cpack makes, so
# that the two must agree.
function(readme_package_name out arch_out generator)
  file(READ ${SOURCE_DIR}/README.md readme)
  if(generator STREQUAL "DEB")
    set(name_re "build/default/(aimtrim_[^ \n]+)_amd64\\.deb")
    set(query dpkg --print-architecture)
  else()
    set(name_re "build/default/(aimtrim-[^ \n]+)\\.x86_64\\.rpm")
    set(query rpm --eval %{_arch})
  endif()
  if(NOT readme MATCHES "${name_re}")
    message(FATAL_ERROR "README.md's recipe names no ${generator} package: no match for ${name_re}")
  endif()
  set(stem "${CMAKE_MATCH_1}")
  run_or_fail(arch ${query})
  string(STRIP "${arch}" arch)
  if(generator STREQUAL "DEB")
    set(${out} "${stem}_${arch}.deb" PARENT_SCOPE)
  else()
    set(${out} "${stem}.${arch}.rpm" PARENT_SCOPE)
  endif()
  set(${arch_out} "${arch}" PARENT_SCOPE)
endfunction()

# Makes the package of a cpack generator from the build tree in WORK_DIR,
# emptied first, and sets package to its path; it must be the only file
# made there and be named filename.
function(make_package generator filename)
  file(REMOVE_RECURSE ${WORK_DIR})
  get_filename_component(bindir ${CMAKE_COMMAND} DIRECTORY)
  run_or_fail(ignored ${bindir}/cpack -G ${generator} -C ${CONFIG}
              --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR})
  file(GLOB made LIST_DIRECTORIES false RELATIVE ${WORK_DIR} ${WORK_DIR}/*)
  expect_equal("packages made by cpack -G ${generator}" "${made}" "${filename}")
  set(package ${WORK_DIR}/${filename} PARENT_SCOPE)
endfunction()

# Checks the installed tree under prefix against the source tree: exactly the
# expected files; the manual page and the changelog compressed as gzip -9n
# makes them and unchanged, the changelog's latest entry of this version;
# the copyright file as in packaging/; and the installed tool working on the
# installed examples.
function(check_installed_tree prefix source_dir version)
  file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${prefix} ${prefix}/*)
  list(SORT found)
  expect_equal("files installed under ${prefix}" "${found}" "${INSTALLED_FILES}")

  find_program(GZIP gzip REQUIRED)
  foreach(pair IN ITEMS "share/man/man1/aimtrim.1.gz=man/aimtrim.1"
                        "share/doc/aimtrim/changelog.gz=packaging/changelog")
    string(REPLACE "=" ";" pair ${pair})
    list(GET pair 0 installed)
    list(GET pair 1 source)
    # The gzip header: deflate, no name, no time stamp, best compression, Unix.
    file(READ ${prefix}/${installed} header LIMIT 10 HEX)
    expect_equal("gzip header of ${installed}" "${header}" "1f8b0800000000000203")
    run_or_fail(unpacked ${GZIP} -dc ${prefix}/${installed})
    file(READ ${source_dir}/${source} source_text)
    expect_equal("the installed ${installed}" "${unpacked}" "${source_text}")
  endforeach()
  if(NOT unpacked MATCHES "^aimtrim \\(${version}\\) ")
    message(FATAL_ERROR "the changelog's latest entry is not for version ${version}")
  endif()
  file(READ ${prefix}/share/doc/aimtrim/copyright copyright)
  file(READ ${source_dir}/packaging/copyright source_text)
  expect_equal("the installed copyright file" "${copyright}" "${source_text}")

  set(examples ${prefix}/share/doc/aimtrim/examples)
  execute_process(
    COMMAND ${prefix}/bin/aimtrim ${examples}/model.dat ${examples}/pointref.dat ${AIMTRIM_EXAMPLE_SCANS}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  expect_equal("exit status of the installed aimtrim" "${status}" "0")
  expect_equal("report of the installed aimtrim" "${err}" "${AIMTRIM_EXAMPLE_REPORT}")
  expect_equal("result line of the installed aimtrim" "${out}" "${AIMTRIM_EXAMPLE_RESULT}")
endfunction()

# On its own, this checks a tree installed by other means, such as an RPM
# installed under a scratch root:
#   cmake -DPREFIX= -DSOURCE_DIR= -DVERSION= -P installcheck.cmake
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  check_installed_tree(${PREFIX} ${SOURCE_DIR} ${VERSION})
endif()
