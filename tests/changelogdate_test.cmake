# The date of a changelog's latest entry as cmake/changelogdate.cmake reads
# it, held against date(1) and dpkg-parsechangelog, which reads it for
# Debian's tools:
# - each instant of a table, written by date(1) in each of several time
#   zones as a changelog's trailer line writes it, must read back as the
#   seconds date(1) gives for it. The instants pin the leap-year rule, its
#   century exception and the month lengths from both sides; the zones,
#   offsets east and west of UTC with and without minutes;
# - those dates and a table of dates written by hand, with days and hours of
#   one digit, several blanks, offsets of both signs, leap days and the last
#   day of every month, must read as dpkg-parsechangelog reads them;
# - dates that are none, or not on the calendar, must end the run with
#   their message, which a configuration shows as it stops; those that
#   dpkg-parsechangelog refuses as badly formatted (minutes or seconds of
#   one digit or three, an offset without its sign) must be refused by it
#   too.
# Every entry's bullet holds " -- ", as a sentence may, which is no trailer.
#   cmake -DSOURCE_DIR= -DWORK_DIR= -P changelogdate_test.cmake
include(${SOURCE_DIR}/cmake/changelogdate.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/scriptcheck.cmake)

# The changes of every entry: a bullet, and a line of it, that hold " -- "
# where a trailer line would begin, but not at the start of a line.
set(changes "  * Faster reading -- twice as fast.\n    -- and an aside on a line of its own.\n")
# A changelog whose latest entry has the trailer line given, then an older
# entry, which must not count.
function(make_changelog out trailer)
  string(CONCAT changelog "aimtrim (1.0.1) unstable; urgency=medium\n\n${changes}\n"
         "${trailer}\n\naimtrim (1.0.0) unstable; urgency=medium\n\n${changes}\n"
         " -- Someone Else <else@example.org>  Mon, 01 Jan 2001 00:00:00 +0000\n")
  set(${out} "${changelog}" PARENT_SCOPE)
endfunction()
set(signed " -- A Maintainer <someone@example.org>  ")

# Run as a child by the cases that must stop: reads the changelog's date.
if(DEFINED CHANGELOG)
  file(READ ${CHANGELOG} changelog)
  aimtrim_changelog_epoch(read "${changelog}")
  message("read ${read}")
  return()
endif()

find_program(DATE date REQUIRED)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# Each date of the table in dates, and the seconds it must read as in
# expected, or "dpkg" where dpkg-parsechangelog says.
set(instants
  "1970-01-01 00:00:00" "1999-12-31 23:59:59" "2000-02-29 12:00:00" "2000-03-01 00:00:00"
  "2023-02-28 23:59:59" "2023-03-01 00:00:00" "2024-02-29 23:59:59" "2024-12-31 23:59:59"
  "2038-01-19 03:14:08" "2100-02-28 23:59:59" "2100-03-01 00:00:00")
list(TRANSFORM instants APPEND " UTC" OUTPUT_VARIABLE utc)
list(JOIN utc "\n" utc)
file(WRITE ${WORK_DIR}/instants "${utc}\n")
run_or_fail(seconds ${CMAKE_COMMAND} -E env TZ=UTC0 LC_ALL=C ${DATE} -f ${WORK_DIR}/instants +%s)
string(REGEX REPLACE "\n$" "" seconds "${seconds}")
string(REPLACE "\n" ";" seconds "${seconds}")
# POSIX zones, which need no time zone database: the offset is the time to
# add to the local time to get UTC.
foreach(zone IN ITEMS UTC0 EAST-05:30 WEST+03:30 FAREAST-14 FARWEST+12)
  run_or_fail(written ${CMAKE_COMMAND} -E env TZ=${zone} LC_ALL=C ${DATE} -R -f ${WORK_DIR}/instants)
  string(REGEX REPLACE "\n$" "" written "${written}")
  string(REPLACE "\n" ";" written "${written}")
  list(APPEND dates ${written})
  list(APPEND expected ${seconds})
endforeach()

set(by_hand
  "Tue, 8 Dec 2026 00:00:00 +0000"    # A day of one digit, as Debian allows,
  "Tue,  8 Dec 2026 00:00:00 +0000"   # after two blanks, as date +%e writes it,
  "Mon, 1 Mar 2027 9:05:07 +0000"     # with an hour of one digit.
  "Thu, 1 Jan 2026 00:30:00 +0100"    # East of UTC into the year before,
  "Thu, 31 Dec 2026 23:30:00 -0100"   # west of it into the year after,
  "Sat, 18 Jul 2026 09:15:00 +0545"   # and with minutes, both ways.
  "Sat, 18 Jul 2026 09:15:00 -0930"
  "Thu, 29 Feb 2024 12:00:00 -1200"   # Leap days,
  "Tue, 29 Feb 2000 12:00:00 +1400"   # in a century divisible by 400.
  "Fri, 18 Dec 2026 23:59:59 +0000 ") # The last second of a day, a blank after.
# The middle and the last day of every month of 2026, no leap year.
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(lengths 31 28 31 30 31 30 31 31 30 31 30 31)
foreach(month length IN ZIP_LISTS months lengths)
  list(APPEND by_hand "Mon, 15 ${month} 2026 12:00:00 +0000" "Mon, ${length} ${month} 2026 00:00:00 +0000")
  math(EXPR past "${length} + 1")
  list(APPEND past_the_end "Mon, ${past} ${month} 2026 00:00:00 +0000")
endforeach()
list(APPEND dates ${by_hand})
foreach(date IN LISTS by_hand)
  list(APPEND expected dpkg)
endforeach()

# What dpkg-parsechangelog reads: a changelog of one entry per date, the
# latest first, read at once.
set(all "")
foreach(date IN LISTS dates)
  string(APPEND all "aimtrim (1.0.0) unstable; urgency=medium\n\n${changes}\n${signed}${date}\n\n")
endforeach()
file(WRITE ${WORK_DIR}/all "${all}")
if(DPKG_PARSECHANGELOG)
  run_or_fail(parsed ${DPKG_PARSECHANGELOG} -l ${WORK_DIR}/all --all --format rfc822)
  string(REGEX MATCHALL "\nTimestamp: [0-9]+" dpkg_read "\n${parsed}")
  list(TRANSFORM dpkg_read REPLACE "^\nTimestamp: " "")
  list(LENGTH dates count)
  list(LENGTH dpkg_read dpkg_count)
  expect_equal("dates that dpkg-parsechangelog reads" "${dpkg_count}" "${count}")
endif()

foreach(date want IN ZIP_LISTS dates expected)
  if(DPKG_PARSECHANGELOG)
    list(POP_FRONT dpkg_read by_dpkg)
    if(want STREQUAL "dpkg")
      set(want ${by_dpkg})
    else()
      expect_equal("dpkg-parsechangelog's date of \"${date}\"" "${by_dpkg}" "${want}")
    endif()
  elseif(want STREQUAL "dpkg")
    continue()
  endif()
  make_changelog(changelog "${signed}${date}")
  aimtrim_changelog_epoch(read "${changelog}")
  expect_equal("the date of \"${date}\"" "${read}" "${want}")
endforeach()

# The changelogs that must stop the run, each with the start of its message.
set(stops
  "${signed}Fri, 18 Dex 2026 00:00:00 +0000=the changelog's latest entry has no month \"Dex\""
  "${signed}Fri, 18 December 2026 00:00:00 +0000=the changelog's latest entry has no month \"December\""
  "${signed}Fri, 0 Dec 2026 00:00:00 +0000=the changelog's latest entry has a date that is not on the calendar"
  "${signed}Fri, 18 Dec 2026 24:00:00 +0000=the changelog's latest entry has a date that is not on the calendar"
  "${signed}Fri, 18 Dec 2026 23:60:00 +0000=the changelog's latest entry has a date that is not on the calendar"
  "${signed}Fri, 18 Dec 2026 23:59:60 +0000=the changelog's latest entry has a date that is not on the calendar"
  "${signed}Thu, 29 Feb 2100 00:00:00 +0000=the changelog's latest entry has a date that is not on the calendar"
  # No week day, one blank before the date: the older entry's date must not
  # stand in for the latest's.
  "${signed}18 Dec 2026 00:00:00 +0000=the changelog's latest entry has no date such as"
  " -- A Maintainer <someone@example.org> Fri, 18 Dec 2026 00:00:00 +0000=the changelog's latest entry has no date such as"
  "  * No trailer line.=no dated entry in the changelog")
foreach(date IN LISTS past_the_end)
  list(APPEND stops "${signed}${date}=the changelog's latest entry has a date that is not on the calendar")
endforeach()
# The dates that dpkg-parsechangelog refuses as a badly formatted trailer
# line, reading no time at all: an hour, minutes or seconds of too many
# digits, minutes or seconds of one, a year of two digits, an offset of
# five digits or without its sign.
set(badly_formatted
  "Mon, 1 Mar 2027 009:05:07 +0000" "Mon, 1 Mar 2027 09:5:07 +0000"
  "Mon, 1 Mar 2027 09:05:7 +0000" "Mon, 1 Mar 2027 09:005:07 +0000"
  "Mon, 1 Mar 2027 09:05:007 +0000" "Fri, 18 Dec 26 00:00:00 +0000"
  "Fri, 18 Dec 2026 00:00:00 +00000" "Fri, 18 Dec 2026 00:00:00 0000")
foreach(date IN LISTS badly_formatted)
  list(APPEND stops "${signed}${date}=the changelog's latest entry has no date such as")
  if(DPKG_PARSECHANGELOG)
    file(WRITE ${WORK_DIR}/refused "aimtrim (1.0.1) unstable; urgency=medium\n\n${changes}\n${signed}${date}\n")
    execute_process(COMMAND ${DPKG_PARSECHANGELOG} -l ${WORK_DIR}/refused -STimestamp
                    OUTPUT_VARIABLE by_dpkg ERROR_VARIABLE warned)
    string(STRIP "${by_dpkg}" by_dpkg)
    expect_equal("dpkg-parsechangelog's date of \"${date}\"" "${by_dpkg}" "")
    expect_match("what dpkg-parsechangelog says of \"${date}\"" "${warned}"
                 "^dpkg-parsechangelog: warning: [^\n]*: badly formatted trailer line\n")
  endif()
endforeach()
foreach(stop IN LISTS stops)
  string(REGEX MATCH "^([^=]*)=(.*)$" ignored "${stop}")
  set(trailer "${CMAKE_MATCH_1}")
  set(message "${CMAKE_MATCH_2}")
  if(trailer MATCHES "^ -- ")
    make_changelog(changelog "${trailer}")
  else()
    set(changelog "aimtrim (1.0.1) unstable; urgency=medium\n\n${trailer}\n")
  endif()
  file(WRITE ${WORK_DIR}/changelog "${changelog}")
  expect_stop("the date \"${trailer}\"" "${message}"
              ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DCHANGELOG=${WORK_DIR}/changelog
              -P ${CMAKE_CURRENT_LIST_FILE})
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})

if(NOT DPKG_PARSECHANGELOG)
  say_skipped("the dates against dpkg-parsechangelog (dpkg-dev), not installed; every other check passed")
endif()
