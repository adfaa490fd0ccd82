// Saving pages of a fax document into another file: a fax TIFF (one file, or one a page), a
// cover-page template, a PDF (through a temporary TIFF), or pictures (BMP, PCX and uncompressed
// TIFF by kxcore32's ExportGrp; JPEG and PNG by Qt's image writers, GIF by giflib). Page 1 of a
// filled cover page keeps its field records in a TIFF and shows the values painted in a PDF. In
// fragment mode the block drawn on the page goes out as a picture.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kxmanager/page_printing.h"

struct TCoverFieldValues;

namespace kxmanager {

enum TExportType : int32_t { etTIF = 1, etKXC = 2, etPDF = 3, etBMP = 4, etPCX = 5, etJPG = 6, etGIF = 7, etPNG = 8 };

// "tif", "kxc", ... of a type.
std::string ExportExtension(int32_t type);
// The chosen name with the type's extension appended when it has another one.
std::string WithTypeExtension(const std::string& name, int32_t type);
// The file of page n when several pages go to files of their own: "N (page n).ext".
std::string PageFileName(const std::string& chosen, int32_t page, int32_t type);
// The columns of a picture export: left rounded down and right rounded up to multiples of 8;
// false when the block is at most 16 pixels wide.
bool ExportColumns(int32_t left, int32_t right, int32_t& x, int32_t& width);

// What the save dialog chose.
struct TSaveAsChoice {
  std::string FileName;
  int32_t Type = etPDF;
  int32_t FirstPage = 1;
  int32_t LastPage = 1;
  int32_t Quality = 75;
  int32_t BWBits = 0x2000;
  int32_t CLBits = 0x20000;
  bool ConvertToFine = false;
  bool OnePerPage = false;
};

struct TExportSource {
  std::string File;
  std::string Description;
  bool FineResolution = false;
  const TCoverFieldValues* Values = nullptr;  // the published field values of the document, if any
  std::string TempFolder;
  // In fragment mode: the block of each page in page pixels of the view turned by
  // `RotationIndex`; the pages then go out as pictures of that block (TIFF uncompressed).
  std::optional<TPrintRect> Fragment;
  int32_t RotationIndex = 0;
};

struct TExportResult {
  bool cancelled = false;
  std::vector<int32_t> failedPages;  // pages that could not be loaded
  std::vector<std::string> files;    // written
  std::string error;                 // a write failure, for the user
};

// Asked for a target that exists: true replaces it (the old one goes to the trash).
using TAskOverwrite = std::function<bool(const std::string& target)>;

TExportResult ExportDocument(const TExportSource& source, const TSaveAsChoice& choice, const TAskOverwrite& ask);

}  // namespace kxmanager
