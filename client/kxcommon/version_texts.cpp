#include "client/kxcommon/version_texts.h"

#include <cstring>
#include <fstream>
#include <map>
#include <vector>

#include "client/common/text_utils.h"
#include "client/common/version_info.h"

namespace kx {

namespace {

constexpr uint64_t kMaxVersionBytes = 65536;

uint64_t Le(const std::vector<uint8_t>& bytes, uint64_t at, int size) {
  uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[at + uint64_t(i)];
  return value;
}

// The contents of the named section of a little-endian ELF file; empty when it has none.
std::string ElfSection(std::ifstream& in, std::string_view wanted) {
  std::vector<uint8_t> head(64);
  in.read(reinterpret_cast<char*>(head.data()), 64);
  if (in.gcount() < 52 || std::memcmp(head.data(), "\x7F" "ELF", 4) != 0 || head[5] != 1) return {};
  const bool wide = head[4] == 2;
  if (!wide && head[4] != 1) return {};
  const uint64_t tableAt = wide ? Le(head, 0x28, 8) : Le(head, 0x20, 4);
  const uint64_t entrySize = Le(head, wide ? 0x3A : 0x2E, 2);
  const uint64_t count = Le(head, wide ? 0x3C : 0x30, 2);
  const uint64_t namesIndex = Le(head, wide ? 0x3E : 0x32, 2);
  // A section header is 40 or 64 bytes; a larger claimed size is a damaged file, not a reason to
  // read gigabytes.
  if (tableAt == 0 || count == 0 || namesIndex >= count || entrySize < (wide ? 64u : 40u) || entrySize > 256) return {};
  std::vector<uint8_t> table(entrySize * count);
  in.clear();
  in.seekg(static_cast<std::streamoff>(tableAt));
  in.read(reinterpret_cast<char*>(table.data()), static_cast<std::streamsize>(table.size()));
  if (static_cast<uint64_t>(in.gcount()) != table.size()) return {};
  auto field = [&](uint64_t index, uint64_t at32, uint64_t at64) {
    const uint64_t base = index * entrySize;
    return wide ? Le(table, base + at64, 8) : Le(table, base + at32, 4);
  };
  auto read = [&](uint64_t offset, uint64_t size) {
    std::string bytes(size, '\0');
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return bytes;
  };
  const uint64_t namesSize = std::min(field(namesIndex, 0x14, 0x20), kMaxVersionBytes);
  const std::string names = read(field(namesIndex, 0x10, 0x18), namesSize);
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t nameAt = Le(table, i * entrySize, 4);
    if (nameAt >= names.size()) continue;
    if (std::string_view(names.c_str() + nameAt) != wanted) continue;
    const uint64_t size = field(i, 0x14, 0x20);
    if (size > kMaxVersionBytes) return {};
    return read(field(i, 0x10, 0x18), size);
  }
  return {};
}

std::map<std::string, std::string, std::less<>> VersionValues(const std::string& section) {
  std::map<std::string, std::string, std::less<>> values;
  size_t at = 0;
  while (at < section.size()) {
    size_t end = section.find_first_of("\n", at);
    if (end == std::string::npos) end = section.size();
    std::string_view line(section.data() + at, end - at);
    if (const size_t eq = line.find('='); eq != std::string_view::npos) {
      values.emplace(std::string(line.substr(0, eq)), std::string(line.substr(eq + 1)));
    }
    at = end + 1;
  }
  return values;
}

}  // namespace

std::optional<std::string> ReadVersionText(const std::string& file, std::string_view item) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string section = ElfSection(in, KX_VERSION_SECTION);
  section.resize(strnlen(section.c_str(), section.size()));
  const auto values = VersionValues(section);
  const auto translation = values.find("\\VarFileInfo\\Translation");
  if (translation == values.end() || translation->second.size() < 8) return std::string(kNoVersion);
  const std::string name = "\\StringFileInfo\\" + translation->second.substr(0, 8) + "\\" + std::string(item);
  const auto value = values.find(name);
  if (value == values.end() || value->second.size() < 2) return std::string(kNoVersion);
  return value->second;
}

}  // namespace kx
