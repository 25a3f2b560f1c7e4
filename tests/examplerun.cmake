# The scans of the shipped example's run, target first, as the README and
# the manual page give it with examples/model.dat and examples/pointref.dat.
# Shared by tests/CMakeLists.txt (the memcheck run, and the end-to-end tests
# through aimtrim_runtool) and installcheck.cmake (the installed tool's run).
set(AIMTRIM_EXAMPLE_SCANS 1042 1037 1039 1041 1044 1045)
