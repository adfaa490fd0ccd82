// The SANE layer against SANE's own `test` backend.
#include "platform/scanner/scanner.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/scanner/tests/sane_test_config.h"

namespace platform {
namespace {

// Each test starts from a test.conf holding just the device count, so options one test writes
// don't leak into the next. Initialising config_ sets SANE_CONFIG_DIR before SetUp or a test body
// can start SANE.
class ScannerTest : public ::testing::Test {
 protected:
  void SetUp() override { config_.Write({}); }
  testing::SaneTestConfig& config_ = testing::SaneTestConfig::Shared();

  // Fatal ASSERT macros can't be used in a function that returns a value, so failures are recorded
  // with EXPECT and null comes back. Callers must assert the result before using it.
  std::unique_ptr<Scanner> OpenFirst() {
    const auto devices = ListScanners();
    EXPECT_FALSE(devices.empty());
    if (devices.empty()) return nullptr;
    std::string error;
    auto scanner = Scanner::Open(devices[0].name, &error);
    EXPECT_TRUE(scanner) << error;
    return scanner;
  }
};

TEST_F(ScannerTest, TheTestDevicesAreListedByName) {
  const auto devices = ListScanners();
  // The count comes from the number_of_devices line that Write puts first. It is an ASSERT because
  // the lines below index both entries.
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0].name, "test:0");
  EXPECT_EQ(devices[1].name, "test:1");
  EXPECT_EQ(devices[0].model, "frontend-tester");
}

TEST_F(ScannerTest, AnUnknownDeviceIsRefusedWithAReason) {
  std::string error;
  EXPECT_FALSE(Scanner::Open("test:nonesuch", &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(ScannerTest, TheResolutionIsARangeWithTheBackendsLimits) {
  auto scanner = OpenFirst();
  ASSERT_TRUE(scanner);
  const ScanResolutionOffer offer = scanner->Resolution();
  EXPECT_EQ(offer.kind, ScanResolutionOffer::kRange);
  EXPECT_DOUBLE_EQ(offer.minimum, 1);
  EXPECT_DOUBLE_EQ(offer.maximum, 1200);
  EXPECT_TRUE(scanner->HasFeeder());
}

TEST_F(ScannerTest, APageComesAtTheResolutionAndPixelKindAsked) {
  struct Case {
    ScanPixelKind kind;
    int bits;
  };
  for (const Case c : {Case{ScanPixelKind::kBlackWhite, 1}, Case{ScanPixelKind::kGrey, 8}, Case{ScanPixelKind::kColour, 24}}) {
    auto scanner = OpenFirst();
    ASSERT_TRUE(scanner);
    ASSERT_TRUE(scanner->SetResolution(200));
    ASSERT_TRUE(scanner->SetPixelKind(c.kind));
    ScannedImage image;
    std::string error;
    ASSERT_EQ(scanner->ReadPage(&image, &error), ScanStatus::kPage) << error;
    EXPECT_EQ(image.bitsPerPixel, c.bits);
    EXPECT_EQ(image.xResolution, 200);
    EXPECT_EQ(image.yResolution, 200);
    // The backend's default area, 80 x 100 mm.
    EXPECT_NEAR(image.width, 80 / 25.4 * 200, 2);
    // At 200 dpi, 80 mm is about 629.9 pixels and 100 mm about 787.4 rows; the tolerance of 2
    // absorbs the device's rounding.
    EXPECT_NEAR(image.height, 100 / 25.4 * 200, 2);
    // Rows are padded to a whole byte and no further: a width of 630 takes 79 bytes at 1 bit and
    // 1890 at 24 bits.
    EXPECT_EQ(image.rows.size(), static_cast<size_t>(image.RowBytes()) * static_cast<size_t>(image.height));
  }
}

TEST_F(ScannerTest, TheFeederRunsEmptyAndSaysSo) {
  auto scanner = OpenFirst();
  ASSERT_TRUE(scanner);
  ASSERT_TRUE(scanner->SetFeeder(true));
  ASSERT_TRUE(scanner->SetResolution(50));
  int pages = 0;
  ScannedImage image;
  std::string error;
  ScanStatus status;
  while ((status = scanner->ReadPage(&image, &error)) == ScanStatus::kPage && pages < 100) ++pages;
  // If the feeder never ran empty, the loop would stop after the 101st page with status still
  // kPage, and this check would fail instead of the test hanging.
  EXPECT_EQ(status, ScanStatus::kNoDocuments) << error;
  EXPECT_GT(pages, 1);
}

// The test backend cancels its reader thread asynchronously; a cancel that lands inside the
// reader's malloc leaves the allocator locked and sane_cancel waits for ever (seen about once in
// a hundred runs under load). The scan runs in a child process, and a child stuck that way is
// given another try: only the outcome of a scan that ends counts.
TEST_F(ScannerTest, ADeviceErrorIsAFailureWithItsText) {
  // Written before the fork, so the child finds the option when it starts SANE.
  config_.Write({"read-status-code SANE_STATUS_IO_ERROR"});
  enum : int { kFailedWithText = 0, kNoDevice = 1, kOtherResult = 2, kNoText = 3 };
  int outcome = -1;
  // The first child that exits by itself settles the outcome, whatever its code. At worst, five
  // tries of 30 seconds run out.
  for (int attempt = 0; attempt < 5 && outcome < 0; ++attempt) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const auto devices = ListScanners();
      std::string error;
      auto scanner = devices.empty() ? nullptr : Scanner::Open(devices[0].name, &error);
      // _exit skips static destructors. A normal exit would run the child's copy of the
      // SaneTestConfig destructor and delete the folder the parent still uses.
      if (!scanner) _exit(kNoDevice);
      ScannedImage image;
      if (scanner->ReadPage(&image, &error) != ScanStatus::kFailed) _exit(kOtherResult);
      _exit(error.empty() ? kNoText : kFailedWithText);
    }
    int status = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (waitpid(child, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > giveUp) {
        kill(child, SIGKILL);
        // SIGKILL can't be ignored, so this blocking wait ends and reaps the child. The -1 then
        // marks the try as one that doesn't count.
        waitpid(child, &status, 0);
        status = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (status != -1 && WIFEXITED(status)) outcome = WEXITSTATUS(status);
  }
  EXPECT_EQ(outcome, kFailedWithText) << "1: no device, 2: not a failure, 3: no text, -1: every scan hung";
}

TEST_F(ScannerTest, CancelFromAnotherThreadStopsTheRead) {
  // A slow device: every read waits, so the cancel lands inside the page.
  config_.Write({"read-delay true", "read-delay-duration 200000"});
  auto scanner = OpenFirst();
  ASSERT_TRUE(scanner);
  scanner->SetResolution(600);
  std::thread canceller([&] {
    // The pause gives ReadPage time to start, since a cancel should land in a read under way.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    scanner->Cancel();
  });
  ScannedImage image;
  std::string error;
  EXPECT_EQ(scanner->ReadPage(&image, &error), ScanStatus::kCancelled) << error;
  // The thread uses scanner by reference, so it must end before scanner is destroyed.
  canceller.join();
}

}  // namespace
}  // namespace platform
