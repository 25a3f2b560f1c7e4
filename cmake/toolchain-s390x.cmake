# Cross build for 64-bit s390x (big-endian, with char unsigned by default);
# tests run under qemu-s390x.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(AIMTRIM_CROSS_TRIPLET s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-cross.cmake)
