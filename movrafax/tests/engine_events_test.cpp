// The main window's handling of the engine's events and the sibling programs' notices, without a
// window: the redial, the error display, the message counters read from a log book made here.
#include "movrafax/engine_events.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "client/common/log_book_file.h"
#include "client/common/short_string.h"
#include "shared_records/book_records.h"
#include "shared_records/line_record.h"
#include "movrafax/line_helpers.h"
#include "movrafax/program_settings.h"
#include "movrafax/tests/settings_fixture.h"
#include "platform/codepage/codepage.h"

namespace movrafax {
namespace {

// The tests call the event handlers directly and look at what they leave behind, with no window or
// engine. A failure code given to HandleEngineEvent puts the line into waiting, and RedialStep,
// called with a made-up time, counts down and dials again. This display stands in for the window
// and records what the handlers show, while the line's state sits in one LineRecord that the tests
// write themselves. The later tests write a log book or a speed-dial book to disk and check the
// counters and key labels read from it.
class RecordingDisplay : public TEngineEventDisplay {
 public:
  void ShowLineError(const std::string& text, bool tall) override { errors.push_back(text + (tall ? " tall" : "")); }
  void ClearErrorDisplay() override { ++clears; }
  void ShowRedialCountdown(int seconds) override { countdowns.push_back(seconds); }
  void ShowMessageCounters() override { ++counterShows; }
  void PlaySound(int sound) override { sounds.push_back(sound); }
  void FlashTaskBar() override {}
  std::vector<std::string> errors;
  std::vector<int> countdowns, sounds;
  int clears = 0, counterShows = 0;
};

class EngineEventsTest : public testing::SettingsFixture {
 protected:
  EngineEventsTest() {
    PerLineGui(1)->LineView = &record_;
    CurrentLineRecord = &record_;
    EventRequests = TEventRequests();
  }
  // A send as the send hand-over arms it: the prefix, the numbers, the first dial.
  void Send(std::vector<std::string> numbers) {
    // The prefix stops right after /t: because each dial appends its own quoted number; a redial
    // must rebuild the same command with the next number.
    const std::string prefix = " /g5 /s:\"/tmp/doc.tif\" /t:";
    WT_StartRedial(prefix, 1);
    PerLineGui(1)->LineList1 = std::move(numbers);
    // The first number is read back from LineList1, since numbers has been moved from by now.
    SendLineCommand(prefix + "\"" + PerLineGui(1)->LineList1[0] + "\"", 1);
  }
  // This is the moment the wait is measured from, not the clock. Times are in days, so a test adds
  // seconds as n / 86400.
  double Now() const { return PerLineGui(1)->RedialBaseTime; }

  LineRecord record_{};
  RecordingDisplay display_;
};

TEST_F(EngineEventsTest, ABusyNumberIsDialledRepeatDialTimesAtTheInterval) {
  Settings.RepeatDial = 3;
  Settings.DialInterval = 90;
  Send({"5551234"});
  // RepeatDial counts the first dial too: Send makes one command, failures 1 and 2 each lead to a
  // redial, and failure 3 ends it, giving 3 commands and 3 errors.
  for (int attempt = 1; attempt <= 3; ++attempt) {
    ASSERT_TRUE(HandleEngineEvent(16, 1, "WMUser10", display_));
    TPerLineGuiRecord& line = *PerLineGui(1);
    EXPECT_EQ(line.RedialAttempt, attempt);
    if (attempt == 3) {
      EXPECT_FALSE(line.RedialWaiting) << "the third failure ends the redial";
      EXPECT_FALSE(line.RedialActive);
      break;
    }
    ASSERT_TRUE(line.RedialWaiting);
    // Kept once so that both steps measure from the same moment: at 89 of 90 seconds the countdown
    // shows 1, at 90 it shows -1 and the number is dialled.
    const double base = Now();
    RedialStep(1, base + 89.0 / 86400, display_);
    EXPECT_EQ(display_.countdowns.back(), 1);
    EXPECT_EQ(commands.size(), static_cast<size_t>(attempt)) << "nothing dialled before the interval";
    RedialStep(1, base + 90.0 / 86400, display_);
    EXPECT_EQ(display_.countdowns.back(), -1);
    ASSERT_EQ(commands.size(), static_cast<size_t>(attempt + 1));
    EXPECT_EQ(commands.back(), "1: /g5 /s:\"/tmp/doc.tif\" /t:\"5551234\"");
  }
  EXPECT_EQ(commands.size(), 3u);
  EXPECT_EQ(display_.errors.size(), 3u);
  // An error text ends with its event code in brackets; " (16)" is five characters.
  EXPECT_EQ(display_.errors[0].substr(display_.errors[0].size() - 5), " (16)");
}

TEST_F(EngineEventsTest, RedialsAreAMinuteApartWhenTheIntervalIsShorter) {
  // An interval of 0 still waits 60 seconds: nothing new at 59, the second command at 60.
  Settings.DialInterval = 0;
  Send({"5551234"});
  HandleEngineEvent(16, 1, "WMUser10", display_);
  RedialStep(1, Now() + 59.0 / 86400, display_);
  EXPECT_EQ(commands.size(), 1u);
  RedialStep(1, Now() + 60.0 / 86400, display_);
  EXPECT_EQ(commands.size(), 2u);
}

TEST_F(EngineEventsTest, TwoNumbersAreDialledInTurnAndANumberCannotCarrySwitches) {
  Settings.DialInterval = 60;
  // A quote inside a number would close the /t: value and turn /e into a switch of its own, so the
  // expected command keeps just 222.
  Send({"111", "222\" /e \""});
  HandleEngineEvent(17, 1, "WMUser10", display_);
  // Adding 1 means a whole day, far past the 60-second interval. After the last number the turn
  // goes back to the first.
  RedialStep(1, Now() + 1, display_);
  EXPECT_EQ(commands.back(), "1: /g5 /s:\"/tmp/doc.tif\" /t:\"222\"");
  HandleEngineEvent(17, 1, "WMUser10", display_);
  RedialStep(1, Now() + 1, display_);
  EXPECT_EQ(commands.back(), "1: /g5 /s:\"/tmp/doc.tif\" /t:\"111\"");
}

TEST_F(EngineEventsTest, EventCodesStopOrKeepTheRedialAsTheyShould) {
  // Code 18 stands here twice to show that RedialArmed can decide the outcome: it waits when the
  // flag is false and not when it is true. Code 77 shows an error without a redial, while 8 and 0
  // show none.
  const struct {
    uint32_t code;
    bool armed;
    bool waits;
    size_t errors;
  } cases[] = {{15, false, true, 1}, {25, false, true, 1},  {102, false, true, 1}, {18, false, true, 1},
               {18, true, false, 1}, {20, false, false, 1}, {8, false, false, 0},  {0, false, false, 0},
               {77, false, false, 1}};
  for (const auto& c : cases) {
    display_ = RecordingDisplay();
    Send({"5551234"});
    // Set after Send, so that the event meets the case's value whatever the arming did.
    PerLineGui(1)->RedialArmed = c.armed;
    HandleEngineEvent(c.code, 1, "WMUser10", display_);
    EXPECT_EQ(PerLineGui(1)->RedialWaiting, c.waits) << c.code;
    EXPECT_EQ(display_.errors.size(), c.errors) << c.code;
  }
}

TEST_F(EngineEventsTest, EventsUseTheirLineAndClearOnlyTheConfirmBits) {
  record_.flags = kRecordFlagConfirmStart | kRecordFlagConfirmBreak | kRecordFlagEcmInUse | kRecordFlagRotatePreview;
  EXPECT_TRUE(HandleEngineEvent(8, 0, "WMUser10", display_)) << "line 0 is the engine's first line";
  EXPECT_EQ(record_.flags, kRecordFlagEcmInUse | kRecordFlagRotatePreview);
  EXPECT_FALSE(HandleEngineEvent(16, 2, "WMUser10", display_)) << "a line this window does not serve";
  EXPECT_FALSE(HandleEngineEvent(16, 33, "WMUser10", display_));

  // Only ConfirmStart is switched off, so its bit stays clear while the ConfirmBreak bit comes
  // back and the two unrelated bits are kept.
  kx::MainIni->WriteString("History", "ConfirmStart", "0");
  WT_SetConfirmFlags(1);
  EXPECT_EQ(record_.flags, kRecordFlagConfirmBreak | kRecordFlagEcmInUse | kRecordFlagRotatePreview);
}

TEST_F(EngineEventsTest, AJobStartedByAPrintedDocumentClosesTheProgramAfterItsSuccess) {
  EventRequests.ShutDownAfterJob = true;
  // A failed attempt must not close the program; the request waits for code 0, which also plays
  // the only sound.
  HandleEngineEvent(16, 1, "WMUser10", display_);
  EXPECT_FALSE(EventRequests.CloseRequested);
  HandleEngineEvent(0, 1, "WMUser10", display_);
  EXPECT_TRUE(EventRequests.CloseRequested);
  EXPECT_EQ(display_.sounds, (std::vector<int>{21}));
}

TEST_F(EngineEventsTest, TheEngineChangedTheAutomaticAnswerOfTheCurrentLine) {
  kx::MainIni->WriteString("Receive1", "AutoReceive", "1");
  // The new value comes from the ini file, not from the arguments. The result does not tell
  // whether something was read: the greeting below is taken over although the call returns false.
  EXPECT_TRUE(HandleEngineSettingChanged(2, 0));
  EXPECT_TRUE(CurrentLineBlock.AutoReceive);
  kx::MainIni->WriteString("Voice1", "AnswRepl", "/tmp/hello.wav");
  EXPECT_FALSE(HandleEngineSettingChanged(1, 1));
  EXPECT_EQ(PerLineGui(1)->AnswRepl, "/tmp/hello.wav");
}

TEST_F(EngineEventsTest, ASendRequestFromThePhonebookOpensTheWizardOnTheNextTick) {
  kx::MainIni->WriteString("History", "LastPhoneNumber", "5550000");
  // The handler only leaves requests and the number from the ini file; the second argument becomes
  // the page to send.
  HandleSendRequest(0, 2);
  EXPECT_TRUE(EventRequests.SendWizardRequested);
  EXPECT_TRUE(EventRequests.AddressFromPhonebook);
  EXPECT_EQ(EventRequests.PageToSend, 2);
  EXPECT_EQ(CurrentLineBlock.LastPhoneNumber, "5550000");
}

TEST_F(EngineEventsTest, TheHourChimesOnceAndANewSessionWaitsForTheRunningOne) {
  EXPECT_TRUE(WT_HourChime(0, 0));
  EXPECT_FALSE(WT_HourChime(0, 0)) << "once an hour";
  EXPECT_FALSE(WT_HourChime(0, 1));
  record_.lineState = 2;
  EXPECT_FALSE(WT_HourChime(0, 0)) << "not during a session";

  record_.statusCode = 20;
  // True means the previous session is still running and the user has been told so, the reverse of
  // what the name suggests.
  EXPECT_TRUE(WT_CheckSessionFinished());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Не завершен предыдущий сеанс");
  record_.statusCode = 502;
  EXPECT_FALSE(WT_CheckSessionFinished()) << "a session that waits for the Stop key";
  record_.lineState = 0;
  record_.statusCode = 0;
  EXPECT_FALSE(WT_CheckSessionFinished());
}

// A log book made here: records of received and sent messages, some files present.
class MessageCountersTest : public EngineEventsTest {
 protected:
  // The name is stored in CP1251, as the log book holds it. With create false the record points to
  // a file that does not exist.
  TLogRecord Record(const std::string& file, uint16_t flags, bool create) {
    TLogRecord record{};
    kx::SetFieldText(record.FileName, platform::Utf8ToCp1251(file));
    record.Flags = flags;
    if (create) folder_.Write(std::filesystem::path(file).filename().string(), "x");
    return record;
  }
  void WriteLogBook(int32_t nextSlot, const std::vector<TLogRecord>& records) {
    std::filesystem::create_directories(folder_.path() + "Service");
    TLogBookHeader header{};
    header.NextSlot = nextSlot;
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // test reads it.
    std::ofstream(kx::LogBookPath(folder_.path()), std::ios::binary) << kx::LogBookBytes(header, records);
  }
};

TEST_F(MessageCountersTest, OnlyReceivedMessagesWhoseFilesExistCount) {
  const std::string f = folder_.path();
  // The first four records count, two faxes and two voice messages. The other three drop out for a
  // missing file, the outgoing flag and the 0x100 flag.
  WriteLogBook(1, {Record(f + "fax1.tif", kLogFlagNew, true), Record(f + "fax2.tif", 0, true),
                   Record(f + "voice1.wav", kLogFlagNew, true), Record(f + "voice2.wav", 0, true),
                   Record(f + "gone.tif", kLogFlagNew, false), Record(f + "sent.tif", kLogFlagOutgoing | kLogFlagNew, true),
                   Record(f + "queued.tif", 0x100 | kLogFlagNew, true)});
  const TMessageCounters& c = WT_CountNewMessages();
  EXPECT_EQ(c.NewFaxCount, 1);
  EXPECT_EQ(c.FaxTotal, 2);
  EXPECT_EQ(c.VoiceTotal, 2);
  // The list holds new voice messages only: fax1 is new as well but is missing here. Record
  // numbers start at 1, so voice1 is 3.
  ASSERT_EQ(c.NewMessageList.size(), 1u);
  EXPECT_EQ(c.NewMessageList[0].record, 3);
  EXPECT_EQ(c.newText, "Новых: 1/1");
  EXPECT_EQ(c.totalText, "Всего:  2/2");
  EXPECT_EQ(c.firstText.substr(0, 3), "1: ");

  // A fax's mark changed elsewhere: the counter follows and never goes below 0.
  EXPECT_TRUE(HandleNewMarkChanged(0, display_));
  // The text gives voice before fax, so taking the mark off the fax turns 1/1 into 1/0.
  EXPECT_EQ(MessageCounters.newText, "Новых: 1/0");
  HandleNewMarkChanged(0, display_);
  EXPECT_EQ(MessageCounters.NewFaxCount, 0);
  HandleNewMarkChanged(1, display_);
  EXPECT_EQ(MessageCounters.newText, "Новых: 1/1");
}

TEST_F(MessageCountersTest, TheRingIsReadFromItsOldestRecordOnce) {
  const std::string f = folder_.path();
  // NextSlot is the slot to be written next, which in a full ring holds the oldest record: with 2
  // of 3 the order is 2, 3, 1.
  WriteLogBook(2, {Record(f + "v1.wav", kLogFlagNew, true), Record(f + "v2.wav", kLogFlagNew, true),
                   Record(f + "v3.wav", kLogFlagNew, true)});
  const TMessageCounters& c = WT_CountNewMessages();
  ASSERT_EQ(c.NewMessageList.size(), 3u);
  EXPECT_EQ(c.NewMessageList[0].record, 2);
  EXPECT_EQ(c.NewMessageList[1].record, 3);
  EXPECT_EQ(c.NewMessageList[2].record, 1);
}

TEST_F(MessageCountersTest, NoLogBookCountsNothingAndAnUnreadableOneSaysSo) {
  EXPECT_EQ(WT_CountNewMessages().newText, "Новых: 0/0");
  // The path exists but cannot be read as a file, which must show as question marks and not as the
  // 0/0 of an absent log book.
  std::filesystem::create_directories(kx::LogBookPath(folder_.path()));  // a folder where the file should be
  const TMessageCounters& c = WT_CountNewMessages();
  EXPECT_FALSE(c.readable);
  EXPECT_EQ(c.newText, "Новых: ?/?");
}

}  // namespace
}  // namespace movrafax

namespace movrafax {
namespace {

class OneTouchTest : public testing::SettingsFixture {};

TEST_F(OneTouchTest, TheBooksEntriesLabelTheSpeedDialKeys) {
  std::filesystem::create_directories(folder_.path() + "PhoneBooks/Service");
  // Entry n of the book labels key n - 1, because the header takes record 0. The last entry stays
  // zeroed to show a key with neither name nor number.
  std::vector<TAbonRecord> records(4);  // the header, then three entries
  kx::SetShortString(records[1].Company, "Acme");
  kx::SetShortString(records[1].Phone, "5551234");
  kx::SetShortString(records[1].AreaCode, "495");
  kx::SetShortString(records[1].CountryCode, "7");
  kx::SetShortString(records[2].Company, "Nobody");
  std::ofstream(folder_.path() + "PhoneBooks/Service/onetouch.bkx", std::ios::binary)
      .write(reinterpret_cast<const char*>(records.data()), static_cast<std::streamsize>(records.size() * sizeof(TAbonRecord)));
  const auto touch = WT_LoadOneTouch();
  EXPECT_EQ(touch[0].text, "Acme");
  EXPECT_EQ(touch[0].number, "+7 (495) 5551234");
  EXPECT_EQ(touch[0].hint, "Acme: +7 (495) 5551234");
  // A name without a number keeps the name and marks the number as empty; with both absent the
  // hint is the bare word.
  EXPECT_EQ(touch[1].hint, "Nobody: <Пусто>");
  EXPECT_EQ(touch[2].hint, "Пусто");
  // Key 7 lies beyond the three entries in the book and keeps an empty label.
  EXPECT_EQ(touch[7].text, "");
  EXPECT_EQ(kx::ShortStringText(MainWorkBlock.OneTouchRecords[0].Company), "Acme");
}

}  // namespace
}  // namespace movrafax
