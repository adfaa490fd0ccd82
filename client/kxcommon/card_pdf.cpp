/*
 * Draws a laid-out card into a one-page PDF with cairo, and supplies the page metrics and font
 * measurements that a layout can be built from. Layout coordinates are printer dots counted from
 * the margin corner; the writer scales them to PDF points, so one layout fits any resolution.
 * Measuring and drawing go through the same font setup, which keeps measured sizes equal to drawn
 * ones. The card's bitmap is converted to a cairo image in memory before it is painted over the
 * text.
 */
#include "client/kxcommon/card_pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/gdi/bitmap.h"

namespace kx {

namespace {

constexpr const char* kCardFace = "Arial";

// One deleter with an overload per cairo type, so every early return releases what was created.
struct TCairoDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
  void operator()(cairo_font_options_t* o) const { cairo_font_options_destroy(o); }
};
template <typename T>
using TCairo = std::unique_ptr<T, TCairoDeleter>;

// Outline metrics, so that what is measured is what the PDF shows at any printer resolution.
void SetCardFont(cairo_t* cr, int32_t emPixels, bool bold) {
  TCairo<cairo_font_options_t> options(cairo_font_options_create());
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(cr, options.get());
  cairo_select_font_face(cr, kCardFace, CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, emPixels);
}

// The page bitmap as cairo's 32-bit rows, top-down. Null for a bitmap the layer cannot describe.
TCairo<cairo_surface_t> ImageOf(HBITMAP bitmap) {
  // Only 1, 4, 8 and 24 bits per pixel with directly readable bits are accepted; anything else
  // gives null, and the card is then written without picture or frame.
  BITMAP shape{};
  if (!bitmap || !platform::GetBitmapObject(bitmap, &shape) || !shape.bmBits || shape.bmWidth <= 0 ||
      shape.bmHeight <= 0) {
    return nullptr;
  }
  const int32_t bits = shape.bmBitsPixel;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return nullptr;
  // 2, 16 or 256 palette entries, zeroed first so that entries the call leaves unfilled read as
  // black; 24-bit pixels carry their own colour.
  std::vector<RGBQUAD> colours(bits <= 8 ? size_t{1} << bits : 0);
  if (!colours.empty()) platform::GetDibColorTable(bitmap, 0, static_cast<uint32_t>(colours.size()), colours.data());
  TCairo<cairo_surface_t> image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, shape.bmWidth, shape.bmHeight));
  if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  cairo_surface_flush(image.get());
  uint8_t* out = cairo_image_surface_get_data(image.get());
  const int stride = cairo_image_surface_get_stride(image.get());
  const auto* rows = static_cast<const uint8_t*>(shape.bmBits);
  for (int32_t y = 0; y < shape.bmHeight; ++y) {
    // The source rows are read bottom-up: with a height of 3, output row 0 comes from stored row
    // 2.
    const uint8_t* row = rows + size_t(shape.bmHeight - 1 - y) * size_t(shape.bmWidthBytes);
    auto* pixel = reinterpret_cast<uint32_t*>(out + size_t(y) * size_t(stride));
    for (int32_t x = 0; x < shape.bmWidth; ++x) {
      uint32_t r, g, b;
      if (bits == 24) {
        b = row[x * 3];
        g = row[x * 3 + 1];
        r = row[x * 3 + 2];
      } else {
        uint32_t index = 0;
        if (bits == 8) index = row[x];
        // The leftmost pixel sits in the highest bits: at 4 bits x = 1 is the low half of byte 0,
        // at 1 bit x = 9 is bit 6 of byte 1.
        if (bits == 4) index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
        if (bits == 1) index = (row[x / 8] >> (7 - x % 8)) & 1;
        const RGBQUAD c = index < colours.size() ? colours[index] : RGBQUAD{0, 0, 0, 0};
        r = c.rgbRed;
        g = c.rgbGreen;
        b = c.rgbBlue;
      }
      pixel[x] = r << 16 | g << 8 | b;
    }
  }
  // The pixels were written behind cairo's back, so it must be told before the surface is used as
  // a source.
  cairo_surface_mark_dirty(image.get());
  return image;
}

}  // namespace

// Margins are taken off both sides and fractions of a dot are dropped. A 36-point left margin at
// 300 dpi gives offsetX = 36 * 300 / 72 = 150.
TCardPage DefaultCardPage(int32_t dpi) {
  TCardPage page;
  page.dpiX = dpi;
  page.metrics.dpiY = dpi;
  page.metrics.horzRes = static_cast<int32_t>((page.widthPoints - 2 * page.leftPoints) * dpi / 72);
  page.metrics.vertRes = static_cast<int32_t>((page.heightPoints - 2 * page.topPoints) * dpi / 72);
  page.metrics.offsetX = static_cast<int32_t>(page.leftPoints * dpi / 72);
  page.metrics.offsetY = static_cast<int32_t>(page.topPoints * dpi / 72);
  return page;
}

// Measures in bold. The outputs are set only on success, and the width is the advance of the
// letter, not its inked extent.
bool MeasureCardFont(int32_t emPixels, int32_t* textHeight, int32_t* widthOfA) {
  // Nothing is drawn here; a context just needs some surface to exist.
  TCairo<cairo_surface_t> scratch(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
  TCairo<cairo_t> cr(cairo_create(scratch.get()));
  SetCardFont(cr.get(), emPixels, true);
  cairo_font_extents_t font{};
  cairo_font_extents(cr.get(), &font);
  cairo_text_extents_t a{};
  cairo_text_extents(cr.get(), "a", &a);
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS || font.ascent + font.descent <= 0) return false;
  *textHeight = static_cast<int32_t>(std::lround(font.ascent + font.descent));
  *widthOfA = static_cast<int32_t>(std::lround(a.x_advance));
  return true;
}

bool WriteCardPdf(const std::string& path, const TCardLayout& layout, const TCardPage& page, HBITMAP image,
                  std::string* error) {
  TCairo<cairo_surface_t> surface(cairo_pdf_surface_create(path.c_str(), page.widthPoints, page.heightPoints));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    if (error) *error = cairo_status_to_string(cairo_surface_status(surface.get()));
    return false;
  }
  TCairo<cairo_t> cr(cairo_create(surface.get()));
  cairo_translate(cr.get(), page.leftPoints, page.topPoints);
  // Comes after the translation, so the margins stay in points while all later coordinates are
  // dots: at 600 dpi, 600 dots become 72 points, one inch.
  cairo_scale(cr.get(), 72.0 / page.dpiX, 72.0 / page.metrics.dpiY);
  cairo_set_source_rgb(cr.get(), 0, 0, 0);
  for (const TCardLine& line : layout.lines) {
    SetCardFont(cr.get(), layout.fontHeight, line.bold);
    cairo_font_extents_t font{};
    cairo_font_extents(cr.get(), &font);
    // cairo places text by its baseline, while line.y is the top of the line, hence the added
    // ascent.
    cairo_move_to(cr.get(), line.x, line.y + font.ascent);
    cairo_show_text(cr.get(), line.text.c_str());
  }
  if (layout.image) {
    if (TCairo<cairo_surface_t> picture = ImageOf(image)) {
      const TCardImage& box = *layout.image;
      const int w = cairo_image_surface_get_width(picture.get());
      const int h = cairo_image_surface_get_height(picture.get());
      cairo_save(cr.get());
      cairo_translate(cr.get(), box.x, box.y);
      cairo_scale(cr.get(), double(box.width) / w, double(box.height) / h);
      cairo_set_source_surface(cr.get(), picture.get(), 0, 0);
      cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_GOOD);
      cairo_paint(cr.get());
      cairo_restore(cr.get());
      cairo_set_line_width(cr.get(), 1);
      // The half-dot shift keeps the one-dot frame outside the picture: for x = 10 and width 100
      // the strokes cover 9 to 10 and 110 to 111.
      cairo_rectangle(cr.get(), box.x - 0.5, box.y - 0.5, box.width + 1, box.height + 1);
      cairo_stroke(cr.get());
    }
  }
  cairo_show_page(cr.get());
  // The context goes first, then finishing writes out the rest of the file; only after that does
  // the status include late write errors.
  cr.reset();
  cairo_surface_finish(surface.get());
  const cairo_status_t status = cairo_surface_status(surface.get());
  if (status != CAIRO_STATUS_SUCCESS) {
    if (error) *error = cairo_status_to_string(status);
    return false;
  }
  return true;
}

}  // namespace kx
