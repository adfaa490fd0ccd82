// What the drawing contexts of the layer need of a bitmap beyond the public calls: its rows and
// colour table, kept alive while a drawing call uses them even if another thread deletes the
// handle meanwhile.
#pragma once

#include <memory>

#include "platform/gdi/gdi_types.h"

namespace platform::internal {

struct BitmapView {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    int32_t rowBytes = 0;
    uint8_t* bits = nullptr;  // bottom-up rows
    RGBQUAD colors[256] = {};
    uint32_t colorCount = 0;
    std::shared_ptr<void> keepAlive;
};

// False for a handle that is not a live bitmap.
bool ViewBitmap(HBITMAP bitmap, BitmapView* view);

}  // namespace platform::internal
