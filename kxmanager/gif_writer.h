// GIF pictures of pages through giflib, when the program was built with it.
#pragma once

#include <string>

class QImage;

namespace kxmanager {

bool GifWriterAvailable();
// Writes `image` as a GIF (a 1-bit page as two colours, others reduced to a palette of at most
// 256 colours); false with `error` set on failure, the file then removed.
bool WriteGif(const std::string& file, const QImage& image, std::string& error);

}  // namespace kxmanager
