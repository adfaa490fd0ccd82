// What kind of file a name denotes, by its extension (dot included, without regard to case).
#pragma once

#include <string_view>

namespace kx {

bool IsWaveFile(std::string_view name);       // .wav or .mix
bool IsScriptFile(std::string_view name);     // .kxa answering script
bool IsMixFile(std::string_view name);        // .mix voice playlist
bool IsTextFile(std::string_view name);       // .txt
bool IsTextOrMixFile(std::string_view name);  // .txt or .mix
bool IsTifFile(std::string_view name);        // .tif
// kxf, qfx, tif, kxc or pdf.
bool IsFaxDocumentFile(std::string_view name);

// The extension with its dot, or empty; only the file name part counts.
std::string_view ExtractFileExt(std::string_view name);
bool HasExtension(std::string_view name, std::string_view ext);

}  // namespace kx
