// Cover pages given as .bmp pictures: the picture as a black-and-white page bitmap.
#pragma once

#include <string>

#include "platform/gdi/gdi_types.h"

namespace kx {

// An uncompressed Windows bitmap file (1, 4, 8, 24 or 32 bits a pixel) as a 1-bit bitmap whose
// pixels take the nearer of black and white; its dimension is the file's resolution in tenths
// of a dot per inch (0 when the file gives none). 0 when the file cannot be read or is not such
// a picture.
HBITMAP LoadMonochromeBmp(const std::string& path);

}  // namespace kx
