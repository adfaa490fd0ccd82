/*
 * Writes a range of document pages into one file or one file per page, choosing the route by
 * target type. ExportDocument settles names and overwrite consent first, then loads each page as a
 * bitmap and either writes it as a picture or glues it onto a TIFF. For a PDF that TIFF is
 * temporary and is converted after the loop. Unloadable pages are noted and skipped, while a write
 * error or a refusal ends the loop, and files already written stay in place.
 */
#include "kxmanager/page_export.h"

#include <QImageWriter>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

#include "client/common/file_delete.h"
#include "client/common/file_kinds.h"
#include "client/common/lang_unit.h"
#include "client/common/paths.h"
#include "client/common/page_image.h"
#include "client/common/record_file.h"
#include "client/common/text_utils.h"
#include "kxmanager/gif_writer.h"
#include "kxmanager/manager_libraries.h"
#include "kxmanager/page_printing.h"
#include "kxmanager/page_viewer.h"
#include "platform/gdi/bitmap.h"

namespace kxmanager {

namespace fs = std::filesystem;

namespace {

// Indexed by TExportType, so the order must match the enum; the empty entry fills the unused 0.
constexpr const char* kExtensions[] = {"", "tif", "kxc", "pdf", "bmp", "pcx", "jpg", "gif", "png"};

// Relies on the picture types being consecutive in the enum, from 4 to 8.
bool IsPictureType(int32_t type) { return type >= etBMP && type <= etPNG; }

// A page bitmap that is deleted with its owner.
struct TPageBitmap {
  HBITMAP handle = 0;
  ~TPageBitmap() {
    if (handle) platform::DeleteBitmap(handle);
  }
};

std::string WriteErrorText(const std::string& detail) {
  return kx::GetLangConst("Ошибка записи файла", "ErWrite", kx::lsMovraFax) + ": " + detail;
}

// Makes room for a target: an existing file goes to the trash when the user agrees.
bool MayWrite(const std::string& target, const TAskOverwrite& ask) {
  // A missing callback counts as a refusal, and so does a failed move to the trash: the old file
  // is then left alone and the caller reports the export as cancelled.
  if (!fs::exists(target)) return true;
  if (!ask || !ask(target)) return false;
  return kx::DeleteToRecycleBin(target, false);
}

// The loader's status is in the low 32 bits of its result, negative on failure. The bitmap passes
// to `bitmap`, which deletes it when it goes out of scope.
bool LoadPage(const std::string& file, int32_t page, TPageBitmap& bitmap, bool& fine) {
  if (!Exports.HBitmapFaxPageLoad) return false;
  const int64_t loaded = Exports.HBitmapFaxPageLoad(file.c_str(), &bitmap.handle, page, 0);
  if (static_cast<int32_t>(loaded) < 0 || !bitmap.handle) return false;
  int32_t dpiX10 = 0, dpiY10 = 0;
  BitmapResolution(bitmap.handle, dpiX10, dpiY10);
  // The resolution is in tenths of a dpi, so the limit is 150 dpi: 1960 counts as fine, 980 does
  // not.
  fine = dpiY10 > 1500;
  return true;
}

// A normal page comes from the loader with its rows doubled (bit 24 of the vertical dimension):
// marked as a fine page instead, every row is written.
void MakeFine(HBITMAP bitmap) {
  constexpr int32_t kDoubledRows = 0x01000000;
  BitmapSize dimension{};
  if (!platform::GetBitmapDimension(bitmap, &dimension) || !(dimension.cy & kDoubledRows)) return;
  // Overwriting the whole vertical value sets 196 dpi in tenths and drops the doubled-rows bit at
  // once; the horizontal value is kept.
  platform::SetBitmapDimension(bitmap, dimension.cx, 1960, nullptr);
}

std::string SmallBlockText() { return kx::GetLangConst("Выделенный блок слишком мал", "cSmallBlock", kx::lsManager); }

// JPEG, GIF and PNG of a whole page.
bool WriteConverted(const std::string& target, HBITMAP bitmap, int32_t type, int32_t quality, std::string& error) {
  QImage image = kx::PageBitmapImage(bitmap);
  if (type == etGIF) {
    std::string detail;
    if (WriteGif(target, image, detail)) return true;
    error = WriteErrorText(detail);
    return false;
  }
  // The format is named explicitly, so the writer does not have to derive it from the file name.
  QImageWriter writer(QString::fromStdString(target), type == etJPG ? "jpeg" : "png");
  if (type == etJPG) writer.setQuality(quality);
  // JPEG has no 1-bit pictures.
  if (type == etJPG && image.depth() == 1) image = image.convertToFormat(QImage::Format_Grayscale8);
  if (!writer.write(image)) {
    error = WriteErrorText(writer.errorString().toStdString());
    return false;
  }
  return true;
}

// BMP, PCX and uncompressed TIFF of the page, or of the block of it in `block`.
bool WriteBlock(const std::string& target, HBITMAP bitmap, int32_t type, const TPrintRect* block, std::string& error) {
  BITMAP info{};
  if (!platform::GetBitmapObject(bitmap, &info) || !Exports.ExportGrp) return false;
  TPrintRect r{0, 0, info.bmWidth, info.bmHeight};
  if (block) {
    r = *block;
    // Edges are clamped because a block drawn on the view may reach beyond this page. One lying
    // wholly outside collapses to nothing and is refused below.
    r.left = std::clamp(r.left, 0, static_cast<int32_t>(info.bmWidth));
    r.right = std::clamp(r.right, 0, static_cast<int32_t>(info.bmWidth));
    r.top = std::clamp(r.top, 0, static_cast<int32_t>(info.bmHeight));
    r.bottom = std::clamp(r.bottom, 0, static_cast<int32_t>(info.bmHeight));
  }
  int32_t x = 0, width = 0;
  if (!ExportColumns(r.left, r.right, x, width) || r.bottom - r.top <= 0) {
    error = SmallBlockText();
    return false;
  }
  const int32_t format = EXPORT_REVERSE_POLARITY | (type == etPCX ? EXPORT_PCX : type == etTIF ? EXPORT_TIFF : EXPORT_BMP);
  // Rounding the right edge up to 8 can pass the bitmap's edge: a 1730-pixel page rounds to 1736,
  // and the width is cut back to 1730.
  const int32_t written = Exports.ExportGrp(target.c_str(), x, r.top, std::min(width, static_cast<int32_t>(info.bmWidth) - x),
                                            r.bottom - r.top, static_cast<uint32_t>(bitmap), 0, format);
  if (written != 0) {
    error = WriteErrorText(std::to_string(written));
    return false;
  }
  return true;
}

}  // namespace

std::string ExportExtension(int32_t type) { return type >= etTIF && type <= etPNG ? kExtensions[type] : ""; }

// A different extension is kept and the new one appended: "scan.bmp" saved as PDF becomes
// "scan.bmp.pdf".
std::string WithTypeExtension(const std::string& name, int32_t type) {
  const std::string ext = "." + ExportExtension(type);
  return kx::SameText(std::string(kx::ExtractFileExt(name)), ext) ? name : name + ext;
}

// The chosen extension is stripped first, so "fax.tif" gives "fax (page 2).tif" for page 2.
std::string PageFileName(const std::string& chosen, int32_t page, int32_t type) {
  const std::string ext(kx::ExtractFileExt(chosen));
  const std::string base = chosen.substr(0, chosen.size() - ext.size());
  return base + " (page " + std::to_string(page) + ")." + ExportExtension(type);
}

// The width test applies after rounding. Edges 5 and 15 become 0 and 16, which is refused; 7 and
// 17 become 0 and 24, which passes although the block is only 10 pixels wide.
bool ExportColumns(int32_t left, int32_t right, int32_t& x, int32_t& width) {
  x = left & ~7;
  width = ((right + 7) & ~7) - x;
  return width > 16;
}

TExportResult ExportDocument(const TExportSource& source, const TSaveAsChoice& choice, const TAskOverwrite& ask) {
  TExportResult result;
  const std::string target = WithTypeExtension(choice.FileName, choice.Type);
  const int32_t pages = choice.LastPage - choice.FirstPage + 1;
  // Pictures and blocks hold one page per file, so a range needs numbered names; a TIFF is split
  // only on request. A single page keeps the chosen name.
  const bool perPage =
      pages > 1 && (IsPictureType(choice.Type) || source.Fragment || (choice.Type == etTIF && choice.OnePerPage));
  // A block goes out as a BMP, PCX or uncompressed TIFF picture only.
  if (source.Fragment && choice.Type != etTIF && choice.Type != etBMP && choice.Type != etPCX) {
    result.error = WriteErrorText(ExportExtension(choice.Type));
    return result;
  }
  // A shared target is cleared once, before any page is written. Numbered files are asked about
  // one by one in the loop.
  if (!perPage && !MayWrite(target, ask)) {
    result.cancelled = true;
    return result;
  }
  // A template saved as a template is copied whole; the page range and the bitmap settings play no
  // part.
  if (choice.Type == etKXC && kx::HasExtension(source.File, ".kxc")) {
    std::string error;
    if (!kx::CopyFileExclusive(source.File, target, nullptr, &error)) result.error = WriteErrorText(error);
    else result.files.push_back(target);
    return result;
  }

  // A PDF is made of a TIFF written beside it in the temporary folder.
  std::string glueTarget = target;
  if (choice.Type == etPDF && !source.Fragment) {
    glueTarget = kx::CreateUniqueTemporary(source.TempFolder, kx::ExtractFileName(target), ".tif");
    if (glueTarget.empty()) {
      result.error = WriteErrorText(source.TempFolder);
      return result;
    }
    // Only the unique name is wanted. With the empty file gone, the first page starts a new TIFF,
    // and the file's existence after the loop shows that something was glued.
    fs::remove(glueTarget);
  }
  for (int32_t page = choice.FirstPage; page <= choice.LastPage; ++page) {
    const std::string file = perPage ? PageFileName(target, page, choice.Type) : glueTarget;
    if (perPage && !MayWrite(file, ask)) {
      result.cancelled = true;
      break;
    }
    TPageBitmap bitmap;
    bool fine = false;
    // A PDF has no place for the field records, so page 1 of a document that has them is rendered
    // with its values. Other pages, and page 1 without records, come from the plain loader.
    if (choice.Type == etPDF && page == 1 && Exports.CoverPageToHBITMAPExEx &&
        Exports.GetOldCPIFDCount && Exports.GetOldCPIFDCount(source.File.c_str(), 1) > 0) {
      // The field values painted into the page.
      bitmap.handle = Exports.CoverPageToHBITMAPExEx(source.File.c_str(), 1, source.Values, 0);
      fine = source.FineResolution;
    } else if (!LoadPage(source.File, page, bitmap, fine)) {
      bitmap.handle = 0;
    }
    if (!bitmap.handle) {
      // One bad page does not stop the export; the caller learns its number from the result.
      result.failedPages.push_back(page);
      continue;
    }
    if (IsPictureType(choice.Type) || source.Fragment) {
      std::optional<TPrintRect> block;
      if (source.Fragment) {
        BITMAP info{};
        platform::GetBitmapObject(bitmap.handle, &info);
        // The block was marked on the turned view, so it is mapped back to the unturned bitmap
        // using this page's own size.
        block = TurnBack(*source.Fragment, source.RotationIndex, info.bmWidth, info.bmHeight);
      }
      const bool converted = !source.Fragment && (choice.Type == etJPG || choice.Type == etGIF || choice.Type == etPNG);
      if (!(converted ? WriteConverted(file, bitmap.handle, choice.Type, choice.Quality, result.error)
                      : WriteBlock(file, bitmap.handle, choice.Type, block ? &*block : nullptr, result.error)))
        break;
      result.files.push_back(file);
      continue;
    }
    if (choice.ConvertToFine && !fine) MakeFine(bitmap.handle);
    // Page 1 of a TIFF keeps the document's cover-field records.
    std::unique_ptr<uint8_t[]> records;
    const int32_t count =
        choice.Type != etPDF && page == 1 && Exports.GetOldCPIFDCount ? Exports.GetOldCPIFDCount(source.File.c_str(), 1) : 0;
    if (count > 0 && Exports.GetOldCPIFD) {
      records = std::make_unique<uint8_t[]>(COVER_TAG_BLOCK_BYTES(count));
      // The count goes in before the call, matching the number of entries the buffer was allocated
      // for.
      reinterpret_cast<CoverTagBlock*>(records.get())->count = static_cast<uint32_t>(count);
      // If the records cannot be read the buffer is dropped, which also keeps the cover-tags flag
      // out of `flags` below.
      if (Exports.GetOldCPIFD(source.File.c_str(), 1, reinterpret_cast<CoverTagBlock*>(records.get())) <= 0) records.reset();
    }
    // The quality travels in steps of 5 from bit 20 upwards: 75 gives 15, or 0xF00000.
    const int32_t flags = GLUE_BITMAP_LIST | ((fine || choice.ConvertToFine) ? GLUE_FINE_BITMAPS : 0) |
                          (records ? GLUE_COVER_TAGS : 0) | choice.CLBits | choice.BWBits | ((choice.Quality / 5) << 20);
    // The zero entry ends the list. Each call passes one page, and a shared target grows by a page
    // per call.
    const HBITMAP list[2] = {bitmap.handle, 0};
    const int32_t glued = Exports.GlueFaxsExEx
                              ? Exports.GlueFaxsExEx(file.c_str(), list, source.Description.c_str(), nullptr, nullptr,
                                                     nullptr, 0, flags, reinterpret_cast<CoverTagBlock*>(records.get()))
                              : -1;
    // The low 16 bits are the status, read as a signed number for the message: 0xFFFF is shown as
    // -1, which is also the result when the function is not loaded.
    if ((glued & 0xFFFF) != 0) {
      result.error = WriteErrorText(std::to_string(static_cast<int16_t>(glued & 0xFFFF)));
      break;
    }
    // A shared file is listed once, by the first page that succeeds.
    if (perPage || result.files.empty()) result.files.push_back(file);
  }
  if (choice.Type == etPDF) {
    if (result.error.empty() && !result.cancelled && fs::exists(glueTarget)) {
      const int32_t made =
          Exports.Tiff2Pdf ? Exports.Tiff2Pdf(target.c_str(), glueTarget.c_str(), source.Description.c_str(), 0, 0) : -1;
      // The list held the temporary TIFF until now; it is replaced by the PDF the user asked for.
      result.files.clear();
      if (made != 0) result.error = WriteErrorText(std::to_string(made));
      else result.files.push_back(target);
    }
    std::error_code removal;
    // Runs on success, error and refusal alike, and the error_code overload keeps a failed removal
    // from throwing.
    fs::remove(glueTarget, removal);
  }
  return result;
}

}  // namespace kxmanager
