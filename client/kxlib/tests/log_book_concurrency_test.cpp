// Several processes and threads end sessions at once while a desktop program holds the log book
// for longer than the writers wait and is then killed holding it, and one writer is killed in the
// middle of its writing. Every record handed over is in the log book exactly once, serials are
// unique and in order, and the ring wraps as configured.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>

#include "client/common/log_lock.h"
#include "client/kxlib/kxlib.h"
#include "client/kxlib/log_queue.h"
#include "client/kxlib/tests/kxlib_fixture.h"
#include "platform/binder/binder.h"

namespace kx {
namespace {

using namespace std::chrono_literals;

constexpr int kWriterProcesses = 3;
constexpr int kThreadsPerWriter = 4;
constexpr int kRecordsPerThread = 15;

// Exit codes of a writer process.
constexpr int kWriterOk = 0;
constexpr int kWriterNoLibrary = 10;
constexpr int kWriterBadResult = 11;
constexpr int kWriterNeverQueued = 12;  // the held log book should have made it queue

WriteReportProc LoadWriteReport(platform::SharedLibrary& kxlib) {
  if (!kxlib.Load(platform::SharedLibraryFileName("kxlib"))) return nullptr;
  return kxlib.Bind<std::remove_pointer_t<WriteReportProc>>("WriteReport");
}

TLogRecord Tagged(const std::string& tag) {
  TLogRecord record = testing::KxLibFolder::Record(tag, kLogFlagOutgoing);
  record.Result = 8;  // no report card, no printing
  return record;
}

// The engine: threads ending sessions, each record tagged "w<process>-<thread>-<n>". Every result
// is a serial or "queued", and the held log book makes some of them queue.
[[noreturn]] void RunWriter(int process) {
  platform::SharedLibrary kxlib;
  WriteReportProc writeReport = LoadWriteReport(kxlib);
  if (!writeReport) _exit(kWriterNoLibrary);
  std::atomic<bool> bad {false};
  std::atomic<int> queued {0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreadsPerWriter; ++t) {
    threads.emplace_back([&, t] {
      for (int n = 0; n < kRecordsPerThread; ++n) {
        TLogRecord record = Tagged("w" + std::to_string(process) + "-" + std::to_string(t) + "-" + std::to_string(n));
        int32_t result = writeReport(&record);
        if (result == -1001) ++queued;
        else if (result <= 0) bad = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5 * t));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // A kxlib that has queued stays loaded until the program ends, which gives what is still
  // queued its last chance.
  kxlib.Unload();
  std::exit(bad ? kWriterBadResult : queued == 0 ? kWriterNeverQueued : kWriterOk);
}

// A writer that tells after each record that it has been handed over, until it is killed.
[[noreturn]] void RunVictim(int reportFd) {
  platform::SharedLibrary kxlib;
  WriteReportProc writeReport = LoadWriteReport(kxlib);
  if (!writeReport) _exit(kWriterNoLibrary);
  for (uint32_t n = 0;; ++n) {
    TLogRecord record = Tagged("k-" + std::to_string(n));
    writeReport(&record);
    if (write(reportFd, &n, sizeof n) != sizeof n) _exit(kWriterBadResult);
  }
}

class LogBookConcurrency : public testing::KxLibFolder, public ::testing::WithParamInterface<int32_t> {
 protected:
  pid_t Fork(const std::function<void()>& child) {
    fflush(nullptr);  // a writer ends through exit(), which would print the test's output again
    pid_t pid = fork();
    if (pid == 0) {
      child();
      _exit(0);
    }
    EXPECT_GT(pid, 0);
    return pid;
  }

  static int ExitCode(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
};

TEST_P(LogBookConcurrency, EveryRecordOnceThroughAKilledHolderAndAKilledWriter) {
  const int32_t ringSize = GetParam();  // 0: archive
  if (ringSize == 0) Settings().WriteBool("Report", "Archive", true);
  else Settings().WriteInteger("Report", "Records", ringSize);

  // The desktop program: takes the log book and keeps it until it is killed.
  int held[2];
  ASSERT_EQ(pipe(held), 0);
  pid_t holder = Fork([&] {
    auto lock = LockLogBook(false);
    char ok = lock ? 1 : 0;
    if (write(held[1], &ok, 1) != 1) _exit(2);
    for (;;) pause();
  });
  char ok = 0;
  ASSERT_EQ(read(held[0], &ok, 1), 1);
  ASSERT_EQ(ok, 1);

  std::vector<pid_t> writers;
  for (int p = 0; p < kWriterProcesses; ++p) writers.push_back(Fork([p] { RunWriter(p); }));
  int reports[2];
  ASSERT_EQ(pipe(reports), 0);
  pid_t victim = Fork([&] {
    close(reports[0]);
    RunVictim(reports[1]);
  });
  close(reports[1]);

  // Longer than a writer waits for the lock: the first records of every writer are queued.
  std::this_thread::sleep_for(11s);
  kill(holder, SIGKILL);
  EXPECT_EQ(ExitCode(holder), 128 + SIGKILL);

  // The victim dies at some point of its writing once it has written a few records for real; the
  // records it handed over before are all told in the pipe.
  uint32_t handedOver = 0;
  for (uint32_t n; handedOver < 25 && read(reports[0], &n, sizeof n) == sizeof n;) handedOver = n + 1;
  ASSERT_GT(handedOver, 0u);
  kill(victim, SIGKILL);
  ExitCode(victim);
  for (uint32_t n; read(reports[0], &n, sizeof n) == sizeof n;) handedOver = n + 1;
  for (pid_t writer : writers) EXPECT_EQ(ExitCode(writer), kWriterOk);

  // What the victim queued and never wrote is written by the next writer of any process.
  {
    platform::SharedLibrary kxlib;
    WriteReportProc writeReport = LoadWriteReport(kxlib);
    ASSERT_NE(writeReport, nullptr);
    TLogRecord last = Tagged("last");
    ASSERT_GT(writeReport(&last), 0);
  }
  EXPECT_FALSE(LogQueueHasRecords(LogQueueFolder(dataPath_)));

  TLogBookImage image = ReadBack();
  std::map<std::string, int> seen;
  std::vector<int32_t> ringSerials;
  std::vector<int64_t> order = RingOrder(image.header, static_cast<int64_t>(image.records.size()));
  for (int64_t slot : order) {
    const TLogRecord& record = image.records[static_cast<size_t>(slot - 1)];
    ++seen[FieldText(record.Phone)];
    ringSerials.push_back(record.Serial);
  }
  // Serials: unique, in the ring's order, with no gap, the newest the header's.
  for (size_t i = 1; i < ringSerials.size(); ++i) ASSERT_EQ(ringSerials[i], ringSerials[i - 1] + 1) << i;
  EXPECT_EQ(ringSerials.back(), image.header.LastSerial);
  ASSERT_EQ(FieldText(image.records[static_cast<size_t>(order.back() - 1)].Phone), "last");
  for (const auto& [tag, count] : seen) EXPECT_EQ(count, 1) << tag;

  const int32_t total = image.header.LastSerial;
  const int32_t writersTotal = kWriterProcesses * kThreadsPerWriter * kRecordsPerThread;
  // The victim's records: all it handed over, and perhaps the one it was writing when it died.
  EXPECT_GE(total, writersTotal + static_cast<int32_t>(handedOver) + 1);
  EXPECT_LE(total, writersTotal + static_cast<int32_t>(handedOver) + 2);
  if (ringSize == 0) {
    EXPECT_EQ(static_cast<int32_t>(image.records.size()), total);
    for (int p = 0; p < kWriterProcesses; ++p)
      for (int t = 0; t < kThreadsPerWriter; ++t)
        for (int n = 0; n < kRecordsPerThread; ++n)
          EXPECT_EQ(seen.count("w" + std::to_string(p) + "-" + std::to_string(t) + "-" + std::to_string(n)), 1u);
    for (uint32_t n = 0; n < handedOver; ++n) EXPECT_EQ(seen.count("k-" + std::to_string(n)), 1u) << n;
    EXPECT_EQ(image.header.NextSlot, 1);
  } else {
    EXPECT_EQ(static_cast<int32_t>(image.records.size()), ringSize);
    EXPECT_EQ(ringSerials.front(), total - ringSize + 1);
    EXPECT_EQ(image.header.NextSlot, total % ringSize + 1);
  }
}

INSTANTIATE_TEST_SUITE_P(ArchiveAndRing, LogBookConcurrency, ::testing::Values(0, 37),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           return info.param == 0 ? std::string("Archive") : "RingOf" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace kx
