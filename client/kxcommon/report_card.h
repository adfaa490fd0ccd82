// The transmission report card: what it says and where each line stands, in the printer's units
// (dots from the printable area's top-left corner). The model is laid out apart from any device:
// the device only measures the font and draws what the model holds.
#pragma once

#include <stdint.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/common/date_time.h"
#include "client/common/lang_sections.h"
#include "shared_records/logbook_record.h"

namespace kx {

class TIniFile;
class TLangFile;

inline constexpr int32_t kCardMargin = 50;
inline constexpr int32_t kCardMaxColumnFields = 15;
inline constexpr const char* kCardFieldsLeft = "1,6,5,3,-8,-9,-7,-12";
inline constexpr const char* kCardFieldsRight = "2,11,4,15,-13,-10,-14";

// The settings a card is printed with.
struct TCardSettings {
  std::string printTo;                 // [Print] PrintTo: printer name or its beginning
  bool printFaxImage = true;           // [Print] PrintFaxImage
  bool ticket = false;                 // section [TransTicket] present
  std::vector<std::string> captions;   // the TicketCaption1..NCapLines that exist, in order
  std::vector<int32_t> fieldsLeft;     // at most 15 entries, up to the first 0
  std::vector<int32_t> fieldsRight;
  bool international = false;          // [History] International: no Russian character set
  std::string title, version, url;     // the standard layout's first line
  std::string ownFaxId;                // [User<line>] Phone, for the page image
  TFormatSettings formats;             // dates and times of the card
};

// Reads them from movrafax.ini; the title, version and URL are the library's.
TCardSettings ReadCardSettings(const TIniFile& settings, const TLogRecord& record, std::string title,
                               std::string version, std::string url, const TFormatSettings& formats);
// A comma-separated field list: at most 15 entries, ended early by 0, the end or a non-number.
std::vector<int32_t> ParseCardFields(std::string_view list);

// The printer and the font as the device reports them.
struct TCardMetrics {
  int32_t dpiY = 600;      // LOGPIXELSY
  int32_t horzRes = 4960;  // printable width in dots
  int32_t vertRes = 7016;  // printable height in dots
  int32_t offsetX = 0;     // left physical offset in dots
  int32_t offsetY = 0;     // top physical offset
  int32_t textHeight = 0;  // cell height of the card's font
  int32_t widthOfA = 0;    // advance of "a"
};

// The font's character height in dots: 10 points, capped at 83 dots above 1200 dots per inch.
int32_t CardFontHeight(int32_t dpiY);
int32_t CardLineHeight(int32_t textHeight);

struct TCardLine {
  int32_t x = 0, y = 0;  // top-left corner of the text's cell
  std::string text;      // UTF-8
  bool bold = false;
};

struct TCardImage {
  int32_t x = 0, y = 0, width = 0, height = 0;  // frame drawn around it
};

struct TCardLayout {
  std::vector<TCardLine> lines;
  std::optional<TCardImage> image;
  int32_t fontHeight = 0;
  int32_t lineHeight = 0;
  int32_t bottom = 0;  // y under the last line
};

// The text of card field `number` (1..15): label, ": " and value; empty for other numbers.
std::string CardFieldText(int32_t number, const TLangFile& lang, const TLogRecord& record,
                          const TFormatSettings& formats);

// The lines of the card. `resultText` is the session result's text, absent when kxlib cannot be
// had (the result line is left out).
TCardLayout LayOutCard(const TCardSettings& settings, const TLangFile& lang, const TLogRecord& record,
                       const TCardMetrics& metrics, const std::optional<std::string>& resultText);
// Places a page image of the given size under the last line, scaled to fit the printable width and
// the height left, centred; no image when no room is left.
void PlaceCardImage(TCardLayout& layout, const TCardMetrics& metrics, int32_t imageWidth, int32_t imageHeight);

// The texts of the card's field labels with their sections.
std::vector<TLangKey> ReportCardTextKeys();

}  // namespace kx
