// The product's names that other programs compare with: the title every caption of the suite's
// windows begins with (the engine and the sibling programs find a window by it), and the name of
// the virtual fax printer's CUPS queue, which cannot hold blanks.
#pragma once

#include <string_view>

namespace kx {

inline constexpr std::string_view kProductTitle = "MovraFax";
inline constexpr std::string_view kFaxPrinterQueue = "MovraFax";

}  // namespace kx
