# The file names of the packages, which cmake/packaging.cmake gives cpack
# and the package tests look for: aimtrim_VERSION_ARCH.deb and
# aimtrim-VERSION-1.ARCH.rpm, ARCH being this machine's architecture as
# dpkg or rpm names it.

# Sets out to the file name of the package of that version that cpack's
# generator (DEB or RPM) makes, and arch_out to the architecture it is for.
# Both are empty where dpkg or rpm, whichever names the architecture, is
# not installed: without it cpack cannot make that package as it should be
# either (no architecture and no dependencies, or no rpmbuild).
function(aimtrim_package_file_name out arch_out generator version)
  if(generator STREQUAL "DEB")
    set(query dpkg --print-architecture)
  else()
    set(query rpm --eval %{_arch})
  endif()
  execute_process(COMMAND ${query} RESULT_VARIABLE status OUTPUT_VARIABLE arch ERROR_QUIET
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    set(arch "")
    set(name "")
  elseif(generator STREQUAL "DEB")
    set(name aimtrim_${version}_${arch}.deb)
  else()
    set(name aimtrim-${version}-1.${arch}.rpm)
  endif()
  set(${out} ${name} PARENT_SCOPE)
  set(${arch_out} ${arch} PARENT_SCOPE)
endfunction()
