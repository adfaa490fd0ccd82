// The send hand-over's command texts and line record fields, and the phone numbers it builds them
// from, over kxcore32's telephony helpers and a telephony settings file written here.
#include <gtest/gtest.h>

#include <fstream>

#include "client/common/main_ini.h"
#include "client/common/short_string.h"
#include "client/common/text_utils.h"
#include "client/common/paths.h"
#include "shared_records/line_record.h"
#include "movrafax/library_binding.h"
#include "movrafax/line_settings.h"
#include "movrafax/phone_numbers.h"
#include "movrafax/program_settings.h"
#include "movrafax/send_handover.h"
#include "movrafax/tests/settings_fixture.h"
#include "platform/codepage/codepage.h"
#include "platform/testing/test_env.h"

namespace movrafax {
namespace {

class SendHandover : public testing::SettingsFixture {
 protected:
  // Runs after the members are built, so the file is written to the path that KX_TELEPHONY_FILE
  // already names. The reset of NoNumberTranslation and CardId matters because tests below change
  // both and would otherwise alter the numbers of the next one.
  SendHandover() {
    std::ofstream(telephony_, std::ios::trunc)
        << "[Telephony]\nCurrentLocation=2\n"
           "[Line other]\nName=Other modem\nDevice=/dev/zero\n[Line modem]\nName=Test modem\nDevice=/dev/null\n"
           "[Location2]\nName=Office\nCountryCode=7\nCityCode=812\n"
           "[Card3]\nName=Office card\nNumber=5551111\nLongDistanceRule=8W10EFG,H\n";
    EXPECT_TRUE(WT_BindCore(KX_PROGRAM_DIR));
    Settings = TProgramSettings();
    SendRequest = TSendRequestState();
    NoNumberTranslation = false;
    CardId = 0;
    // Both the per-line pointer and the current-line pointer refer to record_, so a test can play
    // the engine by setting its state and can read back what the send wrote.
    PerLineGui(1)->LineView = &record_;
    CurrentLineRecord = &record_;
  }
  // Telephony is closed while the libraries are still bound. The two global pointers are cleared
  // because record_ dies with the fixture and they would dangle.
  ~SendHandover() override {
    WT_CloseTapi();
    WT_FreeLibraries();
    PerLineGui(1)->LineView = nullptr;
    CurrentLineRecord = nullptr;
  }
  // Clears earlier commands first, so the returned text belongs to this send alone. It also
  // expects the send to be accepted, which is why the busy-line test calls WT_SetParamAndSend
  // itself.
  std::string Sent(int mode, const TSendPageChoice* pages = nullptr) {
    commands.clear();
    EXPECT_TRUE(WT_SetParamAndSend(mode, 5, pages));
    return commands.empty() ? std::string("(nothing)") : commands.front();
  }

  // Declaration order matters: the path is built from the folder, and the environment variable
  // from the path.
  platform::testing::TempFolder telephonyFolder_;
  std::string telephony_ = telephonyFolder_ / "telephony.ini";
  platform::testing::ScopedEnv telephonyFile_{"KX_TELEPHONY_FILE", telephony_};
  LineRecord record_{};
};

// The page choice appears as ":2:3" after the document only when pages are passed. Manual sending
// leaves the number out, and polling leaves out the document and pages even when both are given.
TEST_F(SendHandover, EachJobGivesTheSwitchesOfItsModeInOrder) {
  struct Case {
    int mode;
    std::string document;
    std::string number;
    bool selected;
    std::string expected;
  };
  // Quotes in a document name are doubled inside /s:. The number goes out twice: /tc: keeps the
  // typed text with quotes doubled, while /t: keeps only dialling characters. From 555" /e /s:x
  // just the digits and the two blanks survive in /t:.
  const Case cases[] = {
      {sjManualSend, "/home/u/a.tif", "555", false, "1: /g5 /s:\"/home/u/a.tif\""},
      {sjManualSend, "/home/u/a.tif", "555", true, "1: /g5 /s:\"/home/u/a.tif\":2:3"},
      {sjManualSend, "/home/u/say \"hi\".tif", "", false, "1: /g5 /s:\"/home/u/say \"\"hi\"\".tif\""},
      {sjPolling, "/home/u/a.tif", "5551234", true, "1: /g5 /o:\"5551234\""},
      {sjAutoSend, "/home/u/a.tif", "5551234", true, "1: /g5 /s:\"/home/u/a.tif\":2:3 /t:\"5551234\" /tc:\"5551234\""},
      {sjAutoSend, "/tmp/b.kxf", "+7 (812) 555-12-34", false,
       "1: /g5 /s:\"/tmp/b.kxf\" /t:\"+7 (812) 555-12-34\" /tc:\"+7 (812) 555-12-34\""},
      // A quote or a switch typed into the number never reaches the engine as a switch.
      {sjAutoSend, "/tmp/b.kxf", "555\" /e /s:x", false, "1: /g5 /s:\"/tmp/b.kxf\" /t:\"555  \" /tc:\"555\"\" /e /s:x\""},
  };
  const TSendPageChoice pages{true, 2, 3};
  for (const Case& c : cases) {
    CurrentLineBlock.LastFileName = c.document;
    CurrentLineBlock.LastPhoneNumber = c.number;
    EXPECT_EQ(Sent(c.mode, c.selected ? &pages : nullptr), c.expected) << c.document << " " << c.number;
  }
}

// The 200-character company comes back cut to 127. The stored redial command stops at "/t:", so it
// holds the document but no number.
TEST_F(SendHandover, TheAddresseeAndCompanyGoIntoTheRecordAndTheRedialIsArmed) {
  CurrentLineBlock.LastFileName = "/tmp/a.tif";
  CurrentLineBlock.LastPhoneNumber = "5551234";
  CurrentLineBlock.Title = "Иван Петров";
  MainWorkBlock.LastCompany = std::string(200, 'c');
  CurrentLineBlock.AutoDial = true;
  Sent(sjAutoSend);
  // The record holds the name in Windows-1251, while NextAddressee keeps it in UTF-8, hence the
  // conversion on this side only.
  EXPECT_EQ(platform::Cp1251ToUtf8(kx::FieldText(record_.addressee)), "Иван Петров");
  EXPECT_EQ(kx::FieldText(record_.company), std::string(127, 'c'));
  EXPECT_EQ(PerLineGui(1)->NextAddressee, "Иван Петров");
  EXPECT_TRUE(PerLineGui(1)->RedialActive);
  EXPECT_EQ(PerLineGui(1)->RedialCommand, " /g5 /s:\"/tmp/a.tif\" /t:");

  // The second send starts with the redial still armed by the first, so this shows that a send
  // without AutoDial disarms it. FirstPage falls back from 4 to 1 because no page choice is
  // passed.
  CurrentLineBlock.AutoDial = false;
  CurrentLineBlock.FirstPage = 4;
  Sent(sjAutoSend);
  EXPECT_EQ(CurrentLineBlock.FirstPage, 1);
  EXPECT_FALSE(PerLineGui(1)->RedialActive);
}

TEST_F(SendHandover, AManualSendSetsOnlyTheConfirmationBitsAndKeepsTheEnginesOwn) {
  CurrentLineBlock.LastFileName = "/tmp/a.tif";
  // ConfirmBreak starts set and ConfirmStart clear, the opposite of the settings below, so both
  // bits must change while the other two survive.
  record_.flags = kRecordFlagRotatePreview | kRecordFlagEcmInUse | kRecordFlagConfirmBreak;
  Settings.ConfirmStart = true;
  Settings.ConfirmStop = false;
  Sent(sjManualSend);
  EXPECT_EQ(record_.flags, kRecordFlagRotatePreview | kRecordFlagEcmInUse | kRecordFlagConfirmStart);
  EXPECT_TRUE(PerLineGui(1)->SendPending);
}

TEST_F(SendHandover, TheDeleteAfterSendBitIsClearedOnlyInTheStoredSettings) {
  CurrentLineBlock.LastFileName = "/tmp/a.tif";
  // 7 is binary 111; the stored value loses bit 0 and becomes 6, while the value in memory stays 7
  // for the running program.
  CurrentLineBlock.SendOptions = 7;
  Sent(sjManualSend);
  EXPECT_EQ(CurrentLineBlock.SendOptions, 7);
  EXPECT_EQ(kx::ReadIniInteger("Send1", "Options", -1), 6);
}

TEST_F(SendHandover, ABusyLineRefusesTheSendAndSendsNothing) {
  CurrentLineBlock.LastFileName = "/tmp/a.tif";
  CurrentLineBlock.LastPhoneNumber = "5551234";
  struct State {
    int32_t mode, status;
    bool busy;
  };
  // The line state alone does not decide: sending is refused at status 32 but accepted at 502, and
  // receiving is refused at 160 but accepted at 600.
  for (const State& s : {State{kLineStateSending, 32, true}, State{kLineStateReceiving, 160, true},
                         State{kLineStateSending, 502, false}, State{kLineStateReceiving, 600, false},
                         State{kLineStateWaiting, 0, false}}) {
    record_.lineState = s.mode;
    record_.statusCode = s.status;
    // Without clearing both lists, a command or box from the previous row would be counted for
    // this one.
    commands.clear();
    boxes.clear();
    EXPECT_EQ(WT_SetParamAndSend(sjAutoSend, 5, nullptr), !s.busy) << s.mode << " " << s.status;
    EXPECT_EQ(commands.empty(), s.busy);
    EXPECT_EQ(boxes, s.busy ? std::vector<std::string>{"Не завершен предыдущий сеанс"} : std::vector<std::string>{});
  }
}

TEST_F(SendHandover, NumbersAreFormattedSplitAndTranslatedByTheDiallingLocation) {
  // Loads the telephony file, whose CurrentLocation=2 selects country 7 and city 812; the
  // expectations below rest on these two values.
  WT_OpenTapi();
  ASSERT_NE(TapiCapsRecord, nullptr);
  EXPECT_EQ(WT_FormatPhone("", "495", "5551234"), "+7 (495) 5551234") << "the location's country";
  EXPECT_EQ(WT_FormatPhone("49", "30", "123"), "+49 (30) 123");
  EXPECT_EQ(WT_FormatPhone("", "", "123"), "123");
  EXPECT_EQ(WT_FormatPhone("7", "812", ""), "");
  std::vector<std::string> list, display;
  // A bare 2222222 takes the location's codes and becomes +7 (812) 2222222, while a number with
  // its own country code is left as it is.
  WT_SplitNumbers("+7 (812) 1111111;2222222;+49 (30) 3333", false, list, &display);
  EXPECT_EQ(display, (std::vector<std::string>{"+7 (812) 1111111", "+7 (812) 2222222", "+49 (30) 3333"}));
  EXPECT_EQ(list, display);
  WT_SplitNumbers("5551234", true, list, &display);
  EXPECT_EQ(list, std::vector<std::string>{"5551234"});
  EXPECT_EQ(WT_TranslateNumber("+7 (812) 5551234", true), "5551234") << "the same area dials the number alone";
  NoNumberTranslation = true;
  EXPECT_EQ(WT_TranslateNumber("+7 (812) 5551234", true), "+7 (812) 5551234");
}

TEST_F(SendHandover, DesktopModeAppendsTheCardAndServiceModeSendsTheTranslatedNumber) {
  WT_OpenTapi();
  CardId = 3;
  // In desktop mode the number stays untranslated and the card id follows the closing quote.
  EXPECT_EQ(WT_QuoteNumberForCommand("+7 (495) 5551234"), "\"+7 (495) 5551234\":3");
  Settings.ServiceMode = true;
  // With no card chosen, the result is 8W, then area code 495, then 5551234, and no ":card"
  // suffix.
  CardId = 0;
  EXPECT_EQ(WT_QuoteNumberForCommand("+7 (495) 5551234"), "\"8W4955551234\"");
}

TEST_F(SendHandover, ALineOnAComPortHasNoTelephonyDeviceEvenWithTheSameModemName) {
  kx::WriteIniStringIfChanged("Modem1", kx::GetModemNameKey(kx::WinVersion), "Test modem");
  CurrentLineBlock.ComPort = 0;
  WT_OpenTapi();
  EXPECT_EQ(WT_FindTapiLineId(), 1u);
  CurrentLineBlock.ComPort = 3;
  EXPECT_EQ(WT_FindTapiLineId(), 0u);
  EXPECT_FALSE(WT_CheckNumberGiven(""));
  EXPECT_EQ(boxes.back(), "Номер телефона не задан");
}

}  // namespace
}  // namespace movrafax
