// The engine's processor time per page of a whole fax call: the line's own send and receive rows
// on its modem port against the faxsim bench in real time, timed with getrusage. Built with the
// benchmarks and run by hand (bench/fax_call_cpu_bench); each case prints its figures.
#include <gtest/gtest.h>
#include <spandsp.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "kxdrv32/fax/class1_sessions.h"
#include "kxdrv32/fax/fax_results.h"
#include "kxdrv32/fax/tests/line_session_fixture.h"

namespace fax {
namespace {

constexpr int kPages = 2;
constexpr int kPageRows = 600;

struct CpuTime {
    double user = 0;
    double system = 0;
};

CpuTime ProcessCpu() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return {usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6, usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6};
}

class CallCpu : public test::LineSession {
protected:
    // Runs `call` and prints the processor time it took per page and as a share of its line time.
    template <typename Call>
    void Measure(const char* name, int pages, Call call) {
        const CpuTime before = ProcessCpu();
        const auto start = std::chrono::steady_clock::now();
        call();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const CpuTime after = ProcessCpu();
        const double user = after.user - before.user;
        const double system = after.system - before.system;
        std::printf("%s: %d pages in %.1f s of line time; CPU %.3f s (user %.3f, system %.3f) = %.1f ms per page, "
                    "%.2f %% of the call\n",
                    name, pages, wall, user + system, user, system, 1000 * (user + system) / pages,
                    100 * (user + system) / wall);
    }
};

TEST_F(CallCpu, SendOfTwoFinePagesAt9600) {
    std::string source = folder_.File("source.tif");
    ASSERT_TRUE(test::WritePatternTiff(source, kPages, kPageRows));
    Start({"--rx", folder_.File("remote.tif"), "--max-rate", "9600"});
    Measure("send 9600", kPages, [&] { EXPECT_EQ(gLineJobs.sendFax(ctx_, 1, 0, 0, "5551234", source), 0); });
    EXPECT_EQ(RemoteResult().Number("pages_rx"), kPages);
}

// The modem holds the data off with XOFF for most of each page: the writes wait on the port.
TEST_F(CallCpu, SendOfTwoFinePagesAt9600HeldByFlowControl) {
    std::string source = folder_.File("source.tif");
    ASSERT_TRUE(test::WritePatternTiff(source, kPages, kPageRows));
    ctx_->settings.effectiveFlowControl = 1;
    Start({"--rx", folder_.File("remote.tif"), "--max-rate", "9600", "--tx-buffer", "1024"});
    Measure("send 9600 held", kPages, [&] { EXPECT_EQ(gLineJobs.sendFax(ctx_, 1, 0, 0, "5551234", source), 0); });
    faxsim::RemoteResult remote = RemoteResult();
    EXPECT_EQ(remote.Number("pages_rx"), kPages);
    EXPECT_GT(remote.Number("holds"), 0);
}

TEST_F(CallCpu, ReceptionOfTwoFinePagesAt9600) {
    std::string source = folder_.File("source.tif");
    ASSERT_TRUE(test::WritePatternTiff(source, kPages, kPageRows));
    Start({"--mode", "call", "--tx", source, "--max-rate", "9600"});
    Measure("receive 9600", kPages, [&] { EXPECT_EQ(gLineJobs.receiveFax(ctx_, kReceiveWaitForCall), 0); });
    EXPECT_EQ(RemoteResult().Number("pages_tx"), kPages);
}

}  // namespace
}  // namespace fax
