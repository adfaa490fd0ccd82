/*
 * Turns pixel lengths into status bar text through one routine that the point, size and page texts
 * share, the first value measured across and the second down.
 */
#include "kxmanager/editor/editor_readouts.h"

#include <QLocale>
#include <QString>

#include <cmath>

namespace kxmanager {

namespace {

// Without group separators a length above a thousand prints as one unbroken number.
QLocale Numbers() {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale;
}

}  // namespace

// For example, 1728 pixels across are 1728 / 204 = 8.47 inches or 215.2 millimetres. An unknown
// unit falls back to whole pixels.
std::string ReadoutLength(double pixels, bool vertical, int unit) {
  const double dpi = vertical ? kFaxDpiY : kFaxDpiX;
  switch (unit) {
    case ruInches: return Numbers().toString(pixels / dpi, 'f', 2).toStdString();
    case ruMillimetres: return Numbers().toString(pixels * 25.4 / dpi, 'f', 1).toStdString();
    default: return std::to_string(std::lround(pixels));
  }
}

std::string PointerPositionText(double a, double b, double fx, double fy, int unit) {
  return ReadoutLength(a * fx, false, unit) + "; " + ReadoutLength(b * fy, true, unit);
}

std::string SelectionSizeText(double a, double b, double fx, double fy, int unit) {
  return ReadoutLength(a * fx, false, unit) + "x" + ReadoutLength(b * fy, true, unit);
}

std::string ImageSizeText(int width, int height, int unit) { return SelectionSizeText(width, height, 1, 1, unit); }

}  // namespace kxmanager
