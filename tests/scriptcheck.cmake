# What the CMake test scripts share besides the comparison of texts
# (comparetexts.cmake, included here): a command that must succeed or must
# stop, the programs that build and read the packages, and the one way a
# script says that it skipped.
include(${CMAKE_CURRENT_LIST_DIR}/comparetexts.cmake)

# Runs a command, failing unless it exits 0; its standard output goes to
# outvar.
function(run_or_fail outvar)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "`${ARGN}` failed (${status}):\n${out}${err}")
  endif()
  set(${outvar} "${out}" PARENT_SCOPE)
endfunction()

# Runs a command, failing unless it stops, with an exit status other than
# 0 and message on its standard error; what names the case in the failure.
function(expect_stop what message)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(FIND "${err}" "${message}" at)
  if(status EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "${what} does not stop with \"${message}\" (exit status ${status}):\n"
            "${out}${err}")
  endif()
endfunction()

# Says that the test skipped, for a reason: CTest marks a test skipped
# whose output holds "SKIPPED: " (AIMTRIM_SKIPPED in tests/CMakeLists.txt).
function(say_skipped reason)
  message("SKIPPED: ${reason}")
endfunction()
# Says so and ends the script there. A macro, so that its return() ends the
# script that calls it.
macro(skip_test reason)
  say_skipped("${reason}")
  return()
endmacro()

# The programs of dpkg-dev that build and read the Debian package, and those
# of rpm that build and read the RPM; DPKG_DEV_FOUND and RPM_FOUND say
# whether each set is whole. Found where this file is included, since
# find_program in a script sets its variable in the scope it runs in.
find_program(DPKG dpkg)
find_program(DPKG_DEB dpkg-deb)
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(DPKG_PARSECHANGELOG dpkg-parsechangelog)
find_program(RPM rpm)
find_program(RPMBUILD rpmbuild)
set(DPKG_DEV_FOUND OFF)
if(DPKG AND DPKG_DEB AND DPKG_SHLIBDEPS AND DPKG_PARSECHANGELOG)
  set(DPKG_DEV_FOUND ON)
endif()
set(RPM_FOUND OFF)
if(RPM AND RPMBUILD)
  set(RPM_FOUND ON)
endif()
