#include "client/common/mime_text.h"

#include <algorithm>
#include <cstdint>

namespace kx {

std::string Base64(std::string_view in, bool wrap) {
  static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve(in.size() * 4 / 3 + in.size() / 38 + 8);
  size_t column = 0;
  auto put = [&](char a, char b, char c, char d) {
    if (wrap && column == 76) {
      out += "\r\n";
      column = 0;
    }
    out += a;
    out += b;
    out += c;
    out += d;
    column += 4;
  };
  size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    uint32_t v = (uint32_t(uint8_t(in[i])) << 16) | (uint32_t(uint8_t(in[i + 1])) << 8) | uint8_t(in[i + 2]);
    put(t[v >> 18], t[(v >> 12) & 63], t[(v >> 6) & 63], t[v & 63]);
  }
  if (i + 1 == in.size()) {
    uint32_t v = uint32_t(uint8_t(in[i])) << 16;
    put(t[v >> 18], t[(v >> 12) & 63], '=', '=');
  } else if (i + 2 == in.size()) {
    uint32_t v = (uint32_t(uint8_t(in[i])) << 16) | (uint32_t(uint8_t(in[i + 1])) << 8);
    put(t[v >> 18], t[(v >> 12) & 63], t[(v >> 6) & 63], '=');
  }
  return out;
}

std::string HeaderText(std::string_view utf8) {
  std::string clean;
  for (char c : utf8) clean += (c == '\r' || c == '\n') ? ' ' : c;
  const bool ascii = std::all_of(clean.begin(), clean.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return ascii ? clean : "=?UTF-8?B?" + Base64(clean) + "?=";
}

std::string QuotedName(std::string_view utf8) {
  const std::string text = HeaderText(utf8);
  // An encoded word stands alone: inside quotes a reader would not decode it.
  if (text.starts_with("=?")) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace kx
