#include "client/kxcovpg/cover_document.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <vector>

#include "client/common/file_kinds.h"
#include "platform/codepage/codepage.h"
#include "platform/gdi/bitmap.h"

namespace kx {

namespace {

namespace fs = std::filesystem;

// Clears the flags that ride in the high bits of a page's vertical resolution.
constexpr int32_t kResolutionMask = 0x00FFFFFF;

// A name beside `output` with its extension (kxcore32 tells a document's kind by it).
std::string TemporaryBeside(const std::string& output) {
  static std::atomic<uint32_t> counter{0};
  fs::path path(output);
  fs::path name = "." + path.stem().string() + ".kxcovpg-" + std::to_string(getpid()) + "-" +
                  std::to_string(counter++) + path.extension().string();
  return (path.parent_path() / name).string();
}

// Owns a page bitmap until the end of the scope.
struct TPageBitmap {
  HBITMAP handle = 0;
  TPageBitmap() = default;
  ~TPageBitmap() {
    if (handle) platform::DeleteBitmap(handle);
  }
  TPageBitmap(const TPageBitmap&) = delete;
  TPageBitmap& operator=(const TPageBitmap&) = delete;
};

}  // namespace

int32_t ReadCoverRecords(const TCoreExports& core, const std::string& file, int32_t page, CoverTagBlock* buffer) {
  if (!(HasExtension(file, ".tif") || HasExtension(file, ".kxc")) || page < 1 || !core.getCoverTags) return -1;
  const int32_t info = core.getCoverTags(file.c_str(), page, nullptr);
  int32_t count = static_cast<int16_t>(info & 0xFFFF);
  if (count <= 0) return -1;
  // A damaged block may claim more records than the whole file could hold; callers size their
  // buffers by this count.
  std::error_code ec;
  const uintmax_t fileBytes = fs::file_size(file, ec);
  if (ec) return -1;
  count = static_cast<int32_t>(std::min<uintmax_t>(static_cast<uintmax_t>(count), fileBytes / sizeof(CoverTagRecord)));
  if (count <= 0) return -1;
  if (!buffer) return count;
  if (buffer->count < static_cast<uint32_t>(count)) return -2;
  std::vector<uint8_t> bytes(COVER_TAG_BLOCK_BYTES(count));
  auto* read = reinterpret_cast<CoverTagBlock*>(bytes.data());
  read->count = static_cast<uint32_t>(count);
  const int32_t again = core.getCoverTags(file.c_str(), page, read);
  if (static_cast<int16_t>(again & 0xFFFF) < 0 || read->count == 0) return -1;
  const uint32_t got = std::min(read->count, static_cast<uint32_t>(count));
  std::memcpy(buffer->records, read->records, size_t{got} * sizeof(CoverTagRecord));
  return static_cast<int32_t>(got);
}

TCoverFields LoadCoverFields(const TCoreExports& core, const std::string& file, int32_t page) {
  const int32_t count = ReadCoverRecords(core, file, page, nullptr);
  if (count <= 0) return {};
  std::vector<uint8_t> bytes(COVER_TAG_BLOCK_BYTES(count));
  auto* block = reinterpret_cast<CoverTagBlock*>(bytes.data());
  block->count = static_cast<uint32_t>(count);
  const int32_t read = ReadCoverRecords(core, file, page, block);
  if (read <= 0) return {};
  std::span<const CoverTagRecord> records(block->records, static_cast<size_t>(read));
  return JoinCoverTags(records, CountJoinedFields(records));
}

HBITMAP RenderCoverPage(const TCoreExports& core, const std::string& file, int32_t page, int32_t loadFlags,
                        const TCoverRendering& rendering) {
  if (!core.hBitmapFaxPageLoad) return 0;
  HBITMAP bitmap = 0;
  core.hBitmapFaxPageLoad(file.c_str(), &bitmap, page, loadFlags);
  if (!bitmap) return 0;
  const TCoverFields fields = LoadCoverFields(core, file, page);
  if (fields.empty()) return bitmap;
  BitmapSize dimension{};
  platform::GetBitmapDimension(bitmap, &dimension);
  const int32_t resolutionY = (dimension.cy & kResolutionMask) / 10;
  TCoverValueTexts texts(rendering.values, rendering.placeholders, rendering.formats, rendering.now);
  DrawCoverFields(bitmap, resolutionY, fields, texts);
  return bitmap;
}

int32_t GlueFlagsForPage(uint32_t loaderHigh, int32_t codingClass) {
  const int32_t fine = static_cast<int32_t>(loaderHigh & 1);
  const int32_t quality = static_cast<int32_t>((loaderHigh >> 8) & 0xFF);
  switch (codingClass) {
    case kCodingPackBits: return 0x11004 + fine;
    case kCodingLzw: return 0x20004 + fine;
    case kCodingT4OneDimensional: return 0x3004 + fine;
    case kCodingT4TwoDimensional: return 0x4004 + fine;
    case kCodingJpegCieLab: return 0x50004 + fine + ((quality / 5) << 20);
    case kCodingJpeg: return 0x60004 + fine + ((quality / 5) << 20);
    default: return 0x4 + fine;
  }
}

bool RewriteWithCoverTags(const TCoreExports& core, const std::string& source, const std::string& output,
                          int32_t page, const TCoverFields& fields) {
  if (!core.hBitmapFaxPageLoad || !core.glueFaxsExEx || !core.getFaxInfo || !core.getTiffPageInfo) return false;
  const std::vector<CoverTagRecord> records = SplitCoverFields(fields);
  // Joining keeps at most this many; more would lose fields without a word.
  if (records.size() > COVER_TAG_MAX_RECORDS) return false;
  std::vector<uint8_t> bytes(COVER_TAG_BLOCK_BYTES(records.size()));
  auto* block = reinterpret_cast<CoverTagBlock*>(bytes.data());
  block->count = static_cast<uint32_t>(records.size());
  if (!records.empty()) std::memcpy(block->records, records.data(), records.size() * sizeof(CoverTagRecord));

  const int32_t info = core.getFaxInfo(source.c_str());
  if (PACKED_FAX_IS_ERROR(info)) return false;
  const int32_t pages = static_cast<int32_t>(PACKED_FAX_PAGES(info));
  if (pages < 1) return false;
  char description[FAX_DESCRIPTION_TEXT_BYTES] = {};
  const bool described = core.getDescription && core.getDescription(source.c_str(), description) == 0;

  const std::string temporary = TemporaryBeside(output);
  std::error_code ec;
  fs::remove(temporary, ec);
  bool written = true;
  for (int32_t p = 1; p <= pages && written; ++p) {
    TPageBitmap bitmap;
    const int64_t loaded = core.hBitmapFaxPageLoad(source.c_str(), &bitmap.handle, p, 0);
    if (!bitmap.handle) {
      written = false;
      break;
    }
    FaxPageInfo pageInfo{};
    const int32_t coding = core.getTiffPageInfo(source.c_str(), &pageInfo, p) >= 0 ? pageInfo.codingClass : kCodingOther;
    int32_t flags = GlueFlagsForPage(static_cast<uint32_t>(static_cast<uint64_t>(loaded) >> 32), coding);
    const bool edited = p == page;
    if (edited) flags |= GLUE_COVER_TAGS;
    const HBITMAP list[2] = {bitmap.handle, 0};
    const int32_t result = core.glueFaxsExEx(temporary.c_str(), list, described ? description : nullptr, nullptr,
                                             nullptr, nullptr, 0, flags, edited ? block : nullptr);
    written = result >= 0 && (result & 0xFFFF) == 0;
  }
  if (written) {
    fs::rename(temporary, output, ec);
    written = !ec;
  }
  if (!written) fs::remove(temporary, ec);
  return written;
}

int32_t CollectMemoTexts(const TCoverFields& fields, char* buffer, int32_t size, int32_t* needed) {
  int64_t total = 0;
  size_t at = 0;
  int32_t count = 0;
  for (const TCoverField& field : fields) {
    if (field.attributes.kind != cfkMemo) continue;
    total += static_cast<int64_t>(field.text.size()) + 1;
    if (total < size) {
      std::memcpy(buffer + at, field.text.c_str(), field.text.size() + 1);
      at += field.text.size() + 1;
    }
    ++count;
  }
  *needed = static_cast<int32_t>(std::min<int64_t>(total + 1, INT32_MAX));
  return count;
}

void PutMemoTexts(TCoverFields& fields, const char* texts, int32_t size, int32_t count) {
  int64_t total = 0;
  int32_t used = 0;
  size_t at = 0;
  for (TCoverField& field : fields) {
    if (used >= count || at >= static_cast<size_t>(size)) break;
    if (field.attributes.kind != cfkMemo) continue;
    const size_t length = strnlen(texts + at, static_cast<size_t>(size) - at);
    total += static_cast<int64_t>(length) + 1;
    if (total >= size) break;
    field.text = platform::Utf8CutToChars(std::string_view(texts + at, length), kCoverFieldMaxChars);
    at += length + 1;
    ++used;
  }
}

}  // namespace kx
