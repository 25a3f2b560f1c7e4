# The comparisons the CMake tests share, expect_equal and expect_match of
# comparetexts.cmake and expect_stop of scriptcheck.cmake, each fed a
# difference and fed none. Each case runs this script as a child with CASE
# set, which makes one comparison and then says it went on; a difference
# must end the child with the comparison's message, and no difference must
# let it go on. The results are judged here without the comparisons under
# test:
#   cmake -P comparisons_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/scriptcheck.cmake)

set(went_on "the script went on past the comparison")

# The child: one comparison, then the line that shows it returned. The
# cases stop-*, commands for expect_stop, each end as their name says.
if(DEFINED CASE)
  if(CASE STREQUAL "equal")
    expect_equal("two texts" "one\ntwo\n" "one\ntwo\n")
  elseif(CASE STREQUAL "equal-differs")
    expect_equal("two texts" "one\ntwX\n" "one\ntwo\n")
  elseif(CASE STREQUAL "equal-shorter")
    expect_equal("two texts" "one\n" "one\ntwo\n")
  elseif(CASE STREQUAL "match")
    expect_match("a text" "one two\n" "^one t.o\n$")
  elseif(CASE STREQUAL "match-differs")
    expect_match("a text" "one twX\n" "^one t.o\n$")
  elseif(CASE STREQUAL "stop")
    expect_stop("a command" "the message" ${CMAKE_COMMAND} -DCASE=stop-failed-saying -P ${CMAKE_CURRENT_LIST_FILE})
  elseif(CASE STREQUAL "stop-exited-0")
    expect_stop("a command" "the message" ${CMAKE_COMMAND} -DCASE=stop-passed-saying -P ${CMAKE_CURRENT_LIST_FILE})
  elseif(CASE STREQUAL "stop-said-other")
    expect_stop("a command" "the message" ${CMAKE_COMMAND} -DCASE=stop-failed-silent -P ${CMAKE_CURRENT_LIST_FILE})
  elseif(CASE STREQUAL "stop-failed-saying")
    message(FATAL_ERROR "the message, and more")
  elseif(CASE STREQUAL "stop-passed-saying")
    message("the message, and more")
    return()
  elseif(CASE STREQUAL "stop-failed-silent")
    message(FATAL_ERROR "another message")
  else()
    message(FATAL_ERROR "no case ${CASE}")
  endif()
  message("${went_on}")
  return()
endif()

# Each case, and what the child must write to standard error, its blanks
# and newlines each squeezed to one blank: the line that says it went on,
# or the comparison's message in part, as several pieces separated by "|".
set(cases
  "equal=${went_on}"
  "equal-differs=two texts: the actual text differs from the expected one first at line 2, column 3 (byte 6).|expected: 1 |one| 2 |two| ^ actual: 1 |one| 2 |twX| ^"
  "equal-shorter=two texts: the actual text differs from the expected one first at line 2, column 1 (byte 4).|expected: 1 |one| 2 |two| ^ actual: 1 |one| ^"
  "match=${went_on}"
  "match-differs=a text does not match the pattern ^one t.o $|1 |one twX|"
  "stop=${went_on}"
  "stop-exited-0=a command does not stop with \"the message\" (exit status 0):|the message, and more"
  "stop-said-other=a command does not stop with \"the message\" (exit status 1):|another message")
foreach(case IN LISTS cases)
  string(REGEX MATCH "^([^=]*)=(.*)$" ignored "${case}")
  set(name "${CMAKE_MATCH_1}")
  string(REPLACE "|" ";" pieces "${CMAKE_MATCH_2}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DCASE=${name} -P ${CMAKE_CURRENT_LIST_FILE}
                  RESULT_VARIABLE status ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \n]+" " " squeezed "${err}")
  if(pieces MATCHES "^${went_on}$")
    set(right_status 0)
  else()
    set(right_status 1)
  endif()
  foreach(piece IN LISTS pieces)
    string(FIND "${squeezed}" "${piece}" at)
    if(NOT status EQUAL right_status OR at EQUAL -1)
      message(FATAL_ERROR "the case ${name} ends with status ${status}, not ${right_status}, "
              "or without \"${piece}\" on standard error:\n${err}")
    endif()
  endforeach()
endforeach()
