// The version texts of a program file (client/common/version_info.h says how the suite's files
// carry them).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kx {

inline constexpr const char* kNoVersion = "0.0.0.0";

// The value of `item` (FileVersion, ProductVersion) under the file's first translation; "0.0.0.0"
// when the file carries no version texts, no translation, or a value shorter than 2 characters.
// None when the file cannot be read.
std::optional<std::string> ReadVersionText(const std::string& file, std::string_view item);

}  // namespace kx
