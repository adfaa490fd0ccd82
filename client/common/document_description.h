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
// The calls from a program's bound kxcore32 exports (GetDescription, SetDescription,
// GlueFaxsExEx, Tiff2Pdf); an unbound one fails.
template <class TExports>
TDescriptionCalls DescriptionCallsOf(const TExports& exports) {
  TDescriptionCalls calls;
  calls.getDescription = exports.GetDescription;
  calls.setDescription = exports.SetDescription;
  calls.glue = [&exports](const char* out, const char* in, const char* description) {
    const char* inputs[] = {in, nullptr};
    return exports.GlueFaxsExEx ? exports.GlueFaxsExEx(out, inputs, description, nullptr, nullptr, nullptr, 0, 0, nullptr)
                                : -1;
  };
  calls.tiff2Pdf = [&exports](const char* out, const char* in, const char* subject) {
    return exports.Tiff2Pdf ? exports.Tiff2Pdf(out, in, subject, 0, 0) : -1;
  };
  return calls;
}
enum class TDescriptionWrite { kWritten, kNoTime, kFailed };
// Writes `text` (at most 63 characters) into the document keeping its modification time; a PDF is
// made anew: joined into a TIFF of a private folder of `tempFolder`, written as a PDF beside the
// document and renamed over it only when both steps succeeded. A document whose time cannot be
// read is left alone (kNoTime); a failure leaves it as it was (`error` says why).
TDescriptionWrite WriteDocumentDescription(const std::string& path, const std::string& text,
                                           const std::string& tempFolder, const TDescriptionCalls& calls,
                                           std::string* error);

}  // namespace kx
