/*
 * Sorts file names into kinds by comparing the extension alone, so a file's content and existence
 * play no part.
 */
#include "client/common/file_kinds.h"

#include <array>

#include "client/common/text_utils.h"

namespace kx {

std::string_view ExtractFileExt(std::string_view name) {
  size_t dot = name.rfind('.');
  size_t slash = name.rfind('/');
  // A dot before the last slash belongs to a folder: "/a.b/fax" has no extension, while
  // "fax.tar.kxf" gives ".kxf". A name that is just ".kxf" counts as all extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return name.substr(dot);
}


bool HasExtension(std::string_view name, std::string_view ext) {
  return SameText(ExtractFileExt(name), ext);
}

bool IsWaveFile(std::string_view name) { return HasExtension(name, ".wav") || HasExtension(name, ".mix"); }
bool IsScriptFile(std::string_view name) { return HasExtension(name, ".kxa"); }
bool IsMixFile(std::string_view name) { return HasExtension(name, ".mix"); }
bool IsTextFile(std::string_view name) { return HasExtension(name, ".txt"); }
bool IsTextOrMixFile(std::string_view name) { return IsTextFile(name) || IsMixFile(name); }
bool IsTifFile(std::string_view name) { return HasExtension(name, ".tif"); }

// Voice and text files are left out, so a name matches at most one of IsFaxDocumentFile and
// IsWaveFile.
bool IsFaxDocumentFile(std::string_view name) {
  static constexpr std::array<std::string_view, 5> kFaxDocumentExts = {".kxf", ".qfx", ".tif", ".kxc", ".pdf"};
  for (auto ext : kFaxDocumentExts)
    if (HasExtension(name, ext)) return true;
  return false;
}

}  // namespace kx
