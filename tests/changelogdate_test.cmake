# The date of a changelog's latest entry as cmake/changelogdate.cmake reads
# it, held against date(1): each instant of a table, written by date(1) in
# each of several time zones as a changelog's trailer line writes it, must
# read back as the seconds date(1) gives for it. The instants pin the
# leap-year rule, its century exception and the month lengths from both
# sides; the zones, offsets east and west of UTC with and without minutes.
#   cmake -DSOURCE_DIR= -P changelogdate_test.cmake
include(${SOURCE_DIR}/cmake/changelogdate.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/installcheck.cmake)
find_program(DATE date REQUIRED)

set(instants
  "1970-01-01 00:00:00" "1999-12-31 23:59:59" "2000-02-29 12:00:00" "2000-03-01 00:00:00"
  "2023-02-28 23:59:59" "2023-03-01 00:00:00" "2024-02-29 23:59:59" "2024-12-31 23:59:59"
  "2038-01-19 03:14:08" "2100-02-28 23:59:59" "2100-03-01 00:00:00")
# POSIX zones, which need no time zone database: the offset is the time to
# add to the local time to get UTC.
set(zones UTC0 EAST-05:30 WEST+03:30 FAREAST-14 FARWEST+12)
set(older " -- Someone Else <else@example.org>  Mon, 01 Jan 2001 00:00:00 +0000\n")
foreach(instant IN LISTS instants)
  run_or_fail(seconds ${CMAKE_COMMAND} -E env TZ=UTC0 LC_ALL=C ${DATE} -d "${instant} UTC" +%s)
  string(STRIP "${seconds}" seconds)
  foreach(zone IN LISTS zones)
    run_or_fail(written ${CMAKE_COMMAND} -E env TZ=${zone} LC_ALL=C ${DATE} -R -d @${seconds})
    string(STRIP "${written}" written)
    # The latest entry comes first; an older one after it must not count.
    set(changelog "aimtrim (1.0.1) unstable; urgency=medium\n\n  * A change.\n\n"
                  " -- A Maintainer <someone@example.org>  ${written}\n\n"
                  "aimtrim (1.0.0) unstable; urgency=medium\n\n  * Before.\n\n${older}")
    string(CONCAT changelog ${changelog})
    aimtrim_changelog_epoch(read "${changelog}")
    expect_equal("the date of \"${written}\" (${instant} UTC)" "${read}" "${seconds}")
  endforeach()
endforeach()
