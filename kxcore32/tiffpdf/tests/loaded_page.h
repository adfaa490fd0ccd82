// What a page loader gave: its 64-bit result and the bitmap it made, freed with the record.
#pragma once

#include <stdint.h>

#include "platform/gdi/bitmap.h"

namespace kxcore32::testing {

struct LoadedPage {
    int64_t result = 0;
    HBITMAP bitmap = 0;
    BITMAP object{};
    BitmapSize dimension{};

    LoadedPage() = default;
    LoadedPage(const LoadedPage&) = delete;
    LoadedPage& operator=(const LoadedPage&) = delete;
    ~LoadedPage() {
        if (bitmap) platform::DeleteBitmap(bitmap);
    }

    // Reads the bitmap's object and dimension once the loader has run.
    void Describe() {
        if (!bitmap) return;
        platform::GetBitmapObject(bitmap, &object);
        platform::GetBitmapDimension(bitmap, &dimension);
    }

    int32_t Rows() const { return int32_t(result) & 0xFFFF; }
    int Attribute() const { return int((result >> 32) & 0xFF); }
    int Quality() const { return int((result >> 40) & 0xFF); }
    int CodingClass() const { return int((result >> 48) & 0xFF); }
    // Row `top` counted from the top of the picture.
    const uint8_t* Row(int top) const {
        return static_cast<const uint8_t*>(object.bmBits) + size_t(object.bmHeight - 1 - top) * object.bmWidthBytes;
    }
};

}  // namespace kxcore32::testing
