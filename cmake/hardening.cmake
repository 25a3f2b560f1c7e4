# Hardening of the optimised builds, Release and RelWithDebInfo, which the
# install, the packages and the benchmark use: the flags Debian builds its
# own packages with. The tool reads files that anyone may hand it.
#   _FORTIFY_SOURCE=3     bounds checks on the C library's string and memory
#                         calls (it needs optimisation, hence these builds)
#   -fstack-protector-strong, -fstack-clash-protection
#                         a canary in frames with arrays, and stack growth a
#                         page at a time so it cannot skip the guard page
#   -fcf-protection       control-flow enforcement, CET (x86 only; where the
#                         compiler takes it)
#   -z relro -z now, PIE  relocations resolved at start and then read-only,
#                         and the program loaded at a random address
# aimtrim_hardening, an INTERFACE library, carries these flags to every target
# that links it: the project's programs and the static libraries linked into
# them (CMakeLists.txt). It sets none of CMake's own variables.
#
# A sanitizer build is left as it is: the sanitizers check more closely, and
# the fortified calls would hide some accesses from AddressSanitizer.
add_library(aimtrim_hardening INTERFACE)
if(AIMTRIM_SANITIZE)
  return()
endif()

include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)

set(optimised "$<CONFIG:Release,RelWithDebInfo>")
target_compile_options(aimtrim_hardening INTERFACE
                       "$<${optimised}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=3>")
# Every library here is static and linked only into the project's own
# programs, so all of its code is compiled as that of an executable, -fPIE:
# unlike -fPIC, it lets the compiler bind the library's own functions
# locally and inline them.
foreach(flag IN ITEMS -fPIE -fstack-protector-strong -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "AIMTRIM_HAS${flag}" supported)
  check_cxx_compiler_flag(${flag} ${supported})
  if(${supported})
    target_compile_options(aimtrim_hardening INTERFACE "$<${optimised}:${flag}>")
  endif()
endforeach()
check_linker_flag(CXX -pie AIMTRIM_HAS_pie)
if(AIMTRIM_HAS_pie)
  target_link_options(aimtrim_hardening INTERFACE "$<${optimised}:-pie>")
endif()
target_link_options(aimtrim_hardening INTERFACE "$<${optimised}:LINKER:-z,relro,-z,now>")

# Debian 12's C library start files (crt1.o, crti.o, crtn.o) carry no CET
# note, so the linker drops the marking that every object of this program
# has from -fcf-protection; these state it for the program as a whole. It
# takes effect only where the C library and the kernel enforce CET, and
# neither does on Debian 12, whose own libraries are not marked.
if(AIMTRIM_HAS_fcf_protection)
  check_linker_flag(CXX "LINKER:-z,ibt,-z,shstk" AIMTRIM_HAS_ibt_shstk)
  if(AIMTRIM_HAS_ibt_shstk)
    target_link_options(aimtrim_hardening INTERFACE "$<${optimised}:LINKER:-z,ibt,-z,shstk>")
  endif()
endif()
