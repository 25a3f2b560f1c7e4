# Hardening of the optimised builds, Release and RelWithDebInfo, which the
# install, the packages and the benchmark use: the flags Debian builds its
# own packages with. The tool reads files that anyone may hand it.
#   _FORTIFY_SOURCE=3     bounds checks on the C library's string and memory
#                         calls (it needs optimisation, hence these builds)
#   -fstack-protector-strong, -fstack-clash-protection
#                         a canary in frames with arrays, and stack growth a
#                         page at a time so it cannot skip the guard page
#   -fcf-protection       control-flow enforcement (x86 only; where the
#                         compiler takes it)
#   -z relro -z now, PIE  relocations resolved at start and then read-only,
#                         and the program loaded at a random address
# A sanitizer build is left as it is: the sanitizers check more closely, and
# the fortified calls would hide some accesses from AddressSanitizer.
if(AIMTRIM_SANITIZE)
  return()
endif()

include(CheckCXXCompilerFlag)
include(CheckPIESupported)

set(optimised "$<CONFIG:Release,RelWithDebInfo>")
add_compile_options("$<${optimised}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=3>")
foreach(flag IN ITEMS -fstack-protector-strong -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "AIMTRIM_HAS${flag}" supported)
  check_cxx_compiler_flag(${flag} ${supported})
  if(${supported})
    add_compile_options("$<${optimised}:${flag}>")
  endif()
endforeach()
add_link_options("$<${optimised}:LINKER:-z,relro,-z,now>")

check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
