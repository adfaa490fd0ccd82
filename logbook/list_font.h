// The list font as [Report] Font keeps it: the programs' shared font and colour texts.
#pragma once

#include "client/common/font_text.h"

namespace logbook {

using kx::ColorToRGB;
using kx::ColorToString;
using kx::FontToText;
using kx::StringToColor;
using kx::TextToFont;
using kx::TFontSpec;

}  // namespace logbook
