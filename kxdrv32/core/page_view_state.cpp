/*
 * Deletes the bitmap handle, once, because holders share an uncopyable owner.
 */
#include "kxdrv32/core/page_view_state.h"

#include "platform/gdi/bitmap.h"

OwnedBitmap::~OwnedBitmap() { platform::DeleteBitmap(handle); }
