# The helpers the tests and the benchmarks share, which the top-level
# CMakeLists.txt includes for either: scratch space and descriptors
# (scratch.h), and runs of the built tool or another program (runtool.h)
# with the shared fixtures (fixtures.h). Neither needs GoogleTest. The write
# loop both use is the tool's own, aimtrim::writeall.
add_library(aimtrim_scratch STATIC ${CMAKE_CURRENT_LIST_DIR}/scratch.cpp)
target_include_directories(aimtrim_scratch PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(aimtrim_scratch PRIVATE aimtrimcore aimtrim_warnings aimtrim_hardening)

# The shipped example's arguments, which fixtures.h gives as exampleargs():
# the scans of examplerun.cmake as a list of string literals.
list(TRANSFORM AIMTRIM_EXAMPLE_SCANS PREPEND "\"" OUTPUT_VARIABLE example_scans)
list(TRANSFORM example_scans APPEND "\"")
list(JOIN example_scans "," example_scans)

# What fixtures.h needs to compile, for any target that includes it:
# aimtrim_runtool's users, and the unit tests, which share its held line.
add_library(aimtrim_fixtures INTERFACE)
target_include_directories(aimtrim_fixtures INTERFACE ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(aimtrim_fixtures INTERFACE
                           AIMTRIM_EXAMPLES_DIR="${PROJECT_SOURCE_DIR}/examples"
                           AIMTRIM_EXAMPLE_SCANS=${example_scans})

add_library(aimtrim_runtool STATIC ${CMAKE_CURRENT_LIST_DIR}/runtool.cpp)
target_include_directories(aimtrim_runtool PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(aimtrim_runtool PRIVATE AIMTRIM_BINARY="$<TARGET_FILE:aimtrim>")
target_link_libraries(aimtrim_runtool PUBLIC aimtrim_scratch aimtrim_fixtures
                      PRIVATE aimtrimcore aimtrim_warnings aimtrim_hardening)
add_dependencies(aimtrim_runtool aimtrim)
# The test programs run under the emulator, which cannot follow their execv
# of a program for the target: the tool is started through the emulator.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  list(TRANSFORM CMAKE_CROSSCOMPILING_EMULATOR REPLACE "(.+)" "\"\\1\"" OUTPUT_VARIABLE emulator)
  list(JOIN emulator "," emulator)
  target_compile_definitions(aimtrim_runtool PRIVATE AIMTRIM_EMULATOR=${emulator})
endif()
