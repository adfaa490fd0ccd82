// The editor's measurements as the status bar shows them, in the unit of the tool bar's unit box
// (0 pixels, 1 inches, 2 millimetres) at the fax resolutions, 204 dots per inch across and 196
// down; the factors turn display pixels into page pixels.
#pragma once

#include <string>

namespace kxmanager {

enum TReadoutUnit : int { ruPixels = 0, ruInches = 1, ruMillimetres = 2 };
inline constexpr double kFaxDpiX = 204;
inline constexpr double kFaxDpiY = 196;

// A length of `pixels` page pixels along one axis in the unit: pixels as a whole number, inches
// with 2 decimals, millimetres with 1, with the locale's decimal separator.
std::string ReadoutLength(double pixels, bool vertical, int unit);
// "a; b" of a point and "a x b" of a size, both in display pixels times the factors.
std::string PointerPositionText(double a, double b, double fx, double fy, int unit);
std::string SelectionSizeText(double a, double b, double fx, double fy, int unit);
// The page's size in page pixels.
std::string ImageSizeText(int width, int height, int unit);

}  // namespace kxmanager
