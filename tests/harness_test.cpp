// The harness's own checks, where the tests that use it cannot tell: how
// runtool reports a run that a signal ended.
#include <sys/stat.h>

#include <csignal>
#include <string>

#include <gtest/gtest.h>

#include "runtool.h"
#include "scratch.h"

namespace {

// A run killed by a signal is reported as killed, with its signal, never
// as a status: a status of 0 would pass for a run that succeeded. The tool
// waits to open its model file, a FIFO that no one feeds, until it is
// killed.
TEST(RunTool, RunKilledByASignalIsReportedSo) {
    const aimtrimtest::tempdir dir;
    const std::string fifo = dir.path("model");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    aimtrimtest::runningtool run({fifo, fifo, "40", "37"}, -1);
    ASSERT_EQ(kill(run.pid(), SIGKILL), 0);
    const aimtrimtest::toolresult r = run.finish();
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.signal, SIGKILL);
}

// A run that exits is reported with its status, and no signal.
TEST(RunTool, RunThatExitsIsReportedByItsStatus) {
    const aimtrimtest::toolresult r = aimtrimtest::runtool({});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.signal, 0);
}

}  // namespace
