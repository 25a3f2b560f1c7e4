# The shipped example's run, as the README and the manual page give it with
# examples/model.dat and examples/pointref.dat: its scans, target first, and
# what it prints, the report on standard error and the result line on
# standard output. The top-level CMakeLists.txt gives the scans to the
# run-example target and, through the library aimtrim_runtool, to the
# end-to-end tests and the benchmarks; tests/CMakeLists.txt to the memcheck
# run; installcheck.cmake holds the installed tool to all of it.
set(AIMTRIM_EXAMPLE_SCANS 1042 1037 1039 1041 1044 1045)
set(AIMTRIM_EXAMPLE_REPORT [[
static pointing model:  (11.5, -4.3)
'all' method:  dynamic residual = (2.3, -0.6)
               suggested pointing = (13.8, -4.9)
'before&after' method:  dynamic residual = (2.3, -0.5)
                        suggested pointing = (13.8, -4.9)
pointing drift:  (0.5, 0.2)
]])
set(AIMTRIM_EXAMPLE_RESULT "1042  13.8 -4.9  13.8 -4.9   0.5  0.2\n")
