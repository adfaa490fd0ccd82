// Draws the default header templates (Headers/) and cover pages (CoverPages/) a new user starts
// from, at build time: fine white pages with their fields as the cover tag block, in Russian and
// in English. make_default_templates <program folder>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "client/kxcovpg/cover_fields.h"
#include "kxcore32/kxcore32.h"
#include "platform/gdi/bitmap.h"

namespace {

using kx::TCoverField;
using kx::TCoverFields;

constexpr int32_t kPageWidth = 1728;
constexpr int32_t kHeaderRows = 92;
constexpr int32_t kShortHeaderRows = 48;
// 2290 / 196 is 11.68 inches, about 297 mm.
constexpr int32_t kCoverRows = 2290;  // A4 at 196 lines an inch
constexpr uint32_t kSingleLine = 0x20;
constexpr uint32_t kCentred = 0x1;

// The charset goes into each field made for the language. The suffix goes into the header file
// names only; WriteCover gets its whole path from main.
struct TLanguage {
  uint32_t charset;
  const char* suffix;
};

TCoverField Field(uint32_t kind, std::string text, int32_t left, int32_t top, int32_t width, int32_t height,
                  const TLanguage& language, int32_t size = 10, uint32_t format = kSingleLine, uint32_t style = 0) {
  // Field takes size before format and MakeCoverField takes format before size. Both are integers,
  // so arguments in the wrong order would still compile.
  return kx::MakeCoverField(kind, std::move(text), left, top, width, height, format, size, language.charset, style);
}

// A white fine page with black rules across it at the given rows.
HBITMAP Page(int32_t rows, const std::vector<int32_t>& rules, int32_t left = 0, int32_t right = kPageWidth) {
  HBITMAP page = CreateNeedBitmap(kPageWidth, rows, 1, 2040, 1960);
  BITMAP shape{};
  platform::GetBitmapObject(page, &shape);
  auto* bits = static_cast<uint8_t*>(shape.bmBits);
  for (int32_t y : rules) {
    // Rows are stored bottom up, so row y from the top lies rows - 1 - y rows into the buffer: of
    // 92 rows, rule 86 is at index 5 and rule 87 at index 4. Callers must keep y within 0..rows -
    // 1, because nothing is checked here.
    uint8_t* row = bits + size_t(rows - 1 - y) * size_t(shape.bmWidthBytes);
    // A cleared bit is black and the highest bit of a byte is its leftmost pixel: x = 163 clears
    // 0x10 in byte 20. `right` is exclusive, so the cover's rules cover 160..1559.
    for (int32_t x = left; x < right; ++x) row[x / 8] = uint8_t(row[x / 8] & ~(0x80 >> (x % 8)));
  }
  return page;
}

// Takes over the page: it is deleted after the glue call whether or not the file was made, so a
// caller must not use it again.
bool Write(const std::string& path, const char* description, HBITMAP page, const TCoverFields& fields) {
  const std::vector<CoverTagRecord> records = kx::SplitCoverFields(fields);
  // The buffer is sized from the split records, not from the fields, and starts zeroed, so what is
  // not set below stays 0. It must live until GlueColorFaxs returns, as the call gets a pointer
  // into it.
  std::vector<uint8_t> bytes(COVER_TAG_BLOCK_BYTES(records.size()));
  auto* block = reinterpret_cast<CoverTagBlock*>(bytes.data());
  block->count = uint32_t(records.size());
  std::memcpy(block->records, records.data(), records.size() * sizeof(CoverTagRecord));
  // Removing a missing file is no error, so a first build and a rebuild take the same path.
  std::filesystem::remove(path);
  const HBITMAP list[2] = {page, 0};
  const int32_t result = GlueColorFaxs(path.c_str(), list, description, nullptr, nullptr, nullptr, 0,
                                       GLUE_BITMAP_LIST | GLUE_FINE_BITMAPS | GLUE_COVER_TAGS, block);
  platform::DeleteBitmap(page);
  // The low 16 bits alone decide: 0x20005 would be reported as 5, and 0x10000 would count as
  // success.
  if ((result & 0xFFFF) == 0) return true;
  std::fprintf(stderr, "make_default_templates: cannot write %s (%d)\n", path.c_str(), result & 0xFFFF);
  return false;
}

// Filled by position in main. All members have one type, so a changed order compiles and puts the
// texts on the wrong fields.
struct THeaderTexts {
  const char* from;
  const char* fax;
  const char* page;
  const char* of;
  const char* attn;
  const char* to;
};

// The four header kinds of a language: the full two-line header; one line with the addressee,
// with the destination, or with neither. The settings list a header by its description and name,
// whatever the user's language: the suite's own carry no description, only their names.
bool WriteHeaders(const std::string& folder, const TLanguage& l, const THeaderTexts& t) {
  // The first line covers rows 10 to 44, which fits the 48-row header; the second starts at 50 and
  // ends at 84, just above the rules at 86 and 87.
  const int32_t top = 10, line = 34;
  auto dateTime = [&](TCoverFields& f) {
    f.push_back(Field(kx::cfkDate, "", 60, top, 190, line, l));
    f.push_back(Field(kx::cfkTime, "", 250, top, 150, line, l));
  };
  // Date and time end at 400 and the page fields begin at 1380, so what stands between must stay
  // in 410..1370. The full header's sender and fax number do (410 + 560 = 970, 980 + 390 = 1370),
  // and so do the short ones.
  auto pages = [&](TCoverFields& f) {
    f.push_back(Field(kx::cfkPageNumber, t.page, 1380, top, 190, line, l));
    f.push_back(Field(kx::cfkPageCount, t.of, 1570, top, 120, line, l));
  };
  TCoverFields full;
  dateTime(full);
  full.push_back(Field(kx::cfkSender, t.from, 410, top, 560, line, l));
  full.push_back(Field(kx::cfkOwnFaxId, t.fax, 980, top, 390, line, l));
  pages(full);
  full.push_back(Field(kx::cfkAddressee, t.attn, 60, top + 40, 800, line, l));
  full.push_back(Field(kx::cfkDestination, t.to, 870, top + 40, 820, line, l));
  TCoverFields addressee, destination, neither;
  for (TCoverFields* f : {&addressee, &destination, &neither}) dateTime(*f);
  addressee.push_back(Field(kx::cfkSender, t.from, 410, top, 470, line, l));
  addressee.push_back(Field(kx::cfkAddressee, t.attn, 890, top, 480, line, l));
  destination.push_back(Field(kx::cfkSender, t.from, 410, top, 470, line, l));
  destination.push_back(Field(kx::cfkDestination, t.to, 890, top, 480, line, l));
  neither.push_back(Field(kx::cfkSender, t.from, 410, top, 960, line, l));
  for (TCoverFields* f : {&addressee, &destination, &neither}) pages(*f);
  const std::string s = l.suffix;
  // The first failure stops the chain, and files already written stay. Each page is created only
  // when its own Write is reached, so a stop leaves no bitmap undeleted.
  return Write(folder + "header2" + s + ".kxc", nullptr, Page(kHeaderRows, {86, 87}), full) &&
         Write(folder + "header1_1" + s + ".kxc", nullptr, Page(kShortHeaderRows, {}), addressee) &&
         Write(folder + "header1_2" + s + ".kxc", nullptr, Page(kShortHeaderRows, {}), destination) &&
         Write(folder + "header1_3" + s + ".kxc", nullptr, Page(kShortHeaderRows, {}), neither);
}

struct TCoverTexts {
  const char* title;
  const char* to;
  const char* company;
  const char* fax;
  const char* from;
  const char* ownFax;
  const char* date;
  const char* time;
  const char* pages;
  const char* message;
  const char* description;
};

// A cover page: the title, the addressee's and the sender's fields, the date, the page count and
// room for a message.
bool WriteCover(const std::string& path, const TLanguage& l, const TCoverTexts& t) {
  // Date and time share a row: 160 + 680 = 840 ends the first, 880 + 680 = 1560 ends the second,
  // which is also the right edge of the wide fields.
  const int32_t left = 160, width = 1400, line = 60;
  const TCoverFields fields = {
      Field(kx::cfkText, t.title, left, 160, width, 120, l, 36, kSingleLine | kCentred, 1),
      Field(kx::cfkAddressee, t.to, left, 420, width, line, l, 14),
      Field(kx::cfkDestination, t.company, left, 500, width, line, l, 14),
      Field(kx::cfkFaxNumber, t.fax, left, 580, width, line, l, 14),
      Field(kx::cfkSender, t.from, left, 720, width, line, l, 14),
      Field(kx::cfkOwnFaxId, t.ownFax, left, 800, width, line, l, 14),
      Field(kx::cfkDate, t.date, left, 940, 680, line, l, 14),
      Field(kx::cfkTime, t.time, left + 720, 940, 680, line, l, 14),
      Field(kx::cfkPageCount, t.pages, left, 1020, width, line, l, 14),
      Field(kx::cfkText, t.message, left, 1180, width, line, l, 14, kSingleLine, 1),
  };
  // The triple rule lies between the title, which ends at 280, and the addressee at 420; the
  // double one between the page count, which ends at 1080, and the message label at 1180. Below
  // that label the page stays free.
  return Write(path, t.description, Page(kCoverRows, {330, 331, 332, 1140, 1141}, left, left + width), fields);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_default_templates <program folder>\n");
    return 2;
  }
  const std::string root = std::string(argv[1]) + "/";
  const std::string headers = root + "Headers/", covers = root + "CoverPages/";
  std::filesystem::create_directories(headers);
  std::filesystem::create_directories(covers);
  const TLanguage russian{204, ""}, english{0, "e"};
  // Exit code 1 means some template could not be written, 2 a wrong call. The headers come before
  // the covers, so a failed header leaves no new cover.
  const bool made =
      WriteHeaders(headers, russian,
                   {"От:", "Факс:", "Стр.", "из", "Кому:", "Куда:"}) &&
      WriteHeaders(headers, english,
                   {"From:", "Fax No.:", "Page", "of", "Attn:", "To:"}) &&
      WriteCover(covers + "cover.kxc", russian,
                 {"ФАКС", "Кому:", "Куда:", "Факс:", "От кого:", "Факс отправителя:", "Дата:", "Время:",
                  "Страниц:", "Сообщение:", "Титульный лист"}) &&
      WriteCover(covers + "covere.kxc", english,
                 {"FAX", "To:", "Company:", "Fax:", "From:", "Sender's fax:", "Date:", "Time:", "Pages:",
                  "Message:", "Cover page"});
  return made ? 0 : 1;
}
