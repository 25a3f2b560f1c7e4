# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) once it has staged the files and
# before it makes the package, so that two builds of one source give the
# same package whenever they run, under any umask, and however old their
# files are.

# The time stamps: SOURCE_DATE_EPOCH, the builder's where it is set when
# cpack runs, otherwise the one configured (CPACK_AIMTRIM_SOURCE_DATE_EPOCH,
# cmake/packaging.cmake). The Debian package's writer and rpmbuild, which
# cpack starts after this, read it from the environment.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch $ENV{SOURCE_DATE_EPOCH})
else()
  set(epoch ${CPACK_AIMTRIM_SOURCE_DATE_EPOCH})
endif()
set(ENV{SOURCE_DATE_EPOCH} ${epoch})

# The directories the installation made have the umask's modes, whatever
# CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS says, as CMake 3.25 makes
# them; the files have install()'s own.
file(CHMOD_RECURSE ${CPACK_TEMPORARY_DIRECTORY} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE
     OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The Debian package's writer stamps every file with SOURCE_DATE_EPOCH
# itself, but rpmbuild only lowers the times later than it
# (clamp_mtime_to_source_date_epoch), so that a staged file older than it,
# as from a tarball of old files, would keep its own time. Every staged
# file and directory gets the time here.
file(GLOB_RECURSE staged LIST_DIRECTORIES true ${CPACK_TEMPORARY_DIRECTORY}/*)
execute_process(COMMAND touch -h -d @${epoch} ${CPACK_TEMPORARY_DIRECTORY} ${staged}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not set the time stamps of the staged files (${status})")
endif()
