/*
 * Checks how the end of a session turns what the line context holds into a result code, a log book
 * record and an event for the main program. The first tests call MapSessionResult and
 * MessageFileKind alone. The SessionEndTest cases fill the context, call EndSession, then read the
 * log book back from disk and look at the messages a stand-by window received. The context has to
 * be filled before EndSession, which reads it and resets part of it.
 */
#include "kxdrv32/core/session/session_end.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "kxcore32/kxcore32.h"
#include "kxdrv32/core/modem/modem_state.h"
#include "kxdrv32/core/session/tests/session_test_support.h"
#include "kxdrv32/core/settings/engine_log.h"

namespace kxtest {
namespace {

// One row of the mapping table: detailBefore and verdict go into the line context, result and
// stopped are passed as arguments, and expected is the code that must come out.
struct MappingCase {
  const char* name;
  int32_t result;
  int32_t detailBefore;
  char verdict;
  bool stopped;
  int32_t expected;
};

// Most negative results map to 20 minus the result: -2 gives 22 and -6 gives 26. The exception is
// -4, whose 24 is turned into 23, the same code as for -3. A positive result takes the detail
// already set, unless a stop by the user or a caller list verdict overrides it.
const MappingCase kMappingCases[] = {
    {"an abort is a stop by the user", kModemAborted, 0, 0, false, 8},
    {"a failed port keeps the detail set before", kPortOpenFailed, 33, 0, false, 33},
    {"an output time-out", -2, 0, 0, false, 22},
    {"a rejected command", -3, 0, 0, false, 23},
    {"-4 gives 24, shown as 23", -4, 0, 0, false, 23},
    {"a modem time-out", -6, 0, 0, false, 26},
    {"a wait without a call from a black-listed caller", 3, 0, 'b', false, 77},
    {"a normal end from a black-listed caller", 0, 0, 'b', false, 77},
    {"a missed call of a white-list rejection", 1, 38, 'w', false, 78},
    {"a stop by the user wins over the result", 1, 15, 0, true, 8},
    {"a positive result keeps its detail", 1, 15, 0, false, 15},
};

class SessionResultMapping : public SessionTest, public ::testing::WithParamInterface<MappingCase> {};

TEST_P(SessionResultMapping, MapsTheOutcomeToTheRecordedCode) {
  const MappingCase& c = GetParam();
  LineContext* ctx = OneLine();
  ctx->resultDetail = c.detailBefore;
  ctx->sessionLog.callerListVerdict = c.verdict;
  // The code must be returned and also left in resultDetail, so both are compared.
  EXPECT_EQ(MapSessionResult(ctx, c.result, c.stopped), c.expected);
  EXPECT_EQ(ctx->resultDetail, c.expected);
}

// GoogleTest accepts only letters, digits and underscores in these names, so other characters
// become underscores: "-4 gives 24, shown as 23" becomes "_4_gives_24__shown_as_23". Two rows
// whose texts differ only in punctuation would get the same name, which GoogleTest refuses.
INSTANTIATE_TEST_SUITE_P(Cases, SessionResultMapping, ::testing::ValuesIn(kMappingCases),
                         [](const auto& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

// The mark is the pair ^* inside the text. With result 0 a text without it is cleared; with a
// modem failure such as -3 the pending text replaces even a marked one.
TEST_F(SessionTest, ErrorTextOfANormalEndIsKeptOnlyWithItsMark) {
  LineContext* ctx = OneLine();
  ctx->sessionLog.errorText = "plain";
  MapSessionResult(ctx, 0, false);
  EXPECT_EQ(ctx->sessionLog.errorText, "");
  ctx->sessionLog.errorText = "kept ^* here";
  MapSessionResult(ctx, 0, false);
  EXPECT_EQ(ctx->sessionLog.errorText, "kept ^* here");
  ctx->sessionLog.pendingErrorText = "Набор";
  MapSessionResult(ctx, -3, false);
  EXPECT_EQ(ctx->sessionLog.errorText, "Набор");
}

// Only the extension decides, so none of these files has to exist: 0 stands for fax files, 1 for
// voice files and -1 for anything else, including a name with no extension.
TEST_F(SessionTest, MessageFileKindByExtensionIgnoringCase) {
  EXPECT_EQ(MessageFileKind("/in/A.TIF"), 0);
  EXPECT_EQ(MessageFileKind("x.pdf"), 0);
  EXPECT_EQ(MessageFileKind("x.Mix"), 1);
  EXPECT_EQ(MessageFileKind("x.wav"), 1);
  EXPECT_EQ(MessageFileKind("x.doc"), -1);
  EXPECT_EQ(MessageFileKind("noextension"), -1);
}

// A line whose record names a main program's window.
class SessionEndTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    ctx = OneLine();
    ctx->statusRecord = record.get();
    record->mainWindow = main.window();
    // The 2 after the month is the weekday, not the day: this is Tuesday, 5 March 2024, 15:10:30,
    // and the records are checked for day 5 and hour 15.
    ctx->sessionLog.startTime = platform::LocalTime{2024, 3, 2, 5, 15, 10, 30, 0};
    ctx->sessionLog.startTickMs = EngineTickMs();
  }
  // Gives the result codes sent to the main window, in order of arrival, and checks on the way
  // that each message names this line. Other messages are skipped.
  std::vector<uint64_t> Events() {
    std::vector<uint64_t> codes;
    for (const platform::Msg& m : main.got())
      if (m.message == WM_ENGINE_EVENT) {
        codes.push_back(m.wParam);
        EXPECT_EQ(m.lParam, ctx->lineNumber);
      }
    return codes;
  }
  // Creates a real file, since a received file that does not exist is left out of the record.
  std::string Document(const char* name, int bytes = 10) {
    std::string path = gEngine.dataFolder + name;
    std::ofstream(path, std::ios::binary) << std::string(static_cast<size_t>(bytes), 'x');
    return path;
  }

  std::unique_ptr<LineRecord> record = std::make_unique<LineRecord>();
  // The title has to contain the product title that UseKxlibDataFolder sets; EndSession drops a
  // window without it and no event would arrive.
  Recorder main{"TKXForm1", "MovraFax & Voice - Lines"};
  LineContext* ctx = nullptr;
};

TEST_F(SessionEndTest, SentFaxIsRecordedInTheLogBookAndTheMainWindowIsTold) {
  ctx->session.dialNumber = "5551234";
  ctx->session.company = "Рога и копыта";
  ctx->session.addressee = "Иванов";
  ctx->session.senderText = "Отдел продаж";
  ctx->session.pagesSent = 3;
  ctx->sessionLog.sentDocument = Document("offer.tif");
  // Rate code 5 stands for 2400 x (5 + 1) = 14400 bit/s, the speed expected below.
  ctx->sessionLog.rateCode = 5;
  ctx->sessionLog.resolutionCode = 1;
  ctx->sessionLog.scanLineTotal = 3400;
  ctx->sessionLog.userNumber = 7;
  std::strcpy(ctx->faxSession.RemoteId, "+7 495 1234567");

  EXPECT_EQ(EndSession(ctx, 0, kSessionOutgoing, 0), 1);

  std::vector<TLogRecord> records = Records();
  ASSERT_EQ(records.size(), 1u);
  const TLogRecord& r = records[0];
  EXPECT_EQ(r.Serial, 1);
  EXPECT_EQ(r.Result, 0);
  EXPECT_EQ(Text(r.Phone, sizeof r.Phone), "5551234");
  EXPECT_EQ(Text(r.Destination, sizeof r.Destination), "Рога и копыта");
  EXPECT_EQ(Text(r.Addressee, sizeof r.Addressee), "Иванов");
  EXPECT_EQ(Text(r.Sender, sizeof r.Sender), "Отдел продаж");
  EXPECT_EQ(Text(r.RemoteId, sizeof r.RemoteId), "+7 495 1234567");
  EXPECT_EQ(Text(r.FileName, sizeof r.FileName), ctx->sessionLog.sentDocument);
  EXPECT_EQ(r.Speed, 14400);
  EXPECT_EQ(r.Resolution, 1);
  EXPECT_EQ(r.Pages, 3);
  EXPECT_EQ(r.Pages2, 3);
  // Without error correction this field carries the scan lines moved; with it, the frame total and
  // a flag bit.
  EXPECT_EQ(r.Protocol, 3400u);
  EXPECT_EQ(r.Flags & (kLogFlagOutgoing | kLogFlagSentFromHere), kLogFlagOutgoing | kLogFlagSentFromHere);
  EXPECT_EQ(r.Flags & kLogFlagNew, 0);
  EXPECT_EQ(r.Line, 1);
  EXPECT_EQ(r.UserId, 7);
  EXPECT_EQ(r.Start.Year, 2024);
  EXPECT_EQ(r.Start.Day, 5);
  EXPECT_EQ(r.Start.Hour, 15);
  char shown[64] = {};
  // The number is stored a second time in packed form, which must decode to the same digits.
  DecodePhone(shown, sizeof shown, r.PackedPhone);
  EXPECT_STREQ(shown, "5551234");

  EXPECT_EQ(Events(), std::vector<uint64_t>{0});
  EXPECT_EQ(record->lastEventCode, 0);
  EXPECT_TRUE(ctx->session.company.empty());
}

// pagesSent includes the page that was under way, so a failure with 2 leaves 1 page in Pages2.
// Result -3 becomes 20 + 3 = 23 in both the record and the event.
TEST_F(SessionEndTest, FailedPageOfASendIsNotCountedAndTheFailureIsRecorded) {
  ctx->session.dialNumber = "5551234";
  ctx->session.pagesSent = 2;
  ctx->sessionLog.sentDocument = Document("two.tif");
  ctx->sessionLog.pendingErrorText = "Передача";
  ctx->sessionLog.ecmUsed = 1;
  ctx->sessionLog.ecmFrameTotal = 500;
  ctx->sessionLog.ecmSecondCounter = 3;

  EndSession(ctx, -3, kSessionOutgoing, 0);

  std::vector<TLogRecord> records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Result, 23);
  EXPECT_EQ(records[0].Pages2, 1);
  EXPECT_EQ(records[0].Protocol, 500u | kLogProtocolEcm);
  EXPECT_EQ(records[0].Protocol2, 3u);
  EXPECT_EQ(Events(), std::vector<uint64_t>{23});
  EXPECT_EQ(ctx->sessionLog.errorText, "Передача");
}

TEST_F(SessionEndTest, WaitWithoutACallRecordsNothingAndTellsNobody) {
  EndSession(ctx, kResultNoCall, kSessionIncoming, 0);
  EXPECT_TRUE(Records().empty());
  EXPECT_TRUE(Events().empty());
}

// With a positive result the event carries resultDetail, here 71, not the result 1 itself.
TEST_F(SessionEndTest, KindWithoutRecordStillTellsTheMainProgram) {
  ctx->resultDetail = 71;
  EndSession(ctx, 1, kSessionNoRecord, 0);
  EXPECT_TRUE(Records().empty());
  EXPECT_EQ(Events(), std::vector<uint64_t>{71});
}

TEST_F(SessionEndTest, ReceivedFaxIsNewAndCarriesTheCallerAndItsPages) {
  {
    std::lock_guard lock(ctx->textsLock);
    ctx->callerId.number = "4951112233";
    ctx->callerId.name = "Петров";
  }
  ctx->session.addressee = "Приёмная";
  ctx->session.receivedFile = Document("in.tif");
  ctx->session.pagesReceived = 4;
  ctx->sessionLog.autoAnswered = 1;
  ctx->callRingType = 2;

  EndSession(ctx, 0, kSessionIncoming, 0);

  std::vector<TLogRecord> records = Records();
  ASSERT_EQ(records.size(), 1u);
  const TLogRecord& r = records[0];
  EXPECT_EQ(Text(r.Phone, sizeof r.Phone), "4951112233");
  // The caller's name is added in brackets after the addressee.
  EXPECT_EQ(Text(r.Addressee, sizeof r.Addressee), "Приёмная (Петров)");
  EXPECT_EQ(r.Pages, 4);
  EXPECT_EQ(r.Pages2, 4);
  EXPECT_EQ(r.RingType, 2);
  EXPECT_EQ(r.Flags & (kLogFlagNew | kLogFlagAutoAnswer | kLogFlagOutgoing), kLogFlagNew | kLogFlagAutoAnswer);
  EXPECT_EQ(ctx->sessionLog.lastReceivedFile, ctx->session.receivedFile);
}

// One page was counted, but with no file on disk the record must show no name, no pages and no new
// mark, or the user would be pointed to a message that cannot be opened.
TEST_F(SessionEndTest, ReceivedFileThatIsGoneIsNotNamed) {
  ctx->session.receivedFile = gEngine.dataFolder + "missing.tif";
  ctx->session.pagesReceived = 1;
  EndSession(ctx, 0, kSessionIncoming, 0);
  std::vector<TLogRecord> records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].FileName[0], 0);
  EXPECT_EQ(records[0].Pages, 0);
  EXPECT_EQ(records[0].Flags & kLogFlagNew, 0);
}

// The disk is full: the log book takes no record, and nor does the queue folder. The record is
// kept and written once there is room; the main program hears of it after the session's own
// result, and the received message stays where it is. (A voice message: its record's actions load
// no library, which the test process's end could meet.)
TEST_F(SessionEndTest, RecordAFullDiskRefusesIsKeptAndTheUserIsTold) {
  const std::string logBook = gEngine.dataFolder + "Service/logbook.mlg";
  const std::string queue = gEngine.dataFolder + "Service/LogQueue";
  // Every write to /dev/full fails with "no space left on device", which imitates the full disk.
  std::filesystem::create_symlink("/dev/full", logBook);
  // A plain file takes the place of the queue folder, so nothing can be stored in it either.
  std::ofstream(queue).close();
  ASSERT_EQ(AllocLogRing(ctx), 0);
  const std::string received = Document("full.wav");
  ctx->session.receivedFile = received;
  ctx->session.pagesReceived = 2;

  EndSession(ctx, 0, kSessionIncoming, 0);

  EXPECT_EQ(Events(), (std::vector<uint64_t>{0, 55}));
  EXPECT_TRUE(std::filesystem::exists(received));
  bool logged = false;
  for (const std::string& line : LogRingLines(ctx)) logged |= line.find("it is kept") != std::string::npos;
  EXPECT_TRUE(logged);
  EXPECT_FALSE(ctx->sessionLog.recordKept);

  std::filesystem::remove(logBook);
  std::filesystem::remove(queue);
  // Nothing here calls the engine again: the kept record must reach the log book by itself once
  // both obstacles are gone, hence the polling.
  ASSERT_TRUE(WaitUntil([this] { return Records().size() == 1; }));
  const TLogRecord r = Records()[0];
  EXPECT_EQ(Text(r.FileName, sizeof r.FileName), received);
  EXPECT_EQ(r.Pages, 2);
}

TEST_F(SessionEndTest, PendingRecordsAreWrittenFirstAndInOrderTheLaterOnesMarkedQueued) {
  {
    std::lock_guard lock(ctx->textsLock);
    ctx->callerId.number = "101";
  }
  ctx->sessionLog.comment = "first";
  // A last argument of 1 makes an intermediate record, which waits in the context without reaching
  // the log book or the main program.
  EndSession(ctx, 0, kSessionIncoming, 1);
  EXPECT_TRUE(ctx->sessionLog.comment.empty());  // the next pending record starts clean
  ctx->sessionLog.comment = "second";
  EndSession(ctx, 0, kSessionIncoming, 1);
  EXPECT_TRUE(Records().empty());
  EXPECT_TRUE(Events().empty());
  ctx->sessionLog.comment = "final";
  EndSession(ctx, 0, kSessionIncoming, 0);

  std::vector<TLogRecord> records = Records();
  ASSERT_EQ(records.size(), 3u);
  const char* comments[] = {"first", "second", "final"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(records[i].Serial, i + 1);
    EXPECT_EQ(std::string(records[i].Comment, records[i].CommentLength), comments[i]);
    EXPECT_EQ((records[i].Flags & kLogFlagQueued) != 0, i > 0) << i;
  }
  // Three records, but a single event: only the final one is announced.
  EXPECT_EQ(Events(), std::vector<uint64_t>{0});
}

// The document exists, so the empty file name comes from the kind of session, not from a missing
// file.
TEST_F(SessionEndTest, EndedWhileDiallingIsRecordedWithTheDiallingText) {
  ctx->session.dialNumber = "5550000";
  ctx->sessionLog.sentDocument = Document("x.tif");
  ctx->resultDetail = 16;
  EndSession(ctx, 1, kSessionDialling, 0);
  std::vector<TLogRecord> records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Result, 16);
  EXPECT_EQ(platform::Cp1251ToUtf8(std::string(records[0].Comment, records[0].CommentLength)), "Набор номера");
  EXPECT_EQ(records[0].FileName[0], 0);
  EXPECT_EQ(records[0].Speed, 0);
}

// With these display flags the code is left in the line record with a pending notice, and the
// window gets no message.
TEST_F(SessionEndTest, NoticeGoesThroughTheLineRecordForTheController) {
  gEngine.displayFlags = 3;
  ctx->resultDetail = 15;
  EndSession(ctx, 1, kSessionNoRecord, 0);
  EXPECT_EQ(record->lastEventCode, 15);
  EXPECT_EQ(record->pendingNotice, kNoticeEvent);
  EXPECT_TRUE(Events().empty());
}

TEST_F(SessionEndTest, WindowWithoutTheProductTitleIsForgotten) {
  Recorder stranger{"Other", "Something else"};
  record->mainWindow = stranger.window();
  EndSession(ctx, 1, kSessionNoRecord, 0);
  EXPECT_EQ(record->mainWindow, 0u);
  EXPECT_EQ(stranger.Count(WM_ENGINE_EVENT), 0);
}

TEST_F(SessionEndTest, CountsReceivedMessagesOfTheLogBook) {
  ctx->sessionLog.autoAnswered = 1;
  ctx->session.receivedFile = Document("a.wav");
  ctx->session.pagesReceived = 100;
  EndSession(ctx, 0, kSessionIncoming, 0);
  // Set again so that the second session does not depend on what the first one left in the
  // context.
  ctx->sessionLog.autoAnswered = 1;
  ctx->session.receivedFile = Document("b.tif");
  ctx->session.pagesReceived = 1;
  EndSession(ctx, 0, kSessionIncoming, 0);
  EXPECT_EQ(CountLogMessages(ctx, 0), 1);
  EXPECT_EQ(CountLogMessages(ctx, 1), 1);
  EXPECT_EQ(CountLogMessages(ctx, 2), 1);
  EXPECT_EQ(CountLogMessages(ctx, 3), 1);
}

}  // namespace
}  // namespace kxtest
