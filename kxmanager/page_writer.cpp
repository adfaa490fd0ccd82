#include "kxmanager/page_writer.h"

#include <filesystem>
#include <memory>

#include "client/common/file_kinds.h"
#include "client/common/lang_unit.h"
#include "client/common/paths.h"
#include "client/common/record_file.h"
#include "kxcore32/documents/packed_fax_info.h"
#include "kxmanager/coded_page_copy.h"
#include "kxmanager/manager_libraries.h"
#include "kxmanager/page_viewer.h"
#include "platform/gdi/bitmap.h"

namespace kxmanager {

namespace fs = std::filesystem;

namespace {

struct TBitmap {
  HBITMAP handle = 0;
  TBitmap() = default;
  explicit TBitmap(HBITMAP h) : handle(h) {}
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;
  ~TBitmap() {
    if (handle) platform::DeleteBitmap(handle);
  }
};

std::string WriteError(const std::string& detail = {}) {
  std::string text = kx::GetLangConst("Ошибка записи файла", "ErWrite", kx::lsMovraFax);
  return detail.empty() ? text : text + ": " + detail;
}

std::string PageError(int32_t page) {
  return kx::GetLangConst("Ошибка загрузки стр.:", "cErrorLoadPage", kx::lsManager) + " " + std::to_string(page);
}

// A page as a bitmap and the loader's attributes: bit 0 fine, byte 1 the JPEG quality.
bool Load(const std::string& file, int32_t page, TBitmap& bitmap, uint32_t& attributes) {
  if (!Exports.HBitmapFaxPageLoad) return false;
  const int64_t loaded = Exports.HBitmapFaxPageLoad(file.c_str(), &bitmap.handle, page, 0);
  attributes = static_cast<uint32_t>(static_cast<uint64_t>(loaded) >> 32);
  return static_cast<int32_t>(loaded) >= 0 && bitmap.handle;
}

// The joiner's coding of a page coded anew: the coding it was loaded from (the loader's coding
// class, bits 16-23 of the attributes: black-and-white in bits 12-15, grey and colour in bits
// 16-19) and, for JPEG, the quality it had.
int32_t CodingFlags(uint32_t attributes) {
  const int32_t quality = (static_cast<int32_t>((attributes >> 8) & 0xFF) / 5) << 20;
  switch ((attributes >> 16) & 0xFF) {
    case 1: return 0x11000;            // PackBits
    case 2: return 0x22000;            // LZW
    case 3: return 0x3000;             // Group 3, one-dimensional
    case 4: return 0x4000;             // Group 3, two-dimensional
    case 5: return 0x50000 | quality;  // JPEG in CIE L*a*b*
    case 6: return 0x60000 | quality;  // JPEG
    default: return 0;
  }
}

// The rows [top, top + rows) of a bitmap as a bitmap of their own, with its dimension.
HBITMAP Rows(HBITMAP source, int32_t top, int32_t rows) {
  BITMAP info{};
  BitmapSize dimension{};
  if (!platform::GetBitmapObject(source, &info) || !Exports.CreateNeedBitmap || !Exports.StretchHBitmap2HBitmap) return 0;
  platform::GetBitmapDimension(source, &dimension);
  HBITMAP part = Exports.CreateNeedBitmap(info.bmWidth, rows, info.bmBitsPixel, dimension.cx, dimension.cy);
  if (part) Exports.StretchHBitmap2HBitmap(part, 0, 0, info.bmWidth, rows, source, 0, top, info.bmWidth, rows);
  return part;
}

// One page below the other, as wide as the first, the deeper of the two depths.
HBITMAP Joined(HBITMAP upper, HBITMAP lower) {
  BITMAP a{}, b{};
  BitmapSize dimension{};
  if (!platform::GetBitmapObject(upper, &a) || !platform::GetBitmapObject(lower, &b) || !Exports.CreateNeedBitmap ||
      !Exports.StretchHBitmap2HBitmap)
    return 0;
  platform::GetBitmapDimension(upper, &dimension);
  const int32_t ha = std::abs(a.bmHeight), hb = std::abs(b.bmHeight);
  HBITMAP both = Exports.CreateNeedBitmap(a.bmWidth, ha + hb, std::max(a.bmBitsPixel, b.bmBitsPixel), dimension.cx, dimension.cy);
  if (!both) return 0;
  Exports.StretchHBitmap2HBitmap(both, 0, 0, a.bmWidth, ha, upper, 0, 0, a.bmWidth, ha);
  const int32_t w = std::min<int32_t>(a.bmWidth, b.bmWidth);
  Exports.StretchHBitmap2HBitmap(both, 0, ha, w, hb, lower, 0, 0, w, hb);
  return both;
}

// Makes a document of `temp` (a TIFF) the `target`: synced, with the target's mode and, when
// asked, its time, renamed over it; a PDF target gets the pages as PDF first.
TWriteResult Replace(const std::string& temp, const std::string& target, const std::string& description, bool keepTime) {
  TWriteResult result;
  std::error_code error;
  std::string finished = temp;
  if (kx::HasExtension(target, ".pdf")) {
    finished = MakeTempName(target);
    const int32_t made = Exports.Tiff2Pdf ? Exports.Tiff2Pdf(finished.c_str(), temp.c_str(), description.c_str(), 0, 0) : -1;
    fs::remove(temp, error);
    if (made != 0) {
      fs::remove(finished, error);
      result.error = WriteError(std::to_string(made));
      return result;
    }
  } else if (description.empty() && Exports.SetDescription) {
    // The joining puts its template's words where no description is given; the document had
    // none and keeps none.
    Exports.SetDescription(temp.c_str(), "");
  }
  kx::TRecordFile file(1);
  if (!file.Open(finished, kx::TRecordFile::Mode::ReadWrite) || !file.Sync()) {
    fs::remove(finished, error);
    result.error = WriteError(file.Error());
    return result;
  }
  file.Close();
  if (fs::exists(target)) {
    fs::permissions(finished, fs::status(target).permissions(), error);
    if (keepTime) fs::last_write_time(finished, fs::last_write_time(target), error);
  }
  std::string renameError;
  if (!kx::RenameOver(finished, target, &renameError)) {
    fs::remove(finished, error);
    result.error = WriteError(renameError);
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace

std::string MakeTempName(const std::string& path) {
  const std::string folder = kx::ExtractFilePath(path);
  std::string ext(kx::ExtractFileExt(path));
  const std::string name = kx::ExtractFileName(path);
  const std::string made = kx::CreateUniqueTemporary(folder, "." + name.substr(0, name.size() - ext.size()) + ".",
                                                     ext.empty() ? ".tmp" : ext);
  if (!made.empty()) fs::remove(made);
  return made;
}

std::vector<TPageSource> AllPages(int32_t count) {
  std::vector<TPageSource> pages;
  for (int32_t page = 1; page <= count; ++page) pages.push_back({page});
  return pages;
}

std::vector<TPageSource> WithoutPage(int32_t count, int32_t left) {
  std::vector<TPageSource> pages;
  for (int32_t page = 1; page <= count; ++page)
    if (page != left) pages.push_back({page});
  return pages;
}

std::vector<TPageSource> ReorderedPages(const std::vector<int32_t>& order, bool coverFirst) {
  std::vector<TPageSource> pages;
  if (coverFirst) pages.push_back({1});
  for (int32_t page : order)
    if (!(coverFirst && page == 1)) pages.push_back({page});
  return pages;
}

bool SplitRowAllowed(int32_t row, int32_t height) { return row >= 16 && row <= height - 16; }

TWriteResult WritePages(const std::string& source, const std::vector<TPageSource>& pages, const std::string& target,
                        const std::string& description, bool keepTime, const TCoverFieldValues* coverValues) {
  TWriteResult result;
  if (kx::HasExtension(target, ".kxf")) {
    result.error = kx::GetLangConst("Операции со страницами документа этого формата недоступны", "cKxfPagesRefused",
                                    kx::lsManager);
    return result;
  }
  if (pages.empty()) {
    result.error = WriteError();
    return result;
  }
  // The pages are written as TIFF; a PDF is made of them at the end.
  std::string temp = MakeTempName(kx::HasExtension(target, ".pdf") ? target + ".tif" : target);
  if (temp.empty()) {
    result.error = WriteError(kx::ExtractFilePath(target));
    return result;
  }
  const int32_t records = Exports.GetOldCPIFDCount ? Exports.GetOldCPIFDCount(source.c_str(), 1) : 0;
  auto fail = [&](int32_t page, std::string error) {
    std::error_code removal;
    fs::remove(temp, removal);
    result.failedPage = page;
    result.error = std::move(error);
    return result;
  };
  for (size_t i = 0; i < pages.size(); ++i) {
    const TPageSource& p = pages[i];
    // Output page 1 carries the cover records given for it, or those of the source's page 1 when
    // it is that page.
    std::unique_ptr<uint8_t[]> block;
    if (i == 0 && p.coverTags) {
      if (!p.coverTags->empty()) {
        block = std::make_unique<uint8_t[]>(COVER_TAG_BLOCK_BYTES(p.coverTags->size()));
        auto* tags = reinterpret_cast<CoverTagBlock*>(block.get());
        tags->count = static_cast<uint32_t>(p.coverTags->size());
        std::copy(p.coverTags->begin(), p.coverTags->end(), tags->records);
      }
    } else if (i == 0 && p.page == 1 && !p.renderCover && records > 0 && Exports.GetOldCPIFD) {
      block = std::make_unique<uint8_t[]>(COVER_TAG_BLOCK_BYTES(records));
      reinterpret_cast<CoverTagBlock*>(block.get())->count = static_cast<uint32_t>(records);
      if (Exports.GetOldCPIFD(source.c_str(), 1, reinterpret_cast<CoverTagBlock*>(block.get())) <= 0) block.reset();
    }
    auto* tagBlock = reinterpret_cast<CoverTagBlock*>(block.get());
    const bool asItIs = !p.bitmap && !p.renderCover && !p.halfTurn && !p.joinNext && p.splitRow < 0;
    // Only coded data the joiner takes as it stands passes through (a grey or colour page, JPEG
    // among them); a black-and-white page is coded anew without loss either way.
    FaxPageInfo info{};
    if (asItIs && Exports.GlueFaxsExEx && Exports.GetTiffPageInfo &&
        !PACKED_FAX_IS_ERROR(Exports.GetTiffPageInfo(source.c_str(), &info, p.page)) && info.dataOffset > 0) {
      // Its own name ends in .tif, so the joiner never takes it for a cover-page template.
      const std::string single = MakeTempName(temp + ".tif");
      if (!single.empty() && CopyCodedPage(source, p.page, single)) {
        const char* inputs[] = {single.c_str(), nullptr};
        const int32_t glued = Exports.GlueFaxsExEx(temp.c_str(), inputs, description.c_str(), nullptr, nullptr, nullptr,
                                                   0, block ? GLUE_COVER_TAGS : 0, tagBlock);
        std::error_code removal;
        fs::remove(single, removal);
        if ((glued & 0xFFFF) == 0) continue;
        // The joiner left the result as it was: the page goes the bitmap way.
      }
    }
    TBitmap bitmap;
    uint32_t attributes = p.attributes;
    HBITMAP picture = p.bitmap;
    if (picture) {
      int32_t dpiX10 = 0, dpiY10 = 0;
      BitmapResolution(picture, dpiX10, dpiY10);
      attributes = (attributes & ~1u) | (dpiY10 > 1500 ? 1u : 0u);
    } else if (p.renderCover) {
      bitmap.handle = Exports.CoverPageToHBITMAPExEx ? Exports.CoverPageToHBITMAPExEx(source.c_str(), p.page, coverValues, 0) : 0;
      if (!bitmap.handle) return fail(p.page, PageError(p.page));
      int32_t dpiX10 = 0, dpiY10 = 0;
      BitmapResolution(bitmap.handle, dpiX10, dpiY10);
      // The painted page is stored with the coding (and JPEG quality) its page has in the
      // document, as every other page written again.
      TBitmap plain;
      uint32_t coding = 0;
      if (!Load(source, p.page, plain, coding)) coding = 0;
      attributes = (coding & ~1u) | (dpiY10 > 1500 ? 1u : 0u);
    } else if (!Load(source, p.page, bitmap, attributes)) {
      return fail(p.page, PageError(p.page));
    }
    if (!picture) picture = bitmap.handle;
    if (p.halfTurn) {
      TBitmap turned;
      if (!Exports.HBitmapRotate || Exports.HBitmapRotate(picture, &turned.handle, 1) < 0 || !turned.handle)
        return fail(p.page, PageError(p.page));
      std::swap(bitmap.handle, turned.handle);
      picture = bitmap.handle;
    }
    if (p.joinNext) {
      TBitmap next;
      uint32_t nextAttributes = 0;
      if (!Load(source, p.page + 1, next, nextAttributes)) return fail(p.page + 1, PageError(p.page + 1));
      TBitmap both(Joined(picture, next.handle));
      if (!both.handle) return fail(p.page, PageError(p.page));
      std::swap(bitmap.handle, both.handle);
      picture = bitmap.handle;
    }
    std::vector<std::unique_ptr<TBitmap>> parts;
    if (p.splitRow >= 0) {
      BITMAP info{};
      platform::GetBitmapObject(picture, &info);
      const int32_t height = std::abs(info.bmHeight);
      if (!SplitRowAllowed(p.splitRow, height))
        return fail(p.page, kx::GetLangConst("Выделенный блок слишком мал", "cSmallBlock", kx::lsManager));
      parts.push_back(std::make_unique<TBitmap>(Rows(picture, 0, p.splitRow)));
      parts.push_back(std::make_unique<TBitmap>(Rows(picture, p.splitRow, height - p.splitRow)));
      if (!parts[0]->handle || !parts[1]->handle) return fail(p.page, PageError(p.page));
    }
    const int32_t flags = GLUE_BITMAP_LIST | ((attributes & 1) ? GLUE_FINE_BITMAPS : 0) | CodingFlags(attributes) |
                          (block ? GLUE_COVER_TAGS : 0);
    std::vector<HBITMAP> list;
    if (parts.empty()) list.push_back(picture);
    for (const auto& part : parts) list.push_back(part->handle);
    list.push_back(0);
    const int32_t glued = Exports.GlueFaxsExEx
                              ? Exports.GlueFaxsExEx(temp.c_str(), list.data(), description.c_str(), nullptr, nullptr,
                                                     nullptr, 0, flags, tagBlock)
                              : -1;
    if ((glued & 0xFFFF) != 0) return fail(p.page, WriteError(std::to_string(static_cast<int16_t>(glued & 0xFFFF))));
  }
  return Replace(temp, target, description, keepTime);
}

TWriteResult AppendDocument(const std::string& document, const std::string& other, const std::string& description) {
  TWriteResult result;
  if (kx::HasExtension(document, ".kxf")) return WritePages(document, {}, document, description, false);
  const std::string temp = MakeTempName(kx::HasExtension(document, ".pdf") ? document + ".tif" : document);
  const char* inputs[] = {document.c_str(), other.c_str(), nullptr};
  const int32_t glued =
      Exports.GlueFaxsExEx ? Exports.GlueFaxsExEx(temp.c_str(), inputs, description.c_str(), nullptr, nullptr, nullptr, 0, 0, nullptr)
                           : -1;
  if ((glued & 0xFFFF) != 0) {
    std::error_code removal;
    fs::remove(temp, removal);
    result.error = WriteError(std::to_string(static_cast<int16_t>(glued & 0xFFFF)));
    return result;
  }
  return Replace(temp, document, description, false);
}

}  // namespace kxmanager
