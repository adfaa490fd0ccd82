// Rewriting the description a fax document carries, its modification time kept: the log book's
// details panel and the message manager's description bar both write it so.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <string>

namespace kx {

// The longest description a document keeps, in characters.
inline constexpr size_t kDescriptionChars = 63;

// kxcore32's calls the description rewrite needs.
struct TDescriptionCalls {
  std::function<int32_t(const char* path, char* out)> getDescription;
  std::function<int32_t(const char* path, const char* text)> setDescription;
  std::function<int32_t(const char* out, const char* in, const char* description)> glue;  // one input
  std::function<int32_t(const char* out, const char* in, const char* subject)> tiff2Pdf;
};
enum class TDescriptionWrite { kWritten, kNoTime, kFailed };
// Writes `text` (at most 63 characters) into the document keeping its modification time; a PDF is
// made anew: joined into a TIFF of a private folder of `tempFolder`, written as a PDF beside the
// document and renamed over it only when both steps succeeded. A document whose time cannot be
// read is left alone (kNoTime); a failure leaves it as it was (`error` says why).
TDescriptionWrite WriteDocumentDescription(const std::string& path, const std::string& text,
                                           const std::string& tempFolder, const TDescriptionCalls& calls,
                                           std::string* error);

}  // namespace kx
