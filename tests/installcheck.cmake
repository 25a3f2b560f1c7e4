# Checks of an installed tree, shared by the install and the package tests.
# A check that fails ends the script with a message, so the test fails.

# The run of the manual page's example on the installed example files.
set(EXAMPLE_ARGS 1042 1037 1039 1041 1044 1045)
set(EXAMPLE_REPORT [[
static pointing model:  (11.5, -4.3)
'all' method:  dynamic residual = (2.3, -0.6)
               suggested pointing = (13.8, -4.9)
'before&after' method:  dynamic residual = (2.3, -0.5)
                        suggested pointing = (13.8, -4.9)
pointing drift:  (0.5, 0.2)
]])
set(EXAMPLE_RESULT "1042  13.8 -4.9  13.8 -4.9   0.5  0.2\n")

# The files an installation holds, relative to its prefix.
set(INSTALLED_FILES
  bin/aimtrim
  share/doc/aimtrim/examples/model.dat
  share/doc/aimtrim/examples/pointref.dat
  share/man/man1/aimtrim.1.gz)

# Runs a command, failing unless it exits 0; its standard output goes to
# outvar.
function(run_or_fail outvar)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "`${ARGN}` failed (${status}):\n${out}${err}")
  endif()
  set(${outvar} "${out}" PARENT_SCOPE)
endfunction()

function(expect_equal what actual expected)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${what}:\n--- expected\n${expected}\n--- actual\n${actual}")
  endif()
endfunction()

# Checks the installed tree under prefix against the source tree: exactly the
# expected files, the manual page compressed as gzip -9n makes it and
# unchanged, and the installed tool working on the installed examples.
function(check_installed_tree prefix source_dir)
  file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${prefix} ${prefix}/*)
  list(SORT found)
  expect_equal("files installed under ${prefix}" "${found}" "${INSTALLED_FILES}")

  # The gzip header: deflate, no name, no time stamp, best compression, Unix.
  set(page ${prefix}/share/man/man1/aimtrim.1.gz)
  file(READ ${page} header LIMIT 10 HEX)
  expect_equal("gzip header of ${page}" "${header}" "1f8b0800000000000203")
  find_program(GZIP gzip REQUIRED)
  run_or_fail(unpacked ${GZIP} -dc ${page})
  file(READ ${source_dir}/man/aimtrim.1 source_page)
  expect_equal("the installed manual page" "${unpacked}" "${source_page}")

  set(examples ${prefix}/share/doc/aimtrim/examples)
  execute_process(
    COMMAND ${prefix}/bin/aimtrim ${examples}/model.dat ${examples}/pointref.dat ${EXAMPLE_ARGS}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  expect_equal("exit status of the installed aimtrim" "${status}" "0")
  expect_equal("report of the installed aimtrim" "${err}" "${EXAMPLE_REPORT}")
  expect_equal("result line of the installed aimtrim" "${out}" "${EXAMPLE_RESULT}")
endfunction()
