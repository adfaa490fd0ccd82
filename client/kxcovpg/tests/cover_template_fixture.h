// Cover-page templates made as the message manager makes them: a page bitmap joined by kxcore32
// into a .kxc document with its fields as the 36000 cover tag block.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "client/kxcovpg/cover_document.h"
#include "client/kxcovpg/cover_fields.h"
#include "kxcore32/kxcore32.h"
#include "platform/gdi/bitmap.h"

namespace kx::testing {

// kxcore32's exports as the library binds them at load, from the linked library.
inline TCoreExports LinkedCore() {
  TCoreExports core;
  core.glueFaxsExEx = &::GlueFaxsExEx;
  core.hBitmapFaxPageLoad = &::HBitmapFaxPageLoad;
  core.getFaxInfo = &::GetFaxInfo;
  core.getDescription = &::GetDescription;
  core.getTiffPageInfo = &::GetTiffPageInfo;
  core.getCoverTags = &::GetCoverTags;
  return core;
}

inline TCoverField TemplateField(uint32_t kind, std::string text, int32_t left, int32_t top, int32_t width,
                                 int32_t height, uint32_t format = 0x20, int32_t size = 14) {
  return MakeCoverField(kind, std::move(text), left, top, width, height, format, size, 204);
}

// The fields of the sample template: labels with values, a memo, page numbers, a frame line.
inline TCoverFields SampleFields() {
  return {
      TemplateField(0, "ФАКС", 700, 80, 400, 90, 0x21, 36),
      TemplateField(1, "Кому:", 120, 300, 1400, 60),
      TemplateField(2, "Куда:", 120, 380, 1400, 60),
      TemplateField(11, "Факс:", 120, 460, 1400, 60),
      TemplateField(3, "От кого:", 120, 560, 1400, 60),
      TemplateField(5, "Дата:", 120, 640, 700, 60),
      TemplateField(6, "Время:", 900, 640, 600, 60),
      TemplateField(10, "Страница", 120, 720, 500, 60),
      TemplateField(7, "из", 700, 720, 400, 60),
      TemplateField(8, "Просим подтвердить получение.\nС уважением,\nотдел снабжения", 120, 860, 1400, 300, 0x10),
  };
}

// A field of every kind a sending engine fills from its session, none that shows the time (so a
// page rendered later is the same).
inline TCoverFields SessionValueFields() {
  return {TemplateField(cfkAddressee, "Кому:", 120, 300, 1400, 60),
          TemplateField(cfkDestination, "Куда:", 120, 380, 1400, 60),
          TemplateField(cfkSender, "От:", 120, 460, 1400, 60),
          TemplateField(cfkOwnFaxId, "", 120, 540, 1400, 60),
          TemplateField(cfkFaxNumber, "", 120, 620, 1400, 60),
          TemplateField(cfkPageNumber, "", 120, 700, 500, 60),
          TemplateField(cfkPageCount, "", 700, 700, 500, 60)};
}

// A white fine page with a frame drawn near its edges.
inline HBITMAP TemplatePage(int32_t rows) {
  HBITMAP page = CreateNeedBitmap(1728, rows, 1, 2040, 1960);
  BITMAP shape{};
  platform::GetBitmapObject(page, &shape);
  auto* bits = static_cast<uint8_t*>(shape.bmBits);
  for (int32_t y = 40; y < rows - 40; ++y) {
    uint8_t* row = bits + size_t(rows - 1 - y) * size_t(shape.bmWidthBytes);
    const bool edge = y < 44 || y >= rows - 44;
    for (int32_t x = 40; x < 1688; ++x) {
      if (edge || x < 44 || x >= 1684) row[x / 8] = uint8_t(row[x / 8] & ~(0x80 >> (x % 8)));
    }
  }
  return page;
}

// Writes the template; the join's result (page count << 16 on success).
inline int32_t WriteTemplate(const std::string& path, const TCoverFields& fields, int32_t rows = 1400) {
  std::vector<CoverTagRecord> records = SplitCoverFields(fields);
  std::vector<uint8_t> bytes(COVER_TAG_BLOCK_BYTES(records.size()));
  auto* block = reinterpret_cast<CoverTagBlock*>(bytes.data());
  block->count = uint32_t(records.size());
  if (!records.empty()) std::memcpy(block->records, records.data(), records.size() * sizeof(CoverTagRecord));
  HBITMAP page = TemplatePage(rows);
  const HBITMAP list[2] = {page, 0};
  const int32_t result = GlueColorFaxs(path.c_str(), list, "Шаблон", nullptr, nullptr, nullptr, 0,
                                       GLUE_BITMAP_LIST | GLUE_FINE_BITMAPS | GLUE_COVER_TAGS, block);
  platform::DeleteBitmap(page);
  return result;
}

}  // namespace kx::testing
