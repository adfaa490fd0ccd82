// The samples of colour and grey fax pages. A JPEG page travels in CIELab under the D50
// illuminant, 8 bits a sample in the default ranges of colour fax (L* 0..100, a* -85..85,
// b* -75..125); a grey page carries L* alone. Bitmaps hold sRGB (blue-green-red) or sRGB grey.
#pragma once

#include <cstdint>

namespace kxcore32 {

// One row of `width` pixels each way. Lab rows are L, a, b interleaved; grey rows one byte a
// pixel.
void BgrRowToLab(const uint8_t* bgr, uint8_t* lab, int width);
void GreyRowToLightness(const uint8_t* grey, uint8_t* lightness, int width);
void LabRowToBgr(const uint8_t* lab, uint8_t* bgr, int width);
void LabRowToRgb(const uint8_t* lab, uint8_t* rgb, int width);
void LightnessRowToGrey(const uint8_t* lightness, uint8_t* grey, int width);
// The same samples as rows of their own: L, a and b each `width` bytes.
void BgrRowToLabPlanes(const uint8_t* bgr, uint8_t* l, uint8_t* a, uint8_t* b, int width);
void LabPlanesToRgb(const uint8_t* l, const uint8_t* a, const uint8_t* b, uint8_t* rgb, int width);

// The sample of one sRGB colour, for tests and tables: L, a, b.
void RgbToLab(uint8_t r, uint8_t g, uint8_t b, uint8_t lab[3]);

}  // namespace kxcore32
