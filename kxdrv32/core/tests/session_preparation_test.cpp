/*
 * Checks how a line is made ready for its next session: old results wiped, working values copied
 * again from the settings, texts taken from the shared line record, the dial location and voice
 * message found, and job codes turned into window messages. The fax and modem layers are reached
 * through the hook tables gSessionReset and gModemLayer. Settings must be written before
 * CreateLineContexts runs, because that call loads them into the context.
 */
#include "kxdrv32/core/session_preparation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "shared_records/book_records.h"
#include "kxdrv32/core/command_text.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "shared_records/line_record.h"
#include "kxdrv32/core/single_engine.h"
#include "kxdrv32/core/tests/shell_test_support.h"
#include "platform/codepage/codepage.h"
#include "platform/msg/msg.h"

namespace {

class SessionTest : public kxtest::ShellTest {
 protected:
  // Gives a line with its settings loaded and its record open, so a test can write to
  // ctx->statusRecord at once. EXPECT is used because ASSERT cannot stand in a function that
  // returns a value.
  LineContext* Line(std::string_view ini) {
    WriteIni(ini);
    LineContext* ctx = OneLine();
    CreateLineContexts(ctx);
    EXPECT_EQ(OpenLineRecord(ctx, 1), 0);
    return ctx;
  }

  // A phonebook of the given subscribers (plain, no password).
  void WriteBook(const std::string& name, const std::vector<TAbonRecord>& records) {
    std::ofstream out(Path(name), std::ios::binary);
    TBookHeader header;
    std::memset(&header, 0, sizeof header);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    for (const TAbonRecord& r : records) out.write(reinterpret_cast<const char*>(&r), sizeof r);
  }

  // Fills a length-prefixed field: byte 0 is the length and the text follows without a terminator.
  // The length counts CP1251 bytes, so "Иван" gives 4, not the 8 of its UTF-8 form. The text must
  // fit the field less one byte.
  static void Short(uint8_t* field, std::string_view utf8) {
    std::string text = platform::Utf8ToCp1251(utf8);
    field[0] = static_cast<uint8_t>(text.size());
    std::memcpy(field + 1, text.data(), text.size());
  }
};

// The planted 9 and 1 differ from the ini's 2 and 70, so a working copy that was merely left alone
// would fail the checks.
TEST_F(SessionTest, ResetClearsTheLastSessionAndRestoresTheWorkingCopies) {
  // SnoopMode 1048577 is 0x100001, bits 20 and 0. Bit 20 keeps the blocking times: with
  // SnoopMode=1, in a test below, they are cleared.
  LineContext* ctx = Line("[Receive1]\nTollSaver=2\nRings=3\n[MovraDrv1]\nSilenceVol=70\nDemo=1\n"
                          "[Voice1]\nUseKXFunctions=1\n[Snoop1]\nSnoopMode=1048577\nBlockingT1=5\n");
  static int faxResets = 0;
  gSessionReset.fax = [](LineContext*) { ++faxResets; };
  SessionState& s = ctx->session;
  s.resultCode = 5;
  s.pagesSent = 4;
  s.company = "old";
  s.tollSaver = 9;
  s.silenceVol = 1;
  ctx->resultDetail = 67;
  ctx->faxSession.RotatePage = 1;
  ctx->faxSession.Ecm.EcmMode = 3;
  ctx->faxSession.ModemMaxSendCode = '5';
  ctx->faxSession.Templates.Short[0] = 0;
  ctx->statusRecord->faxSessionValue = 2;
  ctx->statusRecord->callValues[6] = 3;
  ResetSessionState(ctx);
  EXPECT_EQ(s.resultCode, 0);
  EXPECT_EQ(ctx->resultDetail, 0);
  EXPECT_EQ(s.pagesSent, 0);
  EXPECT_EQ(s.company, "");
  EXPECT_EQ(s.tollSaver, 2);
  EXPECT_EQ(s.silenceVol, 70);
  EXPECT_EQ(s.blockingT1, 5);  // kept: the snoop mode asks for the blocking times
  EXPECT_EQ(ctx->demoJob, 1);
  EXPECT_EQ(s.ringsNow, 3);
  EXPECT_EQ(ctx->ringsToAnswer, 3);
  EXPECT_EQ(s.ringState, 1);
  EXPECT_EQ(s.ringLimit, 180);
  EXPECT_EQ(s.modemResetCommand, "ATZ");
  EXPECT_EQ(ctx->statusRecord->faxSessionValue, 0);
  EXPECT_EQ(ctx->statusRecord->callValues[6], 0);
  EXPECT_EQ(faxResets, 1);
  EXPECT_EQ(ctx->faxSession.RotatePage, 0);
  EXPECT_EQ(ctx->faxSession.Ecm.EcmMode, 0);
  EXPECT_EQ(ctx->faxSession.Templates.Short[0], 0xFF);  // the frame templates begin with the address
  EXPECT_EQ(ctx->faxSession.ModemMaxSendCode, '5');    // V.34 stayed as it was
}

// The first reset settles the line on V34FaxEnabled=0. Once the ini says 3, the second reset sees
// a changed setting and clears the stored '9'; with an unchanged setting the code survives, as in
// the first test.
TEST_F(SessionTest, SwitchingV34ForgetsTheSpeedsFoundBefore) {
  LineContext* ctx = Line("[Modem1]\nV34FaxEnabled=0\n");
  ResetSessionState(ctx);
  ctx->faxSession.ModemMaxSendCode = '9';
  WriteIni("[Modem1]\nClass=3\nV34FaxEnabled=3\n");
  CreateLineContexts(ctx);
  ResetSessionState(ctx);
  EXPECT_EQ(ctx->faxSession.ModemMaxSendCode, 0);
  EXPECT_EQ(ctx->faxSession.V34Allowed, 3u);
}

TEST_F(SessionTest, BlockingTimesAreClearedWithoutTheirSnoopBit) {
  LineContext* ctx = Line("[Snoop1]\nSnoopMode=1\nBlockingT1=5\nBlockingT3=6\n");
  ResetSessionState(ctx);
  EXPECT_EQ(ctx->session.blockingT1, 0);
  EXPECT_EQ(ctx->session.blockingT3, 0);
}

// Taking a text moves it one byte up in the record and puts 0 in front, so a reader of the field
// sees an empty string while the text still stands at +1. The record holds CP1251, the session
// UTF-8.
TEST_F(SessionTest, TextsForTheNextSessionAreTakenAndShownTaken) {
  LineContext* ctx = Line("");
  LineRecord* record = ctx->statusRecord;
  std::string company = platform::Utf8ToCp1251("ООО \"Ромашка\"");
  std::memcpy(record->company, company.c_str(), company.size() + 1);
  std::strcpy(record->addressee, "Ivanov");
  TakeSessionTexts(ctx);
  EXPECT_EQ(ctx->session.company, "ООО \"Ромашка\"");
  EXPECT_EQ(ctx->session.addressee, "Ivanov");
  EXPECT_EQ(record->company[0], 0);
  EXPECT_EQ(std::string(record->company + 1), company);
  EXPECT_EQ(std::string(record->addressee + 1), "Ivanov");
  // Taken once: a second take finds nothing.
  TakeSessionTexts(ctx);
  EXPECT_EQ(ctx->session.addressee, "");
}

// The session receives all 127 characters. The copy left in the record loses its last one, because
// the 0 put in front takes a place: 1 + 126 + the terminator = 128 bytes.
TEST_F(SessionTest, TakenTextIsCutTo126Characters) {
  LineContext* ctx = Line("");
  LineRecord* record = ctx->statusRecord;
  std::memset(record->company, 'c', 127);
  record->company[127] = 0;
  TakeSessionTexts(ctx);
  EXPECT_EQ(ctx->session.company.size(), 127u);
  EXPECT_EQ(std::strlen(record->company + 1), 126u);
}

TEST_F(SessionTest, DialLocationComesFromTheSettingOrTheTelephony) {
  LineContext* ctx = Line("[Send1]\nLineLocationID=4\n");
  EXPECT_EQ(ResolveDialLocation(ctx), 0);
  EXPECT_EQ(ctx->session.dialLocation, 4);
  WriteIni("");
  CreateLineContexts(ctx);
  gModemLayer.currentDialLocation = [](LineContext*, int32_t* location) {
    *location = 9;
    return 0;
  };
  EXPECT_EQ(ResolveDialLocation(ctx), 0);
  EXPECT_EQ(ctx->session.dialLocation, 9);
  // This hook fails without writing a location: its code goes back to the caller and the 9 found
  // before stays.
  gModemLayer.currentDialLocation = [](LineContext*, int32_t*) { return -18; };
  EXPECT_EQ(ResolveDialLocation(ctx), -18);
  EXPECT_EQ(ctx->session.dialLocation, 9);
}

// The subcommand 7 is set for all rows, yet only code 117 carries it in lParam; the others must
// send 0. Code 120 has no line message and returns 0.
TEST_F(SessionTest, JobCodesBecomeLineWindowMessages) {
  LineContext* ctx = Line("");
  struct Case {
    int32_t code;
    uint64_t command;
  } cases[] = {{33, 67}, {100, 58}, {105, 61}, {107, 64}, {108, 62}, {111, 59},
               {114, 57}, {115, 52}, {117, 66}, {118, 60}, {122, 65}};
  for (const Case& c : cases) {
    ctx->commandCode = c.code;
    ctx->usrSubCommand = 7;
    JobMessage message;
    ASSERT_EQ(JobCommandMessage(ctx, &message), 1) << c.code;
    EXPECT_EQ(message.message, platform::WM_COMMAND);
    EXPECT_EQ(message.wParam, c.command) << c.code;
    EXPECT_EQ(message.lParam, c.code == 117 ? 7 : 0) << c.code;
  }
  ctx->commandCode = 120;
  JobMessage none;
  EXPECT_EQ(JobCommandMessage(ctx, &none), 0);
}

// Greeting.WAV is accepted although the test never creates it. A .doc has to exist: the missing
// one is refused and also wipes the message found before. Quoted text passes with flags 2 but not
// with 0.
TEST_F(SessionTest, VoiceMessageFileIsTakenByItsKind) {
  LineContext* ctx = Line("");
  ctx->job.file = Path("Greeting.WAV");
  EXPECT_EQ(ResolveVoiceMessage(ctx, ctx->job.file, ctx->job.number, ctx->job.flags), 1);
  EXPECT_EQ(ctx->session.voiceMessage, Path("Greeting.WAV"));
  ctx->job.file = Path("missing.doc");
  EXPECT_EQ(ResolveVoiceMessage(ctx, ctx->job.file, ctx->job.number, ctx->job.flags), 0);
  EXPECT_EQ(ctx->session.voiceMessage, "");
  Touch("present.doc");
  ctx->job.file = Path("present.doc");
  EXPECT_EQ(ResolveVoiceMessage(ctx, ctx->job.file, ctx->job.number, ctx->job.flags), 1);
  ctx->job.file = "\"Say hello\"";
  ctx->job.flags = 0;
  EXPECT_EQ(ResolveVoiceMessage(ctx, ctx->job.file, ctx->job.number, ctx->job.flags), 0);
  ctx->job.flags = 2;
  EXPECT_EQ(ResolveVoiceMessage(ctx, ctx->job.file, ctx->job.number, ctx->job.flags), 1);
  // Tones and sequences the line plays itself.
  for (const char* item : {"-500", "~2"}) {
    ctx->job.file = item;
    EXPECT_EQ(ResolveVoiceMessage(ctx, ctx->job.file, ctx->job.number, ctx->job.flags), 1) << item;
  }
}

// With country 7 and region 495, ";5551234" means 74955551234, the digits of "7 (495) 555-12-34"
// without punctuation. The other subscriber stands first in the book, so taking the first record
// would fail.
TEST_F(SessionTest, SubscriberOfAPhonebookGivesTheVoiceMessage) {
  LineContext* ctx = Line("[User]\nCountry=7\nRegion=495\n");
  TAbonRecord other{}, subscriber{};
  Short(other.Fax, "1111111");
  Short(other.FilePath, Path("other.wav"));
  Short(subscriber.LastName, "Петров");
  Short(subscriber.FirstName, "Иван");
  Short(subscriber.Fax, ";5551234");  // the ';' stands for the country and area code
  Short(subscriber.FilePath, Path("petrov.wav"));
  WriteBook("book.bkx", {other, subscriber});
  ctx->job.file = Path("book.bkx");
  ctx->job.number = "7 (495) 555-12-34";
  EXPECT_EQ(ResolveVoiceMessage(ctx, ctx->job.file, ctx->job.number, ctx->job.flags), 1);
  EXPECT_EQ(ctx->session.voiceMessage, Path("petrov.wav"));
  // Byte 0 is the name's length, 4 for "Иван" and 0 in the other record, which tells the two
  // apart.
  EXPECT_EQ(ctx->session.voiceAbon.FirstName[0], subscriber.FirstName[0]);
  // A name given must match as well.
  ctx->session.addressee = "Сидоров Пётр ";
  EXPECT_EQ(ResolveVoiceMessage(ctx, ctx->job.file, ctx->job.number, ctx->job.flags), 0);
  ctx->session.addressee = "Петров Иван ";
  EXPECT_EQ(ResolveVoiceMessage(ctx, ctx->job.file, ctx->job.number, ctx->job.flags), 1);
}

TEST_F(SessionTest, ProtectedPhonebookIsNotSearched) {
  LineContext* ctx = Line("");
  TAbonRecord subscriber{};
  Short(subscriber.Fax, "5551234");
  Short(subscriber.FilePath, Path("x.wav"));
  WriteBook("book.bkx", {subscriber});
  // Opening for input and output keeps the contents, and the first put lands at offset 0, so just
  // that header byte changes. The number matches the subscriber, so the refusal must come from the
  // header.
  std::fstream book(Path("book.bkx"), std::ios::in | std::ios::out | std::ios::binary);
  book.put(3);  // a password check in the header
  book.close();
  ctx->job.file = Path("book.bkx");
  ctx->job.number = "5551234";
  EXPECT_EQ(ResolveVoiceMessage(ctx, ctx->job.file, ctx->job.number, ctx->job.flags), 0);
}

}  // namespace
