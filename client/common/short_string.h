// Length-prefixed ("short") strings and NUL-terminated text fields of the system's binary records.
// The bytes stay in the file's code page (Windows-1251); conversion to UTF-8 is the caller's.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace kx {

// A short string field of `size` bytes holds at most size - 1 characters after its length byte;
// a length byte that claims more is clamped, so a damaged record never reads past its field.
inline std::string ShortStringText(const uint8_t* field, size_t size) {
  size_t length = std::min<size_t>(field[0], size - 1);
  return std::string(reinterpret_cast<const char*>(field + 1), length);
}

template <size_t N>
std::string ShortStringText(const uint8_t (&field)[N]) {
  return ShortStringText(field, N);
}

// Stores `text` cut to the field's capacity; the bytes after it are zeroed.
inline void SetShortString(uint8_t* field, size_t size, std::string_view text) {
  size_t length = std::min(text.size(), size - 1);
  std::memset(field, 0, size);
  field[0] = static_cast<uint8_t>(length);
  std::memcpy(field + 1, text.data(), length);
}

template <size_t N>
void SetShortString(uint8_t (&field)[N], std::string_view text) {
  SetShortString(field, N, text);
}

// A NUL-terminated field; a field without its NUL reads up to its end.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// Stores `text` cut to N - 1 bytes and NUL-terminated; the bytes after it are zeroed.
template <size_t N>
void SetFieldText(char (&field)[N], std::string_view text) {
  size_t length = std::min(text.size(), N - 1);
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), length);
}

}  // namespace kx
