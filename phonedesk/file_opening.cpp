/*
 * Decides by MIME type whether a file named in a record may be opened. Refusals come first and win
 * over everything else; after that the type or one of its ancestors must be a known document type,
 * and whatever remains is refused.
 */
#include "phonedesk/file_opening.h"

#include <algorithm>
#include <string_view>

namespace phonedesk {

namespace {

constexpr std::string_view kRefused[] = {
    "application/x-executable", "application/x-sharedlib", "application/x-shellscript", "application/x-desktop",
    "application/x-ms-dos-executable", "application/x-msdownload", "application/x-msi", "application/x-java-archive",
    "application/x-perl", "application/x-ruby", "text/x-python", "text/x-python3", "application/javascript",
    "text/javascript", "application/x-csh", "text/x-script", "application/x-object", "application/vnd.microsoft.portable-executable",
};

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool IsDocument(std::string_view type) {
  if (StartsWith(type, "image/") || type == "text/plain" || type == "application/pdf" ||
      type == "application/postscript" || type == "application/rtf" || type == "text/rtf" ||
      type == "application/msword" || type == "text/html" || type == "text/csv" || type == "image/tiff")
    return true;
  return StartsWith(type, "application/vnd.oasis.opendocument.") ||
         StartsWith(type, "application/vnd.openxmlformats-officedocument.") || StartsWith(type, "application/vnd.ms-");
}

}  // namespace

bool MayOpenRecordFile(const std::string& mimeType, const std::vector<std::string>& ancestors, bool executable) {
  if (executable) return false;
  // Applied to the ancestors as well, so a type derived from a refused one is turned down even if
  // its own name is not listed.
  auto refused = [](std::string_view type) {
    return std::find(std::begin(kRefused), std::end(kRefused), type) != std::end(kRefused) ||
           StartsWith(type, "text/x-script");
  };
  if (refused(mimeType) || std::any_of(ancestors.begin(), ancestors.end(), refused)) return false;
  if (IsDocument(mimeType)) return true;
  // In the shared MIME database text types descend from text/plain, so accepting it as an ancestor
  // would let in every kind of source text. A file that is itself text/plain was accepted above.
  return std::any_of(ancestors.begin(), ancestors.end(), [](const std::string& a) {
    return IsDocument(a) && a != "text/plain";
  });
}

}  // namespace phonedesk
