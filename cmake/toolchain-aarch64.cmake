# Cross build for 64-bit Arm (little-endian, with char unsigned by default);
# tests run under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(AIMTRIM_CROSS_TRIPLET aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-cross.cmake)
