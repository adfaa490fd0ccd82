/*
 * Turns a picture into a single-image GIF through giflib, or reports failure when built without
 * it. The picture is first brought to one byte per pixel with a colour table, which becomes the
 * file's palette, and the rows are then written top to bottom. A failing step skips the remaining
 * writes, but the clean-up still runs.
 */
#include "kxmanager/gif_writer.h"

#include <QImage>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>

#ifdef KX_HAVE_GIFLIB
#include <gif_lib.h>
#endif

namespace kxmanager {

#ifdef KX_HAVE_GIFLIB

bool GifWriterAvailable() { return true; }

bool WriteGif(const std::string& file, const QImage& source, std::string& error) {
  QImage image = source.format() == QImage::Format_Mono || source.format() == QImage::Format_MonoLSB ||
                         source.format() == QImage::Format_Indexed8
                     ? source.convertToFormat(QImage::Format_Indexed8)
                     : source.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
  if (image.isNull()) {
    error = "no picture";
    return false;
  }
  const QList<QRgb> table = image.colorTable();
  // The palette's size is a power of two, at least 2.
  int bits = 1;
  while ((1 << bits) < table.size()) ++bits;
  // Entries past the picture's own colours stay black: 5 colours give 3 bits and 8 entries, the
  // last 3 unused.
  std::vector<GifColorType> colors(size_t{1} << bits, GifColorType{0, 0, 0});
  for (qsizetype i = 0; i < table.size(); ++i)
    colors[i] = GifColorType{static_cast<GifByteType>(qRed(table[i])), static_cast<GifByteType>(qGreen(table[i])),
                             static_cast<GifByteType>(qBlue(table[i]))};

  // With O_EXCL an existing file makes the open fail and is left as it was, so the removals below
  // only ever delete a file created here.
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  int code = 0;
  GifFileType* gif = EGifOpenFileHandle(fd, &code);
  if (!gif) {
    close(fd);
    std::filesystem::remove(file);
    error = GifErrorString(code);
    return false;
  }
  ColorMapObject* map = GifMakeMapObject(1 << bits, colors.data());
  bool ok = map && EGifPutScreenDesc(gif, image.width(), image.height(), bits, 0, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, image.width(), image.height(), false, nullptr) == GIF_OK;
  for (int y = 0; ok && y < image.height(); ++y)
    ok = EGifPutLine(gif, const_cast<GifPixelType*>(image.constScanLine(y)), image.width()) == GIF_OK;
  // Read before closing, because EGifCloseFile frees gif.
  if (!ok) code = gif->Error;
  GifFreeMapObject(map);
  // Closing writes the trailer; its failure is a failed file too.
  int closeCode = 0;
  // The close runs even after an earlier failure, since it also releases the descriptor; the first
  // error's code is kept.
  if (EGifCloseFile(gif, &closeCode) != GIF_OK && ok) {
    ok = false;
    code = closeCode;
  }
  if (!ok) {
    error = GifErrorString(code) ? GifErrorString(code) : "GIF";
    std::filesystem::remove(file);
  }
  return ok;
}

#else

bool GifWriterAvailable() { return false; }

bool WriteGif(const std::string&, const QImage&, std::string& error) {
  error = "GIF";
  return false;
}

#endif

}  // namespace kxmanager
