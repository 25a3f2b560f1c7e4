# The date of a Debian changelog's latest entry, as seconds since 1970-01-01
# 00:00 UTC: the packages' time stamps when the builder sets no
# SOURCE_DATE_EPOCH, so that every build of one source, a checkout or a
# tarball without git, stamps its files alike. Computed here rather than by
# date(1) or dpkg-parsechangelog so that it needs nothing but CMake and does
# not depend on the locale or the time zone.

# Sets out to the days from 1970-01-01 to the date year, month (0 for
# January) and day, counted in a calendar in which the year starts on March
# 1, so that the leap day comes last: there the month is 0 for March, and
# January and February count in the year before. (153 * month + 2) / 5 is
# the day of the year on which the month starts; 719468 is the day of
# 1970-01-01 so counted from 0000-03-01. A day past its month's end counts
# on into the next month.
function(aimtrim_days_since_1970 out year month day)
  if(month LESS 2)
    math(EXPR year "${year} - 1")
    math(EXPR month "${month} + 10")
  else()
    math(EXPR month "${month} - 2")
  endif()
  math(EXPR days "${year} * 365 + ${year} / 4 - ${year} / 100 + ${year} / 400
                  + (153 * ${month} + 2) / 5 + ${day} - 1 - 719468")
  set(${out} ${days} PARENT_SCOPE)
endfunction()

# Sets out to the time of the first trailer line in text, a changelog's
# contents (" -- Name <address>  Fri, 18 Dec 2026 00:00:00 +0000"), which is
# the latest entry's. The day and the hour may have one digit or two, as
# dpkg reads them, and the blanks between the fields may be several. Ends
# the run with a message if there is no trailer line, or if the first one
# holds no such date, or one not on the calendar: an older entry's date
# never stands in for it.
function(aimtrim_changelog_epoch out text)
  if(NOT "\n${text}" MATCHES "\n( -- [^\n]*)")
    message(FATAL_ERROR "no dated entry in the changelog to take the packages' time stamps from")
  endif()
  set(trailer "${CMAKE_MATCH_1}")
  set(d2 "([0-9][0-9])")
  set(date_re "([0-9]?[0-9]) +([A-Za-z]+) +([0-9][0-9][0-9][0-9]) +([0-9]?[0-9]):${d2}:${d2} +([+-])([0-9][0-9][0-9][0-9])")
  if(NOT trailer MATCHES "^ -- [^\n]*>  [A-Z][a-z][a-z], *${date_re} *$")
    message(FATAL_ERROR "the changelog's latest entry has no date such as \"Fri, 18 Dec 2026 00:00:00 +0000\":\n${trailer}")
  endif()
  set(day ${CMAKE_MATCH_1})
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(FIND months ${CMAKE_MATCH_2} month)
  if(month EQUAL -1)
    message(FATAL_ERROR "the changelog's latest entry has no month \"${CMAKE_MATCH_2}\"")
  endif()
  set(year ${CMAKE_MATCH_3})
  set(hour ${CMAKE_MATCH_4})
  set(minute ${CMAKE_MATCH_5})
  set(second ${CMAKE_MATCH_6})
  # The offset from UTC, +hhmm or -hhmm.
  math(EXPR offset "${CMAKE_MATCH_7}(${CMAKE_MATCH_8} / 100 * 3600 + ${CMAKE_MATCH_8} % 100 * 60)")

  # The day is on the calendar if it comes before the first of the next
  # month.
  aimtrim_days_since_1970(days ${year} ${month} ${day})
  math(EXPR next_month "(${month} + 1) % 12")
  math(EXPR next_year "${year} + (${month} + 1) / 12")
  aimtrim_days_since_1970(next_days ${next_year} ${next_month} 1)
  if(day LESS 1 OR NOT days LESS next_days OR hour GREATER 23 OR minute GREATER 59
     OR second GREATER 59)
    message(FATAL_ERROR "the changelog's latest entry has a date that is not on the calendar:\n${trailer}")
  endif()
  math(EXPR seconds "${days} * 86400 + ${hour} * 3600 + ${minute} * 60 + ${second} - ${offset}")
  set(${out} ${seconds} PARENT_SCOPE)
endfunction()
