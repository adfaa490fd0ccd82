// PrintCard: the transmission report card of a log book record, laid out, written as a PDF and
// handed to the printer named in the settings. Traced in Logs/print2.log, emptied by every card.
#pragma once

#include <stdint.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/common/date_time.h"
#include "client/kxcommon/card_pdf.h"
#include "shared_records/logbook_record.h"
#include "kxcore32/imaging/header_params.h"
#include "platform/gdi/gdi_types.h"

namespace kx {

class TIniFile;
class TLangFile;

struct TCardPlace {
  std::string dataPath;  // ending in "/"
  const TIniFile* settings = nullptr;
  const TLangFile* lang = nullptr;
  std::string title, version, url;
  TFormatSettings formats;
  std::function<std::vector<std::string>()> listPrinters;
  std::function<TCardPage(const std::string& printer)> pageOf;
  // Hands the card's PDF file to the printer; false with `error` set when it is refused.
  std::function<bool(const std::string& printer, const std::string& pdf, std::string* error)> print;
  // The text of a session result; none when kxlib cannot be had.
  std::function<std::optional<std::string>(uint16_t result)> resultText;
  // Page 1 of the document with its fields filled (the caller's bitmap), or 0.
  std::function<HBITMAP(const std::string& document, const TCoverFieldValues& values)> firstPage;
};

// Prints the card when the record's file is a fax document and [Print] PrintTo names a printer.
// Always 0: a card that cannot be printed is given up, with the reason in the trace.
int32_t PrintCardIn(const TCardPlace& place, const TLogRecord& record);

// The values the page image is rendered with: the record's addressee, destination, sender,
// pages, start and number, and the line's own fax number.
struct TCardCoverValues {
  std::string addressee, destination, sender, ownFaxId, remoteNumber;
  TCoverFieldValues values{};
};
void FillCardCoverValues(const TLogRecord& record, const std::string& ownFaxId, TCardCoverValues& out);

// Page 1 of `document` with its fields filled, drawn by kxcovpg of the program folder, which is
// loaded for this call only; 0 when the library, its export or the page cannot be had.
HBITMAP RenderCardFirstPage(const std::string& programPath, const std::string& document,
                            const TCoverFieldValues& values);

}  // namespace kx
