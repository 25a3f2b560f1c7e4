# The manual page must format without a single warning:
#   cmake -DPAGE=man/aimtrim.1 -P manpage_lint.cmake
# groff checks it with every warning on; mandoc adds its style checks, and
# where it is not installed the test says that it skipped them.
include(${CMAKE_CURRENT_LIST_DIR}/scriptcheck.cmake)
find_program(GROFF groff)
find_program(MANDOC mandoc)
if(NOT GROFF)
  skip_test("checking the manual page needs groff (groff-base)")
endif()

set(linters "${GROFF} -man -ww -z")
execute_process(COMMAND ${GROFF} -man -ww -z ${PAGE} OUTPUT_VARIABLE out ERROR_VARIABLE err
                RESULT_VARIABLE status)
set(findings "${out}${err}")
if(MANDOC)
  string(APPEND linters " and ${MANDOC} -T lint")
  execute_process(COMMAND ${MANDOC} -T lint ${PAGE} OUTPUT_VARIABLE out ERROR_VARIABLE err
                  RESULT_VARIABLE mandoc_status)
  string(APPEND findings "${out}${err}")
  if(NOT mandoc_status EQUAL 0)
    set(status ${mandoc_status})
  endif()
endif()
if(NOT status EQUAL 0 OR NOT findings STREQUAL "")
  message(FATAL_ERROR "${PAGE} is not clean under ${linters}:\n${findings}")
endif()
message("${PAGE} is clean under ${linters}")
if(NOT MANDOC)
  say_skipped("mandoc's style checks, mandoc not installed; groff found nothing")
endif()
