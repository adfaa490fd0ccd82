/*
 * Works out the transmission card as positioned text lines and an optional image rectangle in the
 * printer's units, without drawing anything. Settings are gathered first, then laid out in one of
 * two forms: a ticket with captions and two columns of chosen fields, or the standard card with
 * fixed headings. Both take their field texts from one numbered table of labels and a matching
 * switch of values. The image is placed last, since it takes the room left below the finished
 * text.
 */
#include "client/kxcommon/report_card.h"

#include <algorithm>
#include <cstring>

#include "client/common/ini_file.h"
#include "client/common/lang_ini.h"
#include "client/common/log_texts.h"
#include "client/common/text_utils.h"
#include "platform/codepage/codepage.h"

namespace kx {

namespace {

template <size_t N>
std::string RecordText(const char (&field)[N]) {
  // A field filled to its last byte has no closing zero, so the length is bounded by the array.
  return platform::Cp1251ToUtf8(std::string(field, strnlen(field, N)));
}

std::string WithoutColons(std::string text) {
  std::erase(text, ':');
  return text;
}

// The field number is the position in the table plus 1. The order is therefore tied to the cases
// of FieldValue and to the numbers users keep in their ticket settings; moving a row would pair
// labels with the wrong values.
struct TCardFieldLabel {
  const char* key;
  const char* header;
  const char* def;
};

// Field numbers 1..15: their label keys, language-file sections and Russian defaults.
constexpr TCardFieldLabel kCardFieldLabels[kCardMaxColumnFields] = {
    {"cDate", "[common]", "Дата"},
    {"cTime", "[common]", "Время"},
    {"cCardPNumber", "[dll]", "Номер получателя"},
    {"cTo", "[common]", "Куда"},
    {"cAttn", "[common]", "Кому"},
    {"capcbPage", "[logbook]", "Число страниц"},
    {"cFaxIDRec", "[dll]", "Идентификатор факса получателя"},
    {"cFileName", "[common]", "Имя файла"},
    {"cFileDescr", "[common]", "Описание файла"},
    {"cQuality", "[movrafax]", "Разрешение"},
    {"capcbTime", "[logbook]", "Длительность сеанса связи"},
    {"capcbSpeed", "[logbook]", "Скорость"},
    {"caplbECM", "[movrafax]", "Коррекция ошибок:"},
    {"capEntryID", "[logbook]", "Номер записи:"},
    {"cMesType", "[manager]", "Тип сообщения"},
};

}  // namespace

std::vector<TLangKey> ReportCardTextKeys() {
  // Takes off the brackets: "[common]" becomes "common". The lookups in this code use the
  // bracketed form.
  auto name = [](std::string_view header) { return std::string(header.substr(1, header.size() - 2)); };
  std::vector<TLangKey> keys;
  for (const TCardFieldLabel& l : kCardFieldLabels) keys.push_back({name(l.header), l.key, l.def});
  return keys;
}

namespace {

std::string Label(const TLangFile& lang, int32_t number) {
  // Needs a number from 1 to 15: CardFieldText checks it, and the direct calls pass 13 and 14.
  const TCardFieldLabel& l = kCardFieldLabels[number - 1];
  return lang.GetLangStringBySection(l.def, l.key, l.header);
}

std::string EcmText(const TLangFile& lang, const TLogRecord& record) {
  return (record.Protocol & kLogProtocolEcm) ? lang.GetLangStringBySection("Есть", "cECM", "[logbook]")
                                             : lang.GetLangStringBySection("Нет", "cNoECM", "[logbook]");
}

std::string ResolutionOf(const TLogRecord& record) { return ResolutionText(record.Resolution != 0, true); }

std::string FieldValue(int32_t number, const TLangFile& lang, const TLogRecord& record, const TFormatSettings& formats) {
  switch (number) {
    case 1: return LogDateText(record.Start, formats);
    case 2: return LogTimeText(record.Start, formats);
    case 3: return RecordText(record.Phone);
    case 4: return RecordText(record.Destination);
    case 5: return RecordText(record.Addressee);
    case 6: return std::to_string(record.Pages);
    case 7: return RecordText(record.RemoteId);
    case 8: return RecordText(record.FileName);
    case 9: return RecordText(record.Description);
    case 10: return ResolutionOf(record);
    case 11: return LogDurationText(record);
    case 12: return std::to_string(record.Speed) + " bps";
    case 13: return EcmText(lang, record);
    case 14: return std::to_string(record.Serial);
    case 15: return lang.GetLangStringBySection("Факс", "cFax", "[common]");
    default: return {};
  }
}

// Prints lines downwards from the current y.
class TCardWriter {
 public:
  TCardWriter(TCardLayout& layout, bool standard, int32_t indent) : layout_(layout), standard_(standard), indent_(indent) {}

  int32_t y = kCardMargin;
  // Also steers the indent: in the standard form plain lines are set in under their bold heading.
  bool bold = true;

  void Line(const std::string& text) {
    const int32_t x = kCardMargin + (!bold && standard_ ? indent_ : 0);
    layout_.lines.push_back({x, y, text, bold});
    y += layout_.lineHeight;
  }
  void Empty() { y += layout_.lineHeight; }
  // Leaves `y` alone, so that two columns can start at the same height, and reports the rows used.
  // A switched-off field takes no row: fields 1, 0, 3 fill rows 0 and 1.
  void Column(const std::vector<int32_t>& fields, int32_t x, int32_t top, const TLangFile& lang,
              const TLogRecord& record, const TFormatSettings& formats, int32_t* rows) {
    *rows = 0;
    for (int32_t number : fields) {
      if (number <= 0) continue;  // switched off
      layout_.lines.push_back({x, top + *rows * layout_.lineHeight, CardFieldText(number, lang, record, formats), false});
      ++*rows;
    }
  }

 private:
  TCardLayout& layout_;
  bool standard_;
  int32_t indent_;
};

}  // namespace

std::vector<int32_t> ParseCardFields(std::string_view list) {
  return ParseNumberList(list, kCardMaxColumnFields);
}

TCardSettings ReadCardSettings(const TIniFile& settings, const TLogRecord& record, std::string title,
                               std::string version, std::string url, const TFormatSettings& formats) {
  TCardSettings s;
  s.printTo = settings.ReadString("Print", "PrintTo", "");
  s.printFaxImage = settings.ReadBool("Print", "PrintFaxImage", true);
  // The mere presence of the section selects the ticket form, even when it holds no keys.
  s.ticket = settings.SectionExists("TransTicket");
  if (s.ticket) {
    const int32_t captionLines = settings.ReadInteger("TransTicket", "NCapLines", 2);
    for (int32_t n = 1; n <= captionLines; ++n) {
      const std::string key = "TicketCaption" + std::to_string(n);
      // Missing numbers close up: with NCapLines=3 and only captions 1 and 3 present, two lines
      // are printed. A caption that is present but empty keeps its blank line.
      if (settings.ValueExists("TransTicket", key)) s.captions.push_back(settings.ReadString("TransTicket", key, ""));
    }
    s.fieldsLeft = ParseCardFields(settings.ReadString("TransTicket", "TicketFieldsL", kCardFieldsLeft));
    s.fieldsRight = ParseCardFields(settings.ReadString("TransTicket", "TicketFieldsR", kCardFieldsRight));
  }
  s.international = settings.ReadBool("History", "International", false);
  s.title = std::move(title);
  s.version = std::move(version);
  s.url = std::move(url);
  s.ownFaxId = settings.ReadString("User" + std::to_string(record.Line), "Phone", "");
  s.formats = formats;
  return s;
}

int32_t CardFontHeight(int32_t dpiY) {
  // Above 1200 dpi the height is fixed at 83, the same as the formula gives for 600 dpi.
  if (dpiY > 1200) return 83;
  // Ten points of 1/72 inch, with 36 added to round to the nearest: 300 dpi gives 3036 / 72 = 42,
  // where plain division would give 41.
  return static_cast<int32_t>((int64_t{10} * dpiY + 36) / 72);
}

// A third of the text height is added as spacing, and the 1 keeps the step above zero: height 42
// gives 42 + 14 + 1 = 57.
int32_t CardLineHeight(int32_t textHeight) { return textHeight + textHeight / 3 + 1; }

std::string CardFieldText(int32_t number, const TLangFile& lang, const TLogRecord& record,
                          const TFormatSettings& formats) {
  if (number < 1 || number > kCardMaxColumnFields) return {};
  std::string label = Label(lang, number);
  // The default labels of these two fields end in a colon, which would be doubled by the one added
  // below.
  if (number == 13 || number == 14) label = WithoutColons(label);
  return label + ": " + FieldValue(number, lang, record, formats);
}

// Fills the lines from the top down in the order they are printed. The metrics must come from the
// printer the card goes to, because heights, indent and the second column follow from them.
TCardLayout LayOutCard(const TCardSettings& settings, const TLangFile& lang, const TLogRecord& record,
                       const TCardMetrics& metrics, const std::optional<std::string>& resultText) {
  TCardLayout layout;
  layout.fontHeight = CardFontHeight(metrics.dpiY);
  layout.lineHeight = CardLineHeight(metrics.textHeight);
  TCardWriter out(layout, !settings.ticket, 2 * metrics.widthOfA);
  const TFormatSettings& f = settings.formats;
  auto field = [&](int32_t number) { out.Line(CardFieldText(number, lang, record, f)); };
  if (settings.ticket) {
    for (const std::string& caption : settings.captions) out.Line(caption);
    out.Empty();
    out.bold = false;
    const int32_t top = out.y;
    int32_t leftRows = 0, rightRows = 0;
    out.Column(settings.fieldsLeft, kCardMargin, top, lang, record, f, &leftRows);
    out.Column(settings.fieldsRight, metrics.horzRes / 2, top, lang, record, f, &rightRows);
    // Continues below the longer column: with 5 rows on the left and 3 on the right, `y` moves
    // down 5 lines.
    out.y = top + std::max(leftRows, rightRows) * layout.lineHeight;
  } else {
    out.Line(settings.title + " (" + settings.version + ") " + settings.url);
    out.Line(lang.GetLangStringBySection("Квитанция сеанса передачи", "cCardLine1", "[dll]") + ": " +
             LogDateText(record.Start, f) + "  (" + LogTimeText(record.Start, f) + ")");
    out.Empty();
    out.Line(lang.GetLangStringBySection("Адресат", "cRecepient", "[dll]"));
    out.bold = false;
    // Given in printing order, which is not the order of the numbers.
    for (int32_t n : {3, 4, 5, 7}) field(n);
    out.bold = true;
    out.Line(lang.GetLangStringBySection("Файл", "cFile", "[common]"));
    out.bold = false;
    for (int32_t n : {8, 9, 6, 10}) field(n);
    out.bold = true;
    out.Line(lang.GetLangStringBySection("Сессия", "cSession", "[dll]"));
    out.bold = false;
    field(11);
    field(12);
    // These two labels bring their own colon, so only a space is put between label and value
    // instead of going through `field`.
    out.Line(Label(lang, 13) + " " + EcmText(lang, record));
    out.Line(Label(lang, 14) + " " + std::to_string(record.Serial));
    // Without a text the line is dropped, not printed empty; the ticket form does not use the
    // result at all.
    if (resultText) out.Line(lang.GetLangStringBySection("Результат", "capcbResult", "[logbook]") + ": " + *resultText);
  }
  // The top of the first free line, from which PlaceCardImage measures.
  layout.bottom = out.y;
  return layout;
}

void PlaceCardImage(TCardLayout& layout, const TCardMetrics& metrics, int32_t imageWidth, int32_t imageHeight) {
  // Cleared first, so each early return leaves the card without an image, even if one was placed
  // before.
  layout.image.reset();
  if (imageWidth <= 0 || imageHeight <= 0) return;
  const int32_t top = layout.bottom + layout.lineHeight;
  // The offset is kept free on both sides, with 10 used when the printer reports none: width 2400
  // and offset 50 leave 2400 - 100 - 4 = 2296. The height gives up only the lower margin, as `top`
  // already lies below the text.
  const int32_t width = metrics.horzRes - 2 * (metrics.offsetX ? metrics.offsetX : 10) - 4;
  const int32_t height = metrics.vertRes - (metrics.offsetY ? metrics.offsetY : 10) - top - 2;
  if (width <= 0 || height <= 0) return;
  // The smaller ratio keeps the proportions and fits both ways; small images are enlarged too. For
  // 1000 x 2000 in a room of 2296 x 1500 the ratios are 2.296 and 0.75, giving 750 x 1500, and on
  // a page 2400 wide x becomes 825.
  const double scale = std::min(double(width) / imageWidth, double(height) / imageHeight);
  TCardImage image;
  // A very narrow image may scale to less than one unit; it keeps at least 1.
  image.width = std::max(1, static_cast<int32_t>(imageWidth * scale));
  image.height = std::max(1, static_cast<int32_t>(imageHeight * scale));
  image.x = (metrics.horzRes - image.width) / 2;
  image.y = top;
  layout.image = image;
}

}  // namespace kx
