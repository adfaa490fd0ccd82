// What the lists show of a record, as tables: result texts (kxlib's asked once per code), voice
// lengths and pages, attributes and ring types, user names, the list font's text both ways with
// its colour names, the message boxes' buttons and captions; and the column layouts, the slot
// table after the user moved columns, and the timer's reload rules.
#include <gtest/gtest.h>

#include "client/common/short_string.h"
#include "logbook/columns.h"
#include "logbook/list_font.h"
#include "logbook/network_records.h"
#include "logbook/record_texts.h"
#include "logbook/reload_rules.h"
#include "logbook/tests/logbook_fixture.h"

namespace logbook {
namespace {

using namespace testing;

// Adds nothing to the suite's folder; the tests use it for the settings that Ini() reads and
// writes.
class RecordTexts : public ::testing::Test, public TSuiteFolder {};

// Global because the replacement below is a plain function and has no object to count in. A test
// sets it to 0 before counting.
int gDescriptionCalls = 0;
// Stands in for kxlib's description function and gives a text that contains the code, so a test
// can see which code was asked for.
void FakeDescription(uint32_t code, uint8_t* buffer, int32_t maximum) {
  ++gDescriptionCalls;
  const std::string text = "text " + std::to_string(code);
  // `maximum` counts characters without the length byte, while SetShortString takes the size of
  // the whole buffer, hence the 1 added.
  kx::SetShortString(buffer, static_cast<size_t>(maximum) + 1, text);
}

TEST_F(RecordTexts, ResultTexts) {
  TResultTexts results;
  results.FullErrorDescription = false;
  const struct {
    uint16_t code;
    const char* text;
  } shortTexts[] = {{0, "OK"}, {8, "Stop"}, {16, "Busy"}, {119, "Handoff"}, {20, "Er 20"}, {61, "Er 61"}};
  // Codes without a short name of their own, such as 20 and 61, fall back to "Er" and the number.
  for (const auto& c : shortTexts) EXPECT_EQ(results.ResultText(c.code), c.text) << c.code;

  // The user's own text of a code comes first; OK stays OK.
  Ini().WriteString("SubstResult", "16", "Занято");
  // The substitute for code 0 is stored like the other but ignored, so a successful session still
  // reads "OK".
  Ini().WriteString("SubstResult", "0", "Хорошо");
  // The same object answered "Busy" for 16 above, so a substitute takes effect without ClearCache.
  EXPECT_EQ(results.ResultText(16), "Занято");
  EXPECT_EQ(results.ResultText(0), "OK");

  results.FullErrorDescription = true;
  results.DefineErrorMessageEx = FakeDescription;
  gDescriptionCalls = 0;
  EXPECT_EQ(results.ResultText(20), "(20)  text 20");
  EXPECT_EQ(results.ResultText(20), "(20)  text 20");
  // Description gives the text without the code in front and shares the cache with ResultText, so
  // the three questions make one call.
  EXPECT_EQ(results.Description(20), "text 20");
  EXPECT_EQ(gDescriptionCalls, 1) << "kxlib is asked once per code";
  results.ClearCache();
  EXPECT_EQ(results.ResultText(20), "(20)  text 20");
  EXPECT_EQ(gDescriptionCalls, 2);
  // With no function set the text part stays empty, but the code and the two blanks after it
  // remain.
  results.DefineErrorMessageEx = nullptr;
  results.ClearCache();
  EXPECT_EQ(results.ResultText(21), "(21)  ") << "without kxlib the code alone";
}

TEST_F(RecordTexts, VoiceLengthsAndPages) {
  const struct {
    // Lengths are in tenths of a second, and from 600 on minutes are split off: 1253 is 125.3 s,
    // that is 2 minutes and 5.3 s.
    int64_t tenths;
    const char* text;
  } lengths[] = {{0, "0.0 с"}, {95, "9.5 с"}, {599, "59.9 с"}, {600, "1 мин. 0.0 с"}, {1253, "2 мин. 5.3 с"},
                 {65536, "109 мин. 13.6 с"}};
  for (const auto& c : lengths) EXPECT_EQ(VoiceLengthText(c.tenths), c.text) << c.tenths;

  TLogRecord record {};
  record.Pages = 5;
  record.Pages2 = 2;
  // The last argument says that there is no file, and it wins over the page count of 5. The middle
  // one marks a voice record.
  EXPECT_EQ(PagesText(record, false, true), "") << "no file, no pages";
  EXPECT_EQ(PagesText(record, false, false), "5");
  // With this flag both counters are shown, Pages2 as the pages sent and Pages as the total;
  // without it Pages2 is ignored.
  record.Flags = kLogFlagSentFromHere;
  EXPECT_EQ(PagesText(record, false, false), "2/5") << "sent of pages";
  TLogRecord voice {};
  // In a voice record Pages is no page count but the low word of the length in tenths of a second:
  // 95 is 9.5 s.
  voice.Pages = 95;
  EXPECT_EQ(PagesText(voice, true, false), "9.5 с");
  voice.Pages = 0;
  // Pages2 is the high word, so 1 and 0 make 65536 tenths, or 6553.6 s: 109 minutes (6540 s) and
  // 13.6 s.
  voice.Pages2 = 1;
  EXPECT_EQ(PagesText(voice, true, false), "109 мин. 13.6 с") << "the length's high word";
}

TEST_F(RecordTexts, AttributesAndRingTypes) {
  const struct {
    const char* name;
    uint16_t flags;
    // The value 1 gives the letter F and 0x10 gives "Color".
    uint16_t resolution;
    uint32_t protocol;
    int16_t ringType;
    uint16_t line;
    // For a voice record P, F and E are left out even when their bits are set, while S stays.
    bool voice;
    bool withLine;
    const char* text;
  } cases[] = {
      {"nothing", 0, 0, 0, 0, 1, false, false, ""},
      {"auto answer, fine, ECM", kLogFlagAutoAnswer, 1, kLogProtocolEcm, 0, 1, false, false, "A F E "},
      {"colour", 0, 0x10, 0, 0, 1, false, false, "Color "},
      {"marks", static_cast<uint16_t>(kLogFlagMarkP | kLogFlagMarkS | kLogFlagMarkRC | kLogFlagMarkD), 0, 0, 0, 1, false,
       false, "P S RC D "},
      {"a voice record has no fax letters", static_cast<uint16_t>(kLogFlagMarkP | kLogFlagMarkS), 1, kLogProtocolEcm, 0,
       1, true, false, "S "},
      {"the line with several", 0, 0, 0, 0, 2, false, true, "L2 "},
      {"ring type", 0, 0, 0, 3, 1, false, false, "Тип 3 (C)"},
  };
  for (const auto& c : cases) {
    // A fresh zeroed record per row, so no bit of one case reaches the next.
    TLogRecord record {};
    record.Flags = c.flags;
    record.Resolution = c.resolution;
    record.Protocol = c.protocol;
    record.RingType = c.ringType;
    record.Line = c.line;
    // Letters and marks end with a blank, so they can be joined in any combination; the ring type
    // text has none after it.
    EXPECT_EQ(AttributesText(record, c.voice, c.withLine), c.text) << c.name;
  }
  const char* rings[] = {"Не определен", "Тип 1 (A)", "Тип 2 (B)", "Тип 3 (C)", "Тип 4 (D)", ""};
  // Types 0 to 4 have names; 5 and -1 lie just outside on either side and give an empty text
  // instead of reading past the table.
  for (int i = 0; i <= 5; ++i) EXPECT_EQ(RingTypeText(i), rings[i]) << i;
  EXPECT_EQ(RingTypeText(-1), "");
}

TEST_F(RecordTexts, UserNamesWithoutTheUsersList) {
  TViewerMode local;
  EXPECT_EQ(UserNameText(0, true, local, ""), "Сервер (0)");
  EXPECT_EQ(UserNameText(0, false, local, ""), "Сервер");
  // The name passed in is used for the viewer's own id in client mode, which this is not. The name
  // stays empty and the id follows its blank.
  EXPECT_EQ(UserNameText(7, true, local, "Иванов"), " (7)") << "no list, not the own id";
  TClientStatusRecord status {};
  status.OwnUserId = 7;
  TViewerMode client;
  client.client = true;
  // The mode keeps a pointer, so `status` must outlive it.
  client.clientStatus = &status;
  EXPECT_EQ(UserNameText(7, true, client, "Иванов"), "Иванов (7)");
  // 8 is not the own id 7, and without the id in brackets nothing is left to show.
  EXPECT_EQ(UserNameText(8, false, client, "Иванов"), "");
}

TEST_F(RecordTexts, TheListFontBothWays) {
  TFontSpec font;
  // The fields are name, size, style letters, pitch, colour and character set, in that order.
  ASSERT_TRUE(TextToFont("Tahoma,9,BI,0,clBlack,204", font));
  EXPECT_EQ(font.name, "Tahoma");
  EXPECT_EQ(font.size, 9);
  EXPECT_TRUE(font.bold && font.italic);
  EXPECT_FALSE(font.underline || font.strikeout);
  EXPECT_EQ(font.pitch, 0);
  EXPECT_EQ(font.color, 0u);
  EXPECT_EQ(font.charset, 204);
  EXPECT_EQ(FontToText(font), "Tahoma,9,BI,0,clBlack,204");

  const struct {
    const char* text;
    bool accepted;
    // Shows what was taken even from a refused text: with the unknown colour name, the name, size
    // and style before it are kept, while the colour and the character set after it stay at their
    // defaults.
    const char* after;  // FontToText of a default font after TextToFont(text)
  } cases[] = {
      {" Arial ; 12 ; us ; 1 ; $00FF0000 ; 1", true, "Arial,12,US,1,clBlue,1"},
      {"Courier New,x,,2", true, "Courier New,9,,2,clWindowText,1"},
      {"Verdana,10,b,0,clNoSuchColour,204", false, "Verdana,10,B,0,clWindowText,1"},
      {"Verdana,10,b,0,$00123456", true, "Verdana,10,B,0,$00123456,1"},
      {"", true, "Tahoma,9,,0,clWindowText,1"},
  };
  for (const auto& c : cases) {
    // Has to be a new font for each row, since fields that are missing or unreadable keep the
    // value they had: the size "x" leaves the default 9.
    TFontSpec f;
    EXPECT_EQ(TextToFont(c.text, f), c.accepted) << c.text;
    // Writing back normalises the text: semicolons become commas, blanks around fields go, style
    // letters turn to capitals, and $00FF0000 becomes clBlue because blue is the high byte of the
    // three.
    EXPECT_EQ(FontToText(f), c.after) << c.text;
  }
  uint32_t color = 0;
  // Colour names are found whatever their case.
  EXPECT_TRUE(StringToColor("clwindowtext", color));
  EXPECT_EQ(color, 0xFF000008u);
  EXPECT_EQ(ColorToString(0xFF000008u), "clWindowText");
  // A system colour has 0xFF in its top byte and an index below it, so it must be resolved before
  // drawing; an ordinary colour, as in the next check, passes through unchanged.
  EXPECT_EQ(ColorToRGB(0xFF000008u), 0u);
  EXPECT_EQ(ColorToRGB(0x123456u), 0x123456u);
  // The signed number is the same 32 bits: 4294967296 - 16777211 = 4278190085, which is
  // 0xFF000005.
  EXPECT_TRUE(StringToColor("-16777211", color)) << "a number as Delphi writes it";
  EXPECT_EQ(color, 0xFF000005u);
}

TEST_F(RecordTexts, TheBoxesButtonsAndCaptions) {
  // The first three captions carry the & that marks a shortcut letter, the last three are the same
  // words without it.
  const char* buttons[] = {"&Да", "&Нет", "&OK", "Да", "Нет", "OK"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(ButtonCaptionText(i), buttons[i]) << i;
  const char* captions[] = {"Предупреждение", "Подтверждение", "Ошибка", "Информация"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(DialogCaptionText(i), captions[i]) << i;
}

TEST_F(RecordTexts, ColumnLayouts) {
  const TColumnState local = DefaultColumns(false);
  // Bits 0 to 11, one per column id, so the first twelve columns are shown and the other five are
  // hidden.
  EXPECT_EQ(local.fieldFlags, 0xFFF);
  const std::array<int, kColumnCount> widths = {84, 56, 42, 105, 84, 168, 35, 42, 63, 63, 63, 147, 168, 168, 168, 189, 189};
  EXPECT_EQ(local.widths, widths);
  EXPECT_EQ(local.order[0], colDate);
  const TBuiltColumns built = BuildColumns(local);
  EXPECT_EQ(built.shownIds, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(built.fileColumnPosition, 3);
  // Going from the caption back to the id must work for the columns built, and an unknown caption
  // gives -1, not a valid id.
  EXPECT_EQ(ColumnIdOfCaption(built, built.captions[colResult]), colResult);
  EXPECT_EQ(ColumnIdOfCaption(built, "нет такой"), -1);

  const TColumnState network = DefaultColumns(true);
  EXPECT_EQ(network.order[0], colUser) << "the user column leads in the network modes";
  EXPECT_EQ(network.widths[colUser], 98);

  // Two shown columns swapped by the user: their slots take them as displayed; hidden ids keep
  // their slots.
  TColumnState moved = local;
  moved.fieldFlags = (1 << colDate) | (1 << colPhone) | (1 << colResult);
  // The shown columns occupy slots 0, 4 and 6 of the default order. The displayed order phone,
  // date, result is poured into just these slots, so the hidden time column stays in slot 1.
  const std::array<int, kColumnCount> slots = RebuildSlots(moved.order, moved.fieldFlags, {colPhone, colDate, colResult});
  EXPECT_EQ(slots[0], colPhone);
  EXPECT_EQ(slots[4], colDate);
  EXPECT_EQ(slots[6], colResult);
  EXPECT_EQ(slots[1], colTime);
  moved.order = slots;
  // Building from the new slots must give back the order that the user saw.
  EXPECT_EQ(BuildColumns(moved).shownIds, (std::vector<int>{colPhone, colDate, colResult}));

  // Read back from the settings, with a stored width of 0 meaning the default.
  Ini().WriteInteger("Report", "FieldFlags3", (1 << colDate) | (1 << colUser));
  Ini().WriteInteger("Report", "SecW3_0", 0);
  Ini().WriteInteger("Report", "SecW3_4", 222);
  // A default mode is no network mode, so the user column's bit is dropped although the settings
  // have it.
  const TColumnState read = LoadColumnSettings(3, TViewerMode{});
  EXPECT_EQ(read.fieldFlags, 1 << colDate) << "the user column is shown in the network modes only";
  EXPECT_EQ(read.widths[0], 84);
  EXPECT_EQ(read.widths[4], 222);
  EXPECT_EQ(read.color, 0xFFFFEFu);
}

TEST_F(RecordTexts, ReloadRules) {
  // Three notices 0.4 s apart: one reload, five ticks after the last.
  TReloadRules rules;
  std::vector<TReload> got;
  for (int tick = 0; tick < 14; ++tick) {
    // The notice comes before the tick of the same round, so that tick already counts towards the
    // wait.
    if (tick == 0 || tick == 2 || tick == 4) rules.Refresh();
    // The two ages are equal here, so a reload can come from the notices alone.
    got.push_back(rules.Tick(1, 1, true));
  }
  int reloads = 0, at = -1;
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i] != TReload::kNone) {
      ++reloads;
      at = static_cast<int>(i);
    }
  EXPECT_EQ(reloads, 1);
  // The last notice falls in round 4 and starts the count anew; rounds 4, 5, 6, 7 and 8 are the
  // five ticks. Without the restart the reload would come at round 4.
  EXPECT_EQ(at, 8);
  EXPECT_EQ(got[8], TReload::kKeepScroll);

  // A file whose age changed: looked at every fifth tick, not while polling is held back.
  TReloadRules poll;
  std::vector<int> changes;
  // The ages differ on every tick and polling is allowed up to tick 10, so the looks at 5 and 10
  // ask for a reload and the one due at 15 does not.
  for (int tick = 1; tick <= 15; ++tick)
    if (poll.Tick(2, 1, tick <= 10) == TReload::kKeepFirstRow) changes.push_back(tick);
  EXPECT_EQ(changes, (std::vector<int>{5, 10}));
}

}  // namespace
}  // namespace logbook
