# What the cross toolchain files share: Debian's cross compiler for
# AIMTRIM_CROSS_TRIPLET, the target's libraries and headers under
# /usr/TRIPLET, and qemu-user to run what is built. The caller sets the
# triplet and CMAKE_SYSTEM_PROCESSOR, whose name is also that of the qemu
# program (qemu-s390x, qemu-aarch64).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${AIMTRIM_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${AIMTRIM_CROSS_TRIPLET}-g++)

# Libraries, headers and packages come from the target's tree only, so that
# nothing built for the host is linked in; programs are the host's.
set(CMAKE_FIND_ROOT_PATH /usr/${AIMTRIM_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CTest and the test discovery run every target program through this, and
# the end-to-end tests run the tool through it too. -L makes qemu take the
# dynamic loader and the shared libraries from the target's tree. The full
# path is kept because the tests start it with execv, which does not search
# PATH.
find_program(AIMTRIM_QEMU qemu-${CMAKE_SYSTEM_PROCESSOR} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${AIMTRIM_QEMU} -L /usr/${AIMTRIM_CROSS_TRIPLET})
