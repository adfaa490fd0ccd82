// The drawing contexts' shared parts inside the layer: the context record, the pixel movers and
// the font objects the text drawing keeps.
#pragma once

#include <memory>
#include <mutex>

#include "platform/gdi/dc.h"
#include "platform/gdi/handle_table.h"
#include "platform/gdi/surface.h"

namespace platform::internal {

struct Context {
    std::mutex lock;
    HBITMAP bitmap = 0;
    HBRUSH brush = 0;
    HPEN pen = 0;
    HFONT font = 0;  // 0: the default font
    int32_t stretchMode = kBlackOnWhite;
    COLORREF textColour = 0;
    COLORREF bkColour = 0xFFFFFF;
    int32_t bkMode = kOpaque;
    int32_t x = 0;
    int32_t y = 0;
};

HandleTable<Context>& Contexts();

// A context opened for drawing: locked, with its bitmap's view. Open() fails for a dead handle
// (context stays null) or a context without a bitmap (context set and locked).
struct Target {
    std::shared_ptr<Context> context;
    std::unique_lock<std::mutex> lock;
    BitmapView view;
    Surface surface;
    bool Open(HDC dc);
};

// The bitmap selected into a source context.
bool SourceOf(HDC dc, BitmapView* view, Surface* surface);
// Rows in memory described by a bitmap header with its colour table.
bool SurfaceOfDib(const void* bits, const BITMAPINFO* info, Surface* surface);

bool BrushColour(HBRUSH brush, COLORREF* colour);
bool PenOf(HPEN pen, int32_t* width, COLORREF* colour);

// Copies with a raster operation; `source` null for operations without one.
void Blit(const Surface& target, int32_t x, int32_t y, int32_t w, int32_t h, const Surface* source,
          int32_t sx, int32_t sy, uint32_t rop, COLORREF brush);
// Scales in a stretch mode; with `transparent` pixels of that colour are left out.
void Stretch(const Surface& target, int32_t x, int32_t y, int32_t w, int32_t h, const Surface& source,
             int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint32_t rop, int32_t mode, COLORREF brush,
             const COLORREF* transparent);

bool FontExists(HFONT font);
bool DeleteFont(HFONT font);

}  // namespace platform::internal
