#include "client/common/log_book_file.h"

#include <cstring>

#include "client/common/paths.h"
#include "client/common/record_file.h"
#include "platform/paths/data_folders.h"

namespace kx {

bool ReadLogBook(const std::string& path, TLogBookImage& image, std::string* error) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  image.header = TLogBookHeader {};
  image.records.clear();
  size_t count = bytes.size() / kLogRecordSize;
  if (count == 0) return true;
  std::memcpy(&image.header, bytes.data(), kLogRecordSize);
  image.records.resize(count - 1);
  if (count > 1) std::memcpy(image.records.data(), bytes.data() + kLogRecordSize, (count - 1) * kLogRecordSize);
  return true;
}

std::string LogBookBytes(const TLogBookHeader& header, const std::vector<TLogRecord>& records) {
  std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
  bytes.append(reinterpret_cast<const char*>(records.data()), records.size() * kLogRecordSize);
  return bytes;
}

std::vector<int64_t> RingOrder(const TLogBookHeader& header, int64_t recordCount) {
  int64_t next = header.NextSlot;
  if (next < 1 || next > recordCount) next = 1;
  std::vector<int64_t> order;
  order.reserve(static_cast<size_t>(recordCount));
  for (int64_t i = next; i <= recordCount; ++i) order.push_back(i);
  for (int64_t i = 1; i < next; ++i) order.push_back(i);
  return order;
}

std::string ServiceFolder(const std::string& dataPath) {
  return platform::SubfolderPath(dataPath, platform::kServiceFolderName);
}

std::string LogBookPath(const std::string& dataPath) {
  return platform::SubfolderFilePath(dataPath, platform::kServiceFolderName, kLogBookFileName);
}

}  // namespace kx
