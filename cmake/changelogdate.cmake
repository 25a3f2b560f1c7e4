# The date of a Debian changelog's latest entry, as seconds since 1970-01-01
# 00:00 UTC: the packages' time stamps when the builder sets no
# SOURCE_DATE_EPOCH, so that every build of one source, a checkout or a
# tarball without git, stamps its files alike. Computed here rather than by
# date(1) or dpkg-parsechangelog so that it needs nothing but CMake and does
# not depend on the locale or the time zone.

# Sets out to the time of the first trailer line in text, a changelog's
# contents (" -- Name <address>  Fri, 18 Dec 2026 00:00:00 +0000"), which
# is the latest entry's; ends the run with a message if there is none.
function(aimtrim_changelog_epoch out text)
  set(d2 "([0-9][0-9])")
  set(date_re "([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ${d2}:${d2}:${d2} ([+-])([0-9][0-9][0-9][0-9])")
  if(NOT "\n${text}" MATCHES "\n -- [^\n]*>  [A-Z][a-z][a-z], ${date_re}")
    message(FATAL_ERROR "no dated entry in the changelog to take the packages' time stamps from")
  endif()
  set(day ${CMAKE_MATCH_1})
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(FIND months ${CMAKE_MATCH_2} month)
  if(month EQUAL -1)
    message(FATAL_ERROR "the changelog's latest entry has no month \"${CMAKE_MATCH_2}\"")
  endif()
  set(year ${CMAKE_MATCH_3})
  math(EXPR clock "${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6}")
  # The offset from UTC, +hhmm or -hhmm.
  math(EXPR offset "${CMAKE_MATCH_7}(${CMAKE_MATCH_8} / 100 * 3600 + ${CMAKE_MATCH_8} % 100 * 60)")
  # Days since 1970-01-01 of a calendar in which the year starts on March 1,
  # so that the leap day comes last: month is 0 for March, and January and
  # February count in the year before. (153 * month + 2) / 5 is the day of
  # the year on which the month starts; 719468 is the day of 1970-01-01 so
  # counted from 0000-03-01.
  if(month LESS 2)
    math(EXPR year "${year} - 1")
    math(EXPR month "${month} + 10")
  else()
    math(EXPR month "${month} - 2")
  endif()
  math(EXPR days "${year} * 365 + ${year} / 4 - ${year} / 100 + ${year} / 400
                  + (153 * ${month} + 2) / 5 + ${day} - 1 - 719468")
  math(EXPR seconds "${days} * 86400 + ${clock} - ${offset}")
  set(${out} ${seconds} PARENT_SCOPE)
endfunction()
