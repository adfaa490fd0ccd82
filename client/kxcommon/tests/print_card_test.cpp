// PrintCard end to end, with the printer replaced by a copy of the PDF it is handed: the trace,
// the choice of printer, and the card read back with poppler's tools.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "client/common/ini_file.h"
#include "client/common/lang_ini.h"
#include "client/common/tests/tool_output.h"
#include "client/kxcommon/print_card.h"
#include "client/kxcommon/report_card.h"
#include "client/kxcovpg/tests/cover_template_fixture.h"
#include "platform/codepage/codepage.h"
#include "platform/gdi/bitmap.h"
#include "platform/ini/ini.h"
#include "platform/testing/test_env.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

std::string Output(const std::string& command) { return testing::ToolOutput(command); }

// Binary, so the carriage returns of the trace survive for the comparisons. A file that cannot be
// opened gives an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Fills a fixed record field the way the log book holds it, in code page 1251. At most N - 1 bytes
// are copied over a zeroed field, so a terminator remains; longer text is cut, and with one byte
// to a letter the cut never splits one.
template <size_t N>
void Put(char (&field)[N], const std::string& utf8) {
  const std::string text = platform::Utf8ToCp1251(utf8);
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// A page with a black square in its top-left quarter.
HBITMAP SquarePage() {
  // Bit 0 is black and bit 1 white, so filling the rows with 0xFF makes a blank page.
  const RGBQUAD colours[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  void* bits = nullptr;
  HBITMAP page = platform::CreateDibSection(1728, 2200, 1, colours, 2, &bits);
  const int32_t rowBytes = platform::DibRowBytes(1728, 1);
  auto* rows = static_cast<uint8_t*>(bits);
  std::memset(rows, 0xFF, size_t(rowBytes) * 2200);
  // The rows are stored bottom-up, so page row y lies at 2199 - y. With eight pixels to a byte, 25
  // bytes in and 75 bytes long is x from 200 to 799, the same span as y.
  for (int y = 200; y < 800; ++y) std::memset(rows + size_t(2199 - y) * size_t(rowBytes) + 25, 0, 75);
  return page;
}

class PrintCard : public ::testing::Test {
 protected:
  PrintCard() {
    data_ = folder_.path() + "/";
    fs::create_directories(data_ + "Logs");
    document_ = data_ + "fax0001.kxf";
    std::ofstream(document_) << "a document";
    settings_.WriteString("Print", "PrintTo", "Office");
    settings_.WriteString("User1", "Phone", "+7 495 7654321");
    lang_.LoadLangFile("");
    record_.Speed = 9600;
    record_.Start = {2026, 3, 9, 14, 5, 7};
    record_.Pages = 2;
    record_.Serial = 12;
    record_.Line = 1;
    Put(record_.FileName, document_);
    Put(record_.Addressee, "Петров П. П.");
    Put(record_.Destination, "АО Вектор");
    Put(record_.Phone, "84951234567");
  }

  TCardPlace Place() {
    TCardPlace p;
    p.dataPath = data_;
    p.settings = &settings_;
    p.lang = &lang_;
    p.title = "MovraFax";
    p.version = "6.1";
    p.url = "https://movrafax.example";
    p.formats.ShortDateFormat = "dd.MM.yyyy";
    p.formats.TimeFormat = "HH:mm:ss";
    p.listPrinters = [this] { return printers_; };
    p.pageOf = [this](const std::string&) { return page_; };
    // Copies the PDF before returning, so the checks do not depend on how long the caller keeps
    // its own. The printer's name is noted before a refusal, and a refusal has to fill in the
    // error, which ends up in the trace.
    p.print = [this](const std::string& printer, const std::string& pdf, std::string* error) {
      printedOn_ = printer;
      if (refuse_) {
        *error = "the printer is off line";
        return false;
      }
      fs::copy_file(pdf, card_, fs::copy_options::overwrite_existing);
      return true;
    };
    p.resultText = [](uint16_t result) { return std::optional<std::string>("Код " + std::to_string(result)); };
    p.firstPage = [this](const std::string& document, const TCoverFieldValues& values) -> HBITMAP {
      // Left empty as long as no picture is asked for, which the tests use to see that rendering
      // was skipped.
      renderedDocument_ = document;
      renderedOwnId_ = values.ownFaxId;
      renderedAddressee_ = values.addressee;
      return SquarePage();
    };
    return p;
  }
  std::string Trace() const { return ReadAll(data_ + "Logs/print2.log"); }

 public:
  // Public because the table of cases changes these through a PrintCard&, which protected access
  // would not allow from a derived test. folder_ has to stay ahead of card_ and settings_, whose
  // initializers use its path.
  platform::testing::TempFolder folder_;
  std::string data_, document_;
  std::string card_ = folder_ / "card.pdf";
  TIniFile settings_{folder_ / "movrafax.ini"};
  TLangFile lang_{TLangFile::Build::Programs};
  TLogRecord record_{};
  // The longer name stands before Office, so taking the first name that begins with the setting
  // would choose the wrong printer.
  std::vector<std::string> printers_ = {"HP LaserJet", "Office PDF Writer", "Office"};
  TCardPage page_ = DefaultCardPage(600);
  bool refuse_ = false;
  std::string printedOn_, renderedDocument_, renderedOwnId_, renderedAddressee_;
};

TEST_F(PrintCard, TheCardIsPrintedOnTheNamedPrinterWithTheRecordsTextsInPlace) {
  EXPECT_EQ(PrintCardIn(Place(), record_), 0);
  EXPECT_EQ(printedOn_, "Office") << "an exact name wins over a longer one that begins with it";
  ASSERT_TRUE(fs::exists(card_));
  const std::string trace = Trace();
  // PrName is the setting and Printer Name the printer chosen for it. The measured sizes are
  // matched loosely, since they depend on the font and the sheet.
  EXPECT_TRUE(std::regex_search(trace, std::regex("^Begin\r\nPrinters.Count = 3\r\nPrName = Office\r\n"
                                                  "Printer Name = Office\r\nLOGPIXELSY = 600\r\n"
                                                  "VERTRES = \\d+\r\nHORZRES = \\d+\r\nTextHeight = 9\\d\r\n"
                                                  "TextWidth = \\d+\r\nFirst line printed\r\n$")))
      << trace;
  EXPECT_EQ(renderedDocument_, document_);
  EXPECT_EQ(renderedOwnId_, "+7 495 7654321");
  EXPECT_EQ(renderedAddressee_, "Петров П. П.");

  const std::string text = Output("pdftotext -layout '" + card_ + "' -");
  for (const char* line : {"MovraFax (6.1) https://movrafax.example", "Квитанция сеанса передачи: 09.03.2026", "(14:05:07)",
                           "Кому: Петров П. П.", "Скорость: 9600 bps", "Номер записи: 12", "Результат: Код 0"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
  // Where poppler finds each line's first word: at the model's position on the sheet.
  int32_t textHeight = 0, widthOfA = 0;
  // The expected layout is worked out again with the font's measured size and the same settings
  // and record that the card was printed from. The result text is Код 0 because the record's
  // result is zero.
  ASSERT_TRUE(MeasureCardFont(83, &textHeight, &widthOfA));
  TCardMetrics m = page_.metrics;
  m.textHeight = textHeight;
  m.widthOfA = widthOfA;
  TCardSettings s = ReadCardSettings(settings_, record_, "MovraFax", "6.1", "https://movrafax.example", Place().formats);
  TCardLayout layout = LayOutCard(s, lang_, record_, m, std::string("Код 0"));
  const std::string boxes = Output("pdftotext -bbox '" + card_ + "' -");
  // The third group is yMax: xMax is matched but not captured.
  const std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">([^<]*)</word>");
  struct Word {
    double x, top, bottom;
    std::string text;
  };
  std::vector<Word> words;
  for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), word); it != std::sregex_iterator(); ++it) {
    words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), (*it)[4]});
  }
  ASSERT_FALSE(words.empty()) << boxes;
  for (const TCardLine& line : layout.lines) {
    // A line without a space is taken whole, since substr accepts npos as its length. One word is
    // enough, because poppler reports words and not lines.
    const std::string first = line.text.substr(0, line.text.find(' '));
    // The layout counts in dots of 1/600 inch from the printable corner, poppler in points of 1/72
    // inch from the corner of the sheet. A line.x of 600 is thus 72 points right of leftPoints.
    const double x = page_.leftPoints + line.x * 72.0 / 600, top = page_.topPoints + line.y * 72.0 / 600;
    const double bottom = top + textHeight * 72.0 / 600;
    bool found = false;
    for (const Word& w : words) {
      // The same word may stand in several places on the card, so one at the right position is
      // enough. The tolerance of 1 point across is about 8 printer dots.
      if (w.text == first && std::abs(w.x - x) < 1.0 && std::abs(w.top - top) < 1.5 && std::abs(w.bottom - bottom) < 1.5) {
        found = true;
      }
    }
    EXPECT_TRUE(found) << line.text << " at " << x << ", " << top;
  }
  // The page image: its black square where the layout put the image's top-left quarter.
  const std::string png = folder_ / "card";
  ASSERT_EQ(std::system(("pdftoppm -r 50 -gray -png -singlefile '" + card_ + "' '" + png + "'").c_str()), 0);
  // Set this variable to a file path to keep the rendered card for viewing.
  if (const char* keep = std::getenv("KX_KEEP_CARD_PICTURE")) fs::copy_file(png + ".png", keep, fs::copy_options::overwrite_existing);
  // The size has to be that of SquarePage, since the checks below map its pixels onto the card.
  PlaceCardImage(layout, m, 1728, 2200);
  ASSERT_TRUE(layout.image);
  const TCardImage& image = *layout.image;
  const double scale = double(image.width) / 1728;
  // The middle of the square, pixel 500 both ways, goes from page pixels to printer dots by scale,
  // then to points by 72/600, then to picture pixels by 50/72. For example, 600 dots are 72 points
  // and 50 pixels.
  const int cx = int((page_.leftPoints + (image.x + (200 + 800) / 2 * scale) * 72.0 / 600) * 50 / 72);
  const int cy = int((page_.topPoints + (image.y + 500 * scale) * 72.0 / 600) * 50 / 72);
  // Cuts out that one pixel and prints it as plain text, whose last line is its grey value from 0
  // for black to 255 for white.
  const std::string pixels = Output("pngtopnm '" + png + ".png' | pamcut -left " + std::to_string(cx) + " -top " +
                                    std::to_string(cy) + " -width 1 -height 1 | pamtopnm -plain | tail -1");
  EXPECT_LT(std::stoi(pixels), 64) << "the square is dark at " << cx << ", " << cy;
}

// PrintCardIn returns 0 in all these cases, so what happened shows only in the trace and in
// whether a card came out. A voice message or a missing file name ends it before a trace is begun;
// printer trouble is traced.
TEST_F(PrintCard, WhatIsNotPrintedAndWhy) {
  struct Case {
    const char* name;
    // Applies the case's one change to a setup that would print.
    std::function<void(PrintCard&)> arrange;
    bool traced;
    bool printed;
    std::string traceHas;
  };
  const Case cases[] = {
      {"a voice message", [](PrintCard& t) { Put(t.record_.FileName, t.data_ + "message.wav"); }, false, false, ""},
      {"no file", [](PrintCard& t) { Put(t.record_.FileName, ""); }, false, false, ""},
      {"no printer named", [](PrintCard& t) { t.settings_.WriteString("Print", "PrintTo", ""); }, true, false, ""},
      {"no such printer", [](PrintCard& t) { t.settings_.WriteString("Print", "PrintTo", "Canon"); }, true, false,
       "Printer Name = \r\n"},
      {"a prefix", [](PrintCard& t) { t.settings_.WriteString("Print", "PrintTo", "HP"); }, true, true,
       "Printer Name = HP LaserJet\r\n"},
      {"names compare with case", [](PrintCard& t) { t.settings_.WriteString("Print", "PrintTo", "office"); }, true,
       false, "Printer Name = \r\n"},
      {"a refusing printer", [](PrintCard& t) { t.refuse_ = true; }, true, false,
       "Exeption in PrintCard : the printer is off line\r\n"},
      {"a fine printer", [](PrintCard& t) { t.page_ = DefaultCardPage(2400); }, true, true,
       "LOGPIXELSY = 2400\r\nSet Font.Height = 83\r\n"},
  };
  for (const Case& c : cases) {
    // Files left by the case before would satisfy the checks for existence. The record, the
    // printer setting, the refusal and the sheet are put back for the same reason.
    fs::remove(data_ + "Logs/print2.log");
    fs::remove(card_);
    record_ = TLogRecord{};
    Put(record_.FileName, document_);
    settings_.WriteString("Print", "PrintTo", "Office");
    refuse_ = false;
    page_ = DefaultCardPage(600);
    c.arrange(*this);
    EXPECT_EQ(PrintCardIn(Place(), record_), 0) << c.name;
    EXPECT_EQ(fs::exists(data_ + "Logs/print2.log"), c.traced) << c.name;
    EXPECT_EQ(fs::exists(card_), c.printed) << c.name;
    // Empty means the text of the trace is not looked at.
    if (!c.traceHas.empty()) {
      EXPECT_NE(Trace().find(c.traceHas), std::string::npos) << c.name << "\n" << Trace();
    }
  }
}

TEST_F(PrintCard, WithoutTheImageSettingOrTheDocumentTheCardHasTextOnly) {
  settings_.WriteBool("Print", "PrintFaxImage", false);
  PrintCardIn(Place(), record_);
  EXPECT_TRUE(renderedDocument_.empty());
  // pdfimages -list prints two heading lines, which tail skips, so the count is the number of
  // images in the card.
  EXPECT_EQ(Output("pdfimages -list '" + card_ + "' | tail -n +3 | wc -l"), "0\n");
  settings_.WriteBool("Print", "PrintFaxImage", true);
  PrintCardIn(Place(), record_);
  EXPECT_EQ(Output("pdfimages -list '" + card_ + "' | tail -n +3 | wc -l"), "1\n");
  fs::remove(document_);
  // The second card has filled this in, so it must be emptied before the third can show that
  // nothing was rendered.
  renderedDocument_.clear();
  PrintCardIn(Place(), record_);
  EXPECT_TRUE(renderedDocument_.empty());
}

TEST_F(PrintCard, TheImageIsTheDocumentsFirstPageWithTheRecordsValuesDrawnByTheCoverRenderer) {
  // kxcovpg of the program folder, over this test's data folder.
  const std::string registry = folder_ / "registry.ini";
  // The registry is a file in the test's own folder. It gives the renderer its program folder and
  // this test's data folder, and leaves the user's settings alone.
  platform::IniFile(registry).WriteString("SOFTWARE\\Movra\\MovraFax", "Path", std::string(KX_PROGRAM_DIR) + "/");
  platform::IniFile(registry).WriteString("SOFTWARE\\Movra\\MovraFax", "DataPath", data_);
  // Must stay in scope until the card is printed, because the renderer runs inside that call.
  platform::testing::ScopedEnv registryFile("KX_REGISTRY_FILE", registry);
  const std::string cover = data_ + "cover.kxc";
  // The numbers are left, top, width and height. The two boxes cover rows 300 to 359 and 400 to
  // 459, with a blank strip between them.
  const TCoverField addressee = testing::TemplateField(cfkAddressee, "", 120, 300, 1400, 60);
  const TCoverField date = testing::TemplateField(cfkDate, "", 120, 400, 1400, 60);
  ASSERT_EQ(testing::WriteTemplate(cover, {addressee, date}), 1 << 16);
  Put(record_.FileName, cover);
  TCardPlace place = Place();
  place.firstPage = [](const std::string& document, const TCoverFieldValues& values) {
    return RenderCardFirstPage(std::string(KX_PROGRAM_DIR) + "/", document, values);
  };
  PrintCardIn(place, record_);
  ASSERT_TRUE(fs::exists(card_)) << Trace();

  // The picture the card carries is the whole page, with ink in both fields' boxes and none
  // between them.
  const std::string picture = folder_ / "page";
  ASSERT_EQ(std::system(("pdfimages -png '" + card_ + "' '" + picture + "'").c_str()), 0);
  // pdfimages numbers its files from 000, so this is the first picture in the card.
  const std::string png = picture + "-000.png";
  EXPECT_NE(Output("pngtopnm '" + png + "' | pnmfile -").find("1728 by 1400"), std::string::npos);
  // The lowest grey value in a rectangle: 0 means there is some black in it, 255 that it is white
  // throughout.
  auto darkest = [&](int left, int top, int width, int height) {
    const std::string cut = "pngtopnm '" + png + "' | ppmtopgm | pamcut -left " + std::to_string(left) + " -top " +
                            std::to_string(top) + " -width " + std::to_string(width) + " -height " +
                            std::to_string(height) + " | pamsumm -min -brief";
    return std::stoi(Output(cut));
  };
  EXPECT_EQ(darkest(120, 300, 1400, 60), 0) << "the addressee";
  EXPECT_EQ(darkest(120, 400, 1400, 60), 0) << "the date";
  // Rows 362 to 397 keep two rows clear of either box, so ink at the very edge of a field does not
  // count.
  EXPECT_EQ(darkest(120, 362, 1400, 36), 255) << "nothing between the fields";
}

}  // namespace
}  // namespace kx
