// The report card's model: which lines it has, in which font and where they stand.
#include <gtest/gtest.h>

#include <cstring>

#include "client/common/ini_file.h"
#include "client/common/lang_ini.h"
#include "client/kxcommon/report_card.h"
#include "platform/codepage/codepage.h"
#include "platform/testing/test_env.h"

namespace kx {
namespace {

template <size_t N>
void Put(char (&field)[N], const char* utf8) {
  const std::string text = platform::Utf8ToCp1251(utf8);
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

TLogRecord SentFax() {
  TLogRecord r{};
  Put(r.Phone, "84951234567");
  Put(r.Destination, "АО Вектор");
  Put(r.Addressee, "Петров П. П.");
  Put(r.FileName, "/data/Out/fax0001.kxf");
  Put(r.Description, "Счёт на оплату");
  Put(r.RemoteId, "+7 495 1234567");
  Put(r.Sender, "ООО Ромашка");
  r.Speed = 14400;
  r.Resolution = 1;
  r.Start = {2026, 3, 9, 14, 5, 7};
  r.DurationMin = 1;
  r.DurationSec = 5;
  r.Pages = 3;
  r.Serial = 417;
  r.Line = 1;
  return r;
}

TFormatSettings Formats() {
  TFormatSettings f;
  f.ShortDateFormat = "dd.MM.yyyy";
  f.TimeFormat = "HH:mm:ss";
  return f;
}

TCardMetrics Metrics() {
  TCardMetrics m;
  m.dpiY = 600;
  m.horzRes = 4760;
  m.vertRes = 6800;
  m.textHeight = 95;
  m.widthOfA = 46;
  return m;
}

class ReportCard : public ::testing::Test {
 protected:
  ReportCard() { lang_.LoadLangFile(""); }
  TCardSettings Standard() const {
    TCardSettings s;
    s.title = "MovraFax";
    s.version = "6.1";
    s.url = "https://movrafax.example";
    s.formats = Formats();
    return s;
  }
  TLangFile lang_{TLangFile::Build::Programs};
};

TEST(CardFields, ListsTakeAtMostFifteenEntriesUpToTheFirstZero) {
  struct Case {
    const char* list;
    std::vector<int32_t> fields;
  };
  const Case cases[] = {
      {"1,6,5,3,-8,-9,-7,-12", {1, 6, 5, 3, -8, -9, -7, -12}},
      {"1,0,2", {1}},
      {"", {}},
      {"1, 2 ,3", {1, 2, 3}},
      {"4,x,5", {4}},
      {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,1,2,3,4,5", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseCardFields(c.list), c.fields) << c.list;
}

TEST(CardFont, TenPointsCappedAbove1200DotsPerInch) {
  struct Case {
    int32_t dpi, height;
  };
  const Case cases[] = {{300, 42}, {600, 83}, {1200, 167}, {2400, 83}, {4800, 83}};
  for (const Case& c : cases) EXPECT_EQ(CardFontHeight(c.dpi), c.height) << c.dpi;
  EXPECT_EQ(CardLineHeight(95), 95 + 31 + 1);
}

TEST_F(ReportCard, FieldsShowTheirLabelAndTheRecordsValue) {
  TLogRecord r = SentFax();
  struct Case {
    int32_t number;
    const char* text;
  };
  const Case cases[] = {
      {1, "Дата: 09.03.2026"}, {2, "Время: 14:05:07"}, {3, "Номер получателя: 84951234567"},
      {4, "Куда: АО Вектор"}, {5, "Кому: Петров П. П."}, {6, "Число страниц: 3"},
      {7, "Идентификатор факса получателя: +7 495 1234567"}, {8, "Имя файла: /data/Out/fax0001.kxf"},
      {9, "Описание файла: Счёт на оплату"}, {10, "Разрешение: 200*200 dpi"},
      {11, "Длительность сеанса связи: 1:05"}, {12, "Скорость: 14400 bps"}, {13, "Коррекция ошибок: Нет"},
      {14, "Номер записи: 417"}, {15, "Тип сообщения: Факс"}, {16, ""}, {0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CardFieldText(c.number, lang_, r, Formats()), c.text) << c.number;
  r.Protocol = kLogProtocolEcm;
  r.Resolution = 0;
  EXPECT_EQ(CardFieldText(13, lang_, r, Formats()), "Коррекция ошибок: Есть");
  EXPECT_EQ(CardFieldText(10, lang_, r, Formats()), "Разрешение: 200*100 dpi");
}

TEST_F(ReportCard, TheStandardLayoutIndentsItsPlainLinesUnderBoldHeadings) {
  const TCardMetrics m = Metrics();
  TCardLayout layout = LayOutCard(Standard(), lang_, SentFax(), m, std::string("Нормальное завершение"));
  const int32_t lh = 95 + 31 + 1, plain = 50 + 2 * 46;
  struct Line {
    int32_t x, row;
    bool bold;
    const char* text;
  };
  const Line expected[] = {
      {50, 0, true, "MovraFax (6.1) https://movrafax.example"},
      {50, 1, true, "Квитанция сеанса передачи: 09.03.2026  (14:05:07)"},
      {50, 3, true, "Адресат"},
      {plain, 4, false, "Номер получателя: 84951234567"},
      {plain, 5, false, "Куда: АО Вектор"},
      {plain, 6, false, "Кому: Петров П. П."},
      {plain, 7, false, "Идентификатор факса получателя: +7 495 1234567"},
      {50, 8, true, "Файл"},
      {plain, 9, false, "Имя файла: /data/Out/fax0001.kxf"},
      {plain, 10, false, "Описание файла: Счёт на оплату"},
      {plain, 11, false, "Число страниц: 3"},
      {plain, 12, false, "Разрешение: 200*200 dpi"},
      {50, 13, true, "Сессия"},
      {plain, 14, false, "Длительность сеанса связи: 1:05"},
      {plain, 15, false, "Скорость: 14400 bps"},
      {plain, 16, false, "Коррекция ошибок: Нет"},
      {plain, 17, false, "Номер записи: 417"},
      {plain, 18, false, "Результат: Нормальное завершение"},
  };
  ASSERT_EQ(layout.lines.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const TCardLine& got = layout.lines[i];
    EXPECT_EQ(got.text, expected[i].text) << i;
    EXPECT_EQ(got.x, expected[i].x) << i;
    EXPECT_EQ(got.y, 50 + expected[i].row * lh) << i;
    EXPECT_EQ(got.bold, expected[i].bold) << i;
  }
  EXPECT_EQ(layout.fontHeight, 83);
  EXPECT_EQ(layout.bottom, 50 + 19 * lh);
  // Without kxlib the result line is left out.
  EXPECT_EQ(LayOutCard(Standard(), lang_, SentFax(), m, std::nullopt).lines.size(), std::size(expected) - 1);
}

TEST_F(ReportCard, TheTicketPutsItsFieldsInTwoColumns) {
  platform::testing::TempFolder folder;
  struct Case {
    const char* name;
    const char* left;
    const char* right;
    int32_t captionLines;
    std::vector<const char*> captions;  // TicketCaption1, 2, 3 (null: absent)
    std::vector<std::string> leftTexts, rightTexts, captionTexts;
  };
  const Case cases[] = {
      {"defaults", nullptr, nullptr, 0, {"Квитанция", nullptr}, {}, {}, {"Квитанция"}},
      {"zero ends the column", "1,0,2", "-3,4", 2, {}, {"Дата: 09.03.2026"}, {"Куда: АО Вектор"}, {}},
      {"captions looked up to NCapLines", "6", "", 3, {nullptr, "Вторая", nullptr}, {"Число страниц: 3"}, {}, {"Вторая"}},
  };
  for (const Case& c : cases) {
    const std::string ini = folder / (std::string(c.name) + ".ini");
    TIniFile settings(ini);
    settings.WriteString("TransTicket", "Present", "1");
    if (c.left) settings.WriteString("TransTicket", "TicketFieldsL", c.left);
    if (c.right) settings.WriteString("TransTicket", "TicketFieldsR", c.right);
    if (c.captionLines) settings.WriteInteger("TransTicket", "NCapLines", c.captionLines);
    for (size_t i = 0; i < c.captions.size(); ++i) {
      if (c.captions[i]) settings.WriteString("TransTicket", "TicketCaption" + std::to_string(i + 1), c.captions[i]);
    }
    const TCardSettings s = ReadCardSettings(settings, SentFax(), "T", "V", "U", Formats());
    ASSERT_TRUE(s.ticket) << c.name;
    const TCardMetrics m = Metrics();
    const TCardLayout layout = LayOutCard(s, lang_, SentFax(), m, std::string("unused"));
    const int32_t lh = CardLineHeight(m.textHeight);
    std::vector<std::string> captions, left, right;
    const int32_t top = 50 + int32_t(s.captions.size() + 1) * lh;
    for (const TCardLine& line : layout.lines) {
      if (line.bold) {
        captions.push_back(line.text);
        continue;
      }
      std::vector<std::string>& column = line.x == 50 ? left : right;
      if (line.x != 50) {
        EXPECT_EQ(line.x, m.horzRes / 2) << c.name;
      }
      EXPECT_EQ(line.y, top + int32_t(column.size()) * lh) << c.name;
      column.push_back(line.text);
    }
    if (std::string(c.name) == "defaults") {
      // 1,6,5,3 and 2,11,4,15; the negative numbers print nothing.
      EXPECT_EQ(left.size(), 4u);
      EXPECT_EQ(right.size(), 4u);
      EXPECT_EQ(right[3], "Тип сообщения: Факс");
      EXPECT_EQ(layout.bottom, top + 4 * lh);
    } else {
      EXPECT_EQ(left, c.leftTexts) << c.name;
      EXPECT_EQ(right, c.rightTexts) << c.name;
    }
    EXPECT_EQ(captions, c.captionTexts) << c.name;
  }
}

TEST_F(ReportCard, ThePageImageFitsUnderTheTextCentredWithItsAspect) {
  const TCardMetrics m = Metrics();
  TCardLayout layout = LayOutCard(Standard(), lang_, SentFax(), m, std::nullopt);
  PlaceCardImage(layout, m, 1728, 2200);
  ASSERT_TRUE(layout.image);
  const TCardImage& i = *layout.image;
  EXPECT_EQ(i.y, layout.bottom + layout.lineHeight);
  EXPECT_LE(i.y + i.height, m.vertRes - 10 - 2);
  EXPECT_LE(i.width, m.horzRes - 24);
  EXPECT_NEAR(double(i.width) / i.height, 1728.0 / 2200.0, 0.01);
  EXPECT_NEAR(i.x + i.width / 2, m.horzRes / 2, 1);
  // A sheet with no room left under the text gets no image.
  TCardMetrics tiny = m;
  tiny.vertRes = layout.bottom + layout.lineHeight + 5;
  PlaceCardImage(layout, tiny, 1728, 2200);
  EXPECT_FALSE(layout.image);
}

}  // namespace
}  // namespace kx
