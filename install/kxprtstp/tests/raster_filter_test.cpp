// The fax printer's raster filter on pages CUPS rendered: 1-bit rows go as they are unless the
// page's colour space has 1 for white; a colour space this CUPS does not know is taken as 1 black.
#include <cups/raster.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "companions/prnbridge32/job_stream_writer.h"
#include "platform/testing/test_env.h"

namespace {

constexpr uint32_t kRowBytes = 216;

// A raster file of one 1-bit page of `rows` in colour space `space` (any number: the file says it).
bool WriteRaster(const std::string& path, uint32_t space, const std::vector<std::vector<uint8_t>>& rows) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  cups_raster_t* raster = cupsRasterOpen(fd, CUPS_RASTER_WRITE);
  cups_page_header2_t header;
  std::memset(&header, 0, sizeof header);
  header.HWResolution[0] = 204;
  header.HWResolution[1] = 196;
  header.cupsWidth = kRowBytes * 8;
  header.cupsHeight = static_cast<unsigned>(rows.size());
  header.cupsBitsPerColor = 1;
  header.cupsBitsPerPixel = 1;
  header.cupsBytesPerLine = kRowBytes;
  header.cupsColorOrder = CUPS_ORDER_CHUNKED;
  header.cupsNumColors = 1;
  static_assert(sizeof header.cupsColorSpace == sizeof space);
  std::memcpy(&header.cupsColorSpace, &space, sizeof space);
  bool written = raster && cupsRasterWriteHeader2(raster, &header);
  for (const std::vector<uint8_t>& row : rows)
    written = written && cupsRasterWritePixels(raster, const_cast<uint8_t*>(row.data()), kRowBytes) == kRowBytes;
  if (raster) cupsRasterClose(raster);
  close(fd);
  return written;
}

// The filter's job stream for the raster file, and its exit code.
std::string RunFilter(const std::string& raster, int* code) {
  const std::string command = std::string(KX_PROGRAM_DIR) + "/rastertomovrafax 1 user title 1 '' '" + raster + "'";
  FILE* out = popen(command.c_str(), "r");
  std::string stream;
  if (!out) return stream;
  char buffer[4096];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, out)) > 0;) stream.append(buffer, got);
  const int status = pclose(out);
  *code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return stream;
}

std::string ExpectedStream(const std::vector<std::vector<uint8_t>>& rows) {
  prnbridge32::JobStreamWriter writer;
  writer.Begin();
  writer.StartPage(1, 196);
  for (uint32_t y = 0; y < rows.size(); ++y) {
    const bool blank = std::all_of(rows[y].begin(), rows[y].end(), [](uint8_t b) { return b == 0; });
    if (!blank || y + 1 == rows.size()) writer.Row(y, rows[y].data(), rows[y].size());
  }
  return writer.Take();
}

std::vector<uint8_t> Inverted(std::vector<uint8_t> row) {
  for (uint8_t& b : row) b = static_cast<uint8_t>(~b);
  return row;
}

class RasterFilter : public ::testing::Test {
 protected:
  platform::testing::TempFolder folder_;
  const std::vector<uint8_t> marks_ = std::vector<uint8_t>(kRowBytes, 0xF0);
  const std::vector<uint8_t> blank_ = std::vector<uint8_t>(kRowBytes, 0x00);
  const std::vector<uint8_t> ends_ = std::vector<uint8_t>(kRowBytes, 0x0F);
};

TEST_F(RasterFilter, BlackPagesGoAsTheyAreAndWhitePagesInverted) {
  const std::string path = folder_ / "page.ras";
  int code = -1;
  ASSERT_TRUE(WriteRaster(path, CUPS_CSPACE_K, {marks_, blank_, ends_}));
  EXPECT_EQ(RunFilter(path, &code), ExpectedStream({marks_, blank_, ends_}));
  EXPECT_EQ(code, 0);
  ASSERT_TRUE(WriteRaster(path, CUPS_CSPACE_W, {Inverted(marks_), Inverted(blank_), Inverted(ends_)}));
  EXPECT_EQ(RunFilter(path, &code), ExpectedStream({marks_, blank_, ends_}));
  EXPECT_EQ(code, 0);
}

TEST_F(RasterFilter, ColourSpaceThisCupsDoesNotKnowIsTakenAsOneBlack) {
  const std::string path = folder_ / "page.ras";
  int code = -1;
  ASSERT_TRUE(WriteRaster(path, 1000, {marks_, blank_, ends_}));
  EXPECT_EQ(RunFilter(path, &code), ExpectedStream({marks_, blank_, ends_}));
  EXPECT_EQ(code, 0);
}

// A job's header is the printing user's: a page whose rows are said to be far longer than its
// width, or whose width is the largest a header holds, is refused or read without the filter
// taking the rows' size in memory.
TEST_F(RasterFilter, RowsSaidToBeGigabytesLongAreRefusedOrReadWithoutTakingTheirSize) {
  struct Case {
    uint32_t width, bytesPerLine;
  };
  const Case cases[] = {{kRowBytes * 8, 2046820360u}, {0xFFFFFFFFu, 0x20000000u}};
  for (const Case& c : cases) {
    const std::string path = folder_ / "page.ras";
    ASSERT_TRUE(WriteRaster(path, CUPS_CSPACE_K, {marks_, blank_, ends_}));
    // The sync word, then the header with the width at 372 and the row length at 392.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(4 + 372);
    file.write(reinterpret_cast<const char*>(&c.width), sizeof c.width);
    file.seekp(4 + 392);
    file.write(reinterpret_cast<const char*>(&c.bytesPerLine), sizeof c.bytesPerLine);
    file.close();
    int code = -1;
    EXPECT_EQ(RunFilter(path, &code), "") << c.bytesPerLine;
    EXPECT_EQ(code, 1) << c.bytesPerLine;
    rusage usage{};
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
    EXPECT_LT(usage.ru_maxrss, 256 * 1024) << "kilobytes at most, after rows of " << c.bytesPerLine << " bytes";
  }
}

}  // namespace
