# The one comparison of texts that the CMake tests share. On a difference it
# ends the script with both texts as they are and the place where they first
# differ. message(FATAL_ERROR) reflows its text, squeezing runs of blanks,
# except on lines that begin with a blank; so every line of either text is
# shown on a line of its own that begins with a blank, its number and a bar,
# and ends with a bar, and a caret under the first difference.

# Sets outvar to text as message(FATAL_ERROR) prints it unchanged: each line
# numbered and between bars, from line first to line last (counted from 1),
# the caret under column caret of line caretline (counted from 0; -1 for
# none), and a last line without a newline marked so.
function(aimtrim_show_lines outvar text first last caretline caret)
  set(shown "")
  set(number 0)
  string(LENGTH "${text}" left)
  while(left GREATER 0)
    math(EXPR number "${number} + 1")
    string(FIND "${text}" "\n" newline)
    if(newline EQUAL -1)
      set(line "${text}")
      set(ending "  (no newline at the end)")
      set(text "")
    else()
      string(SUBSTRING "${text}" 0 ${newline} line)
      math(EXPR next "${newline} + 1")
      string(SUBSTRING "${text}" ${next} -1 text)
      set(ending "")
    endif()
    string(LENGTH "${text}" left)
    if(number GREATER_EQUAL first AND number LESS_EQUAL last)
      # Numbers of up to five digits take the same width.
      string(LENGTH "${number}" digits)
      math(EXPR pad "6 - ${digits}")
      if(pad LESS 0)
        set(pad 0)
      endif()
      string(REPEAT " " ${pad} lead)
      string(APPEND shown "${lead}${number} |${line}|${ending}\n")
      if(number EQUAL caretline)
        math(EXPR indent "8 + ${caret}")
        string(REPEAT " " ${indent} blanks)
        string(APPEND shown "${blanks}^\n")
      endif()
    endif()
  endwhile()
  if(number EQUAL 0)
    set(shown "  (empty)\n")
  endif()
  set(${outvar} "${shown}" PARENT_SCOPE)
endfunction()

# Sets line, column (both counted from 1) and offset (the byte, counted from
# 0) to where texts a and b first differ; one may end where the other goes on.
function(aimtrim_first_difference a b)
  string(LENGTH "${a}" alength)
  string(LENGTH "${b}" blength)
  # Halves the length of the longest common prefix known so far until the
  # prefixes of that length differ no more: some twenty comparisons, not one
  # for each byte.
  set(same 0)
  if(alength LESS blength)
    set(most ${alength})
  else()
    set(most ${blength})
  endif()
  while(same LESS most)
    math(EXPR mid "(${same} + ${most} + 1) / 2")
    string(SUBSTRING "${a}" 0 ${mid} aprefix)
    string(SUBSTRING "${b}" 0 ${mid} bprefix)
    if(aprefix STREQUAL bprefix)
      set(same ${mid})
    else()
      math(EXPR most "${mid} - 1")
    endif()
  endwhile()
  string(SUBSTRING "${a}" 0 ${same} common)
  string(REGEX MATCHALL "\n" newlines "${common}")
  list(LENGTH newlines lines)
  string(FIND "${common}" "\n" lastnewline REVERSE)
  math(EXPR column "${same} - ${lastnewline}")
  math(EXPR line "${lines} + 1")
  set(line ${line} PARENT_SCOPE)
  set(column ${column} PARENT_SCOPE)
  set(offset ${same} PARENT_SCOPE)
endfunction()

# Ends the script unless actual is expected, byte for byte, showing both:
# whole when short, else the lines around the first difference.
function(expect_equal what actual expected)
  if(actual STREQUAL expected)
    return()
  endif()
  aimtrim_first_difference("${expected}" "${actual}")
  math(EXPR first "${line} - 5")
  math(EXPR last "${line} + 5")
  set(around "")
  string(REGEX MATCHALL "\n" newlines "${expected}\n${actual}")
  list(LENGTH newlines count)
  if(count LESS_EQUAL 60)
    set(first 1)
    set(last ${count})
  else()
    set(around ", lines ${first} to ${last} of each")
  endif()
  math(EXPR caret "${column} - 1")
  aimtrim_show_lines(shownexpected "${expected}" ${first} ${last} ${line} ${caret})
  aimtrim_show_lines(shownactual "${actual}" ${first} ${last} ${line} ${caret})
  message(FATAL_ERROR "${what}: the actual text differs from the expected one first at line "
                      "${line}, column ${column} (byte ${offset})${around}. Each line stands "
                      "between bars, blanks as they are.\n"
                      " expected:\n${shownexpected} actual:\n${shownactual}")
endfunction()

# Ends the script unless actual matches the regular expression pattern,
# showing actual as expect_equal shows a text.
function(expect_match what actual pattern)
  if(actual MATCHES "${pattern}")
    return()
  endif()
  aimtrim_show_lines(shown "${actual}" 1 1000000 -1 0)
  message(FATAL_ERROR "${what} does not match the pattern\n ${pattern}\n"
                      "Each line stands between bars, blanks as they are:\n${shown}")
endfunction()
