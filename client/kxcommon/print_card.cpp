/*
 * Prints a one-page card for a log book record through a temporary PDF file. PrintCardIn checks
 * the document, reads the settings and chooses the printer, then PrintChosen measures, lays out,
 * writes and prints. PrintChosen reports failure by throwing, and PrintCardIn turns that into a
 * trace line, so the caller gets 0 whatever happened. Page data, texts, pictures and printing
 * itself come through the callbacks of TCardPlace.
 */
#include "client/kxcommon/print_card.h"

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "client/common/file_kinds.h"
#include "client/common/paths.h"
#include "client/common/printers.h"
#include "client/kxcommon/card_printer.h"
#include "client/kxcommon/report_card.h"
#include "client/kxcovpg/kxcovpg.h"
#include "platform/binder/binder.h"
#include "platform/codepage/codepage.h"
#include "platform/gdi/bitmap.h"
#include "platform/paths/data_folders.h"

namespace kx {

namespace {

namespace fs = std::filesystem;

// A field filled to its last byte has no terminator, so the length is limited to the array.
template <size_t N>
std::string RecordText(const char (&field)[N]) {
  return platform::Cp1251ToUtf8(std::string(field, strnlen(field, N)));
}

// Emptied for each card, so the file describes the latest attempt only. Each line is flushed at
// once and survives a crash in a later step. When the file cannot be opened, lines are dropped and
// printing goes on.
class TCardTrace {
 public:
  explicit TCardTrace(const std::string& dataPath) {
    const std::string logs = platform::SubfolderPath(dataPath, platform::kLogsFolderName);
    std::error_code ec;
    fs::create_directories(logs, ec);
    out_.open(logs + "print2.log", std::ios::binary | std::ios::trunc);
  }
  void Line(const std::string& text) {
    if (out_) out_ << text << "\r\n" << std::flush;
  }

 private:
  std::ofstream out_;
};

// The process id keeps programs apart and the atomic counter keeps calls within one program apart:
// the second card of process 4321 gets a name ending in 4321-1.pdf.
std::string TemporaryCardFile() {
  static std::atomic<uint32_t> counter{0};
  return (fs::temp_directory_path() /
          ("movrafax-card-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".pdf"))
      .string();
}

// Frees the bitmap on every way out, including exceptions. It must not be copied, or the handle
// would be deleted twice.
struct TOwnedBitmap {
  HBITMAP handle = 0;
  ~TOwnedBitmap() {
    if (handle) platform::DeleteBitmap(handle);
  }
};

void PrintChosen(const TCardPlace& place, const TLogRecord& record, const TCardSettings& settings,
                 const std::string& printer, TCardTrace& trace) {
  TCardPage page = place.pageOf(printer);
  // A reference into the page, so the font measurements made here also reach WriteCardPdf.
  TCardMetrics& m = page.metrics;
  trace.Line("LOGPIXELSY = " + std::to_string(m.dpiY));
  const int32_t fontHeight = CardFontHeight(m.dpiY);
  if (m.dpiY > 1200) trace.Line("Set Font.Height = " + std::to_string(fontHeight));
  // Must come before the layout, which works with the measured text height and width.
  if (!MeasureCardFont(fontHeight, &m.textHeight, &m.widthOfA)) throw std::runtime_error("no font Arial");
  trace.Line("VERTRES = " + std::to_string(m.vertRes));
  trace.Line("HORZRES = " + std::to_string(m.horzRes));
  trace.Line("TextHeight = " + std::to_string(m.textHeight));
  trace.Line("TextWidth = " + std::to_string(m.widthOfA));

  std::optional<std::string> result;
  if (!settings.ticket && place.resultText) result = place.resultText(record.Result);
  TCardLayout layout = LayOutCard(settings, *place.lang, record, m, result);
  if (!settings.ticket) trace.Line("First line printed");

  TOwnedBitmap image;
  const std::string document = RecordText(record.FileName);
  // The picture is optional: without a callback, a file or a bitmap the card is still printed.
  if (settings.printFaxImage && place.firstPage && FileExists(document)) {
    TCardCoverValues values;
    // Owns the strings that the cover values point to, so it has to live through the call.
    FillCardCoverValues(record, settings.ownFaxId, values);
    image.handle = place.firstPage(document, values.values);
    BITMAP shape{};
    if (image.handle && platform::GetBitmapObject(image.handle, &shape)) {
      PlaceCardImage(layout, m, shape.bmWidth, shape.bmHeight);
    }
  }

  const std::string pdf = TemporaryCardFile();
  std::string error;
  const bool written = WriteCardPdf(pdf, layout, page, image.handle, &error);
  // Skipped when writing failed, which leaves the writer's error text in place.
  const bool printed = written && place.print(printer, pdf, &error);
  std::error_code ec;
  // Removed whether or not printing worked, before the throw below. The print callback must
  // therefore be done with the file when it returns.
  fs::remove(pdf, ec);
  if (!printed) throw std::runtime_error(error.empty() ? "the card was not printed" : error);
}

}  // namespace

// The values point into the strings of the same object, so the strings are filled first. Changing
// them later breaks the pointers, and a copy of the object would still point into the original.
void FillCardCoverValues(const TLogRecord& record, const std::string& ownFaxId, TCardCoverValues& out) {
  out.addressee = RecordText(record.Addressee);
  out.destination = RecordText(record.Destination);
  out.sender = RecordText(record.Sender);
  out.ownFaxId = ownFaxId;
  out.remoteNumber = RecordText(record.Phone);
  TCoverFieldValues& v = out.values;
  v = TCoverFieldValues{};
  v.addressee = out.addressee.c_str();
  v.destination = out.destination.c_str();
  v.sender = out.sender.c_str();
  v.ownFaxId = out.ownFaxId.c_str();
  v.remoteNumber = out.remoteNumber.c_str();
  v.pages = record.Pages;
  v.currentPage = 1;
  v.time.year = record.Start.Year;
  v.time.month = record.Start.Month;
  v.time.day = record.Start.Day;
  v.time.hour = record.Start.Hour;
  v.time.minute = record.Start.Minute;
  v.time.second = record.Start.Second;
}

HBITMAP RenderCardFirstPage(const std::string& programPath, const std::string& document,
                            const TCoverFieldValues& values) {
  platform::SharedLibrary kxcovpg;
  // A missing library or function gives 0, which the card printing takes as no picture.
  if (!kxcovpg.Load(programPath + platform::SharedLibraryFileName("kxcovpg"))) return 0;
  auto* render = kxcovpg.Bind<std::remove_pointer_t<CoverPageToHBITMAPExExProc>>("CoverPageToHBITMAPExEx");
  return render ? render(document.c_str(), 1, &values, 0) : 0;
}

int32_t PrintCardIn(const TCardPlace& place, const TLogRecord& record) {
  const std::string document = RecordText(record.FileName);
  if (document.empty() || !IsFaxDocumentFile(document)) return 0;
  // Opened only after the document check, so a record without a fax document leaves the previous
  // trace in place.
  TCardTrace trace(place.dataPath);
  try {
    TCardSettings settings =
        ReadCardSettings(*place.settings, record, place.title, place.version, place.url, place.formats);
    // An empty printer setting means that no card is wanted.
    if (settings.printTo.empty()) return 0;
    trace.Line("Begin");
    const std::vector<std::string> printers = place.listPrinters();
    if (printers.empty()) return 0;
    const std::optional<std::string> printer = ChoosePrinterNamed(printers, settings.printTo);
    trace.Line("Printers.Count = " + std::to_string(printers.size()));
    trace.Line("PrName = " + settings.printTo);
    trace.Line("Printer Name = " + printer.value_or(""));
    // Tested after the trace lines, so a printer name that was not found can be read there beside
    // the one asked for.
    if (!printer) return 0;
    PrintChosen(place, record, settings, *printer, trace);
  } catch (const std::exception& e) {
    trace.Line(std::string("Exeption in PrintCard : ") + e.what());
  }
  return 0;
}

}  // namespace kx
