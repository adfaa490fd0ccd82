// File-name helpers every reader of the library shares.
#pragma once

#include <string>
#include <string_view>

namespace kxcore32 {

// The part of `name` from its last "." on, or the whole name when it has none. The readers tell
// file kinds by it.
std::string_view FindFileExtension(std::string_view name);

// The extension lower-cased (ASCII), as the readers compare it.
std::string LowerExtension(std::string_view name);

}  // namespace kxcore32
