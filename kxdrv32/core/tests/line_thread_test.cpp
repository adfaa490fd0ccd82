// The line thread end to end: a command text starts a job on the line's own thread, the job runs
// against a simulated modem to its end, and the session's record reaches the log book through
// kxlib while the main program's window is told the result.
#include "kxdrv32/core/line_thread.h"

#include <gtest/gtest.h>

#include <atomic>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "kxcore32/kxcore32.h"
#include "kxdrv32/core/command_text.h"
#include "kxdrv32/core/modem/modem_commands.h"
#include "kxdrv32/core/modem/modem_init.h"
#include "kxdrv32/core/modem/modem_port.h"
#include "kxdrv32/core/session/session_end.h"
#include "kxdrv32/core/session/tests/session_test_support.h"
#include "kxdrv32/core/session/thread_exceptions.h"
#include "shared_records/book_records.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/voice/mix_playlists.h"
#include "platform/serial/com_ports.h"
#include "platform/serial/fake_serial.h"
#include "tools/modemsim/fake_modem.h"

namespace kxtest {
namespace {

constexpr int kComPort = 3;

// A modem that takes every command and never gives a final result.
constexpr std::string_view kSilentModel = "name silent\nclasses 0,1\nreply * NONE\n";

// Stands in for the modem initialisation of the modem layer: the fax class query alone.
int ResetOnly(LineContext* ctx, int, int) {
  int rc = ModemCommandOk(ctx, "AT+FCLASS=?");
  return rc < 0 ? rc : 1;
}

class LineThreadTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    gLineJobs = LineJobCalls{};
    gLineJobs.modemInitialize = &ResetOnly;
    // The modem layer's waits move the test clock on, so a silent modem costs no real time.
    current_ = this;
    gModemCalls = ModemCalls{};
    gModemCalls.sleepMs = [](int ms) { current_->clock_.Advance(static_cast<uint32_t>(ms)); };
    platform::SetComPortOpener([this](int number, int* error) -> std::unique_ptr<platform::SerialPort> {
      if (number != kComPort || !modem) {
        *error = -ENOENT;
        return nullptr;
      }
      return modem->Link()->OpenPort(error);
    });
  }
  void TearDown() override {
    if (ctx) {
      EXPECT_TRUE(WaitUntil([this] { return ctx->threadMode == 0; }));
      CloseModemPort(ctx);
    }
    platform::SetComPortOpener({});
    gLineJobs = LineJobCalls{};
    gModemCalls = ModemCalls{};
    current_ = nullptr;
    modem.reset();
    SessionTest::TearDown();
  }

  // One line on COM3 with the modem of the model text, its record naming the main window.
  void Line(std::string_view modelText, std::string_view extraIni = "", int comPort = kComPort) {
    std::string error;
    auto model = modemsim::ParseModel(modelText, &error);
    ASSERT_TRUE(model) << error;
    modem = std::make_unique<modemsim::FakeModem>(*model, "fake:COM3");
    modem->Link()->SetClock(&linkClock);
    WriteIni("[Modem1]\nCOMPort=" + std::to_string(comPort) + "\nProtocol=1\n[MovraDrv1]\nModemCmdPause=20\n" +
             std::string(extraIni));
    ctx = OneLine();
    ASSERT_EQ(AllocLogRing(ctx), 0);
    ctx->privateRecord = std::make_unique<LineRecord>();
    ctx->statusRecord = ctx->commandRecord = ctx->privateRecord.get();
    ctx->statusRecord->mainWindow = main.window();
  }
  std::string Document(const char* name) {
    std::string path = gEngine.dataFolder + name;
    std::ofstream(path, std::ios::binary) << "II*";
    return path;
  }
  void RunToEnd(int startCode) {
    StartLineThread(ctx, startCode);
    ASSERT_TRUE(WaitUntil([this] { return ctx->threadMode == 0; }));
  }
  std::vector<uint64_t> Events() {
    std::vector<uint64_t> codes;
    for (const platform::Msg& m : main.got())
      if (m.message == WM_ENGINE_EVENT) codes.push_back(m.wParam);
    return codes;
  }
  // The line's log as written out at the session's end.
  bool Logged(std::string_view text) {
    std::ifstream in(LogFilePath(ctx, false), std::ios::binary);
    std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return platform::Cp1251ToUtf8(log).find(text) != std::string::npos;
  }

  Recorder main{"TKXForm1", "MovraFax & Voice"};
  platform::FakeSerialTestClock linkClock{clock_};
  std::unique_ptr<modemsim::FakeModem> modem;
  LineContext* ctx = nullptr;

 private:
  static inline LineThreadTest* current_ = nullptr;
};

TEST_F(LineThreadTest, SendFromACommandTextEndsWithARecordWhenTheModemDoesNotAnswer) {
  Line(kSilentModel);
  const std::string document = Document("offer.tif");
  ASSERT_EQ(CreateLineWindow(ctx, 0), 1);
  AppendCommandText(ctx->commandRecord, platform::Utf8ToCp1251("/s:" + QuoteCommandArgument(document) + " /t:5551234"));
  LineWindowCommand(ctx, kCmdRunCommandText, 0);
  DrainMessages();  // the send command reaches the line window, which starts the thread
  ASSERT_NE(ctx->threadMode, 0);
  ASSERT_TRUE(WaitUntil([this] { return ctx->threadMode == 0; }));

  std::vector<TLogRecord> records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Result, 26);  // no answer from the modem
  EXPECT_EQ(Text(records[0].Phone, sizeof records[0].Phone), "5551234");
  EXPECT_TRUE(records[0].Flags & kLogFlagOutgoing);
  EXPECT_EQ(Events(), std::vector<uint64_t>{26});
  EXPECT_EQ(ctx->modemErrorCount, 1);
  EXPECT_TRUE(Logged("$ Auto Send $"));
  EXPECT_TRUE(Logged("- Err 26"));
  EXPECT_EQ(ctx->modem.port, nullptr);  // the port is closed after the job
}

// What a service's line plays of a command text's playlist is what it checked: a file the list
// names that a member swaps for a link to a file only the service may read once the check is
// done still plays as it was. A script goes by its name, which the script compiler opens by its
// own rule, never as a copy of the service's own.
TEST_F(LineThreadTest, AServicesLinePlaysAPlaylistsFilesAsCheckedAndLeavesAScriptToItsOwnRule) {
  Line("name ok\nclasses 0,1,8\notherwise OK\n");
  ASSERT_EQ(CreateLineWindow(ctx, 0), 1);
  const std::string out = gEngine.dataFolder + "Out/";
  std::filesystem::create_directories(out);
  std::filesystem::create_directories(gEngine.dataFolder + "Service");
  const std::string item = out + "item.wav", secret = gEngine.dataFolder + "Service/secret.wav";
  std::ofstream(item, std::ios::binary) << "the member's words";
  std::ofstream(secret, std::ios::binary) << "the service's secret";
  std::ofstream(out + "list.mix", std::ios::binary) << "item.wav\r\n&12#\r\n; the end\r\n";
  std::ofstream(out + "call.kxa", std::ios::binary) << "[Start]\r\n=MODE 1\r\n";
  struct Played {
    std::string file;
    std::vector<std::string> items;  // what each file of a list holds as it is played
    bool lastLine = true;
  };
  static std::vector<Played> played;
  static std::string swapped, linkedTo;
  played.clear();
  swapped = item;
  linkedTo = secret;
  gLineJobs.playIntoLine = [](LineContext*, std::string_view file) {
    // The member's doing between the check and the play.
    std::filesystem::remove(swapped);
    std::filesystem::create_symlink(linkedTo, swapped);
    Played p{std::string(file), {}, true};
    std::vector<voice::MixItem> items;
    if (voice::ReadMixPlaylist(p.file, items)) {
      for (const voice::MixItem& i : items) {
        if (i.kind != voice::MixItem::kFile) continue;
        std::ifstream in(i.text, std::ios::binary);
        p.items.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      }
      p.lastLine = items.back().lastLine;
    }
    played.push_back(p);
    return 0;
  };
  gEngine.serviceMode = 1;
  for (const char* name : {"list.mix", "call.kxa"}) {
    AppendCommandText(ctx->commandRecord, platform::Utf8ToCp1251("/s:" + QuoteCommandArgument(out + name)));
    LineWindowCommand(ctx, kCmdRunCommandText, 0);
    DrainMessages();
    ASSERT_TRUE(WaitUntil([this] { return ctx->threadMode == 0; }));
    std::filesystem::remove(item);
    std::ofstream(item, std::ios::binary) << "the member's words";
  }
  gEngine.serviceMode = 0;
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0].items, std::vector<std::string>{"the member's words"});
  EXPECT_FALSE(played[0].lastLine) << "the list's comment after its last item";
  EXPECT_EQ(played[1].file, out + "call.kxa");
  for (const auto& entry : std::filesystem::directory_iterator(gEngine.dataFolder + "Service"))
    EXPECT_EQ(entry.path().filename().string().rfind(".sending", 0), std::string::npos) << entry.path();
}

TEST_F(LineThreadTest, ThirdModemFailureInARowIsStillRecorded) {
  Line("name refuses\nreject-all yes\n");
  gLineJobs.modemInitialize = &ModemInitialize;
  ctx->job.file = Document("a.tif");
  ctx->job.number = "5550001";
  ctx->modemErrorCount = 2;
  RunToEnd(kCmdSend);
  std::vector<TLogRecord> records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Result, 23);
  EXPECT_EQ(ctx->modemErrorCount, 3);
  EXPECT_EQ(Events(), std::vector<uint64_t>{23});
}

TEST_F(LineThreadTest, WaitingLineRecordsItsFailuresUpToTheThird) {
  Line("name refuses\nreject-all yes\n");
  for (int i = 0; i < 4; ++i) RunToEnd(kCmdWaitForCalls);
  EXPECT_EQ(ctx->modemErrorCount, 4);
  std::vector<TLogRecord> records = Records();
  ASSERT_EQ(records.size(), 3u);
  for (const TLogRecord& r : records) {
    EXPECT_EQ(r.Result, 23);
    EXPECT_FALSE(r.Flags & kLogFlagOutgoing);
  }
  EXPECT_EQ(Events(), (std::vector<uint64_t>{23, 23, 23, 23}));
}

TEST_F(LineThreadTest, AWaitAfterACallRecordsNoneOfThatCallsFields) {
  Line("name refuses\nreject-all yes\n");
  {
    // What the last call left: a voice caller and a fax remote.
    std::lock_guard lock(ctx->textsLock);
    ctx->callerId.number = "[5551234]";
    ctx->callerId.name = "JOHN DOE";
  }
  std::snprintf(ctx->faxSession.RemoteId, sizeof ctx->faxSession.RemoteId, "%s", "+1 555 0001");
  RunToEnd(kCmdWaitForCalls);
  std::vector<TLogRecord> records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Result, 23);
  EXPECT_EQ(Text(records[0].Phone, sizeof records[0].Phone), "");
  EXPECT_EQ(Text(records[0].Addressee, sizeof records[0].Addressee), "");
  EXPECT_EQ(Text(records[0].RemoteId, sizeof records[0].RemoteId), "");
}

TEST_F(LineThreadTest, SendWithoutTheFaxCodeSaysSoAndDoesNotPretend) {
  Line("name ok\nclasses 0,1\notherwise OK\n");
  ctx->job.file = Document("b.tif");
  ctx->job.number = "5550002";
  RunToEnd(kCmdSend);
  std::vector<TLogRecord> records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Result, 6);
  EXPECT_TRUE(Logged("Sending a fax is not available"));
  EXPECT_EQ(ctx->modemErrorCount, 0);
}

TEST_F(LineThreadTest, MissingDocumentEndsTheSendWithItsName) {
  Line("name ok\nclasses 0,1\notherwise OK\n");
  ctx->job.file = gEngine.dataFolder + "gone.tif";
  ctx->job.number = "5550003";
  RunToEnd(kCmdSend);
  std::vector<TLogRecord> records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Result, 1);
  EXPECT_EQ(ctx->sessionLog.errorFile, ctx->job.file);
}

TEST_F(LineThreadTest, SendOnTheFaxCodeGetsTheDocumentAndItsPagesAreRecorded) {
  Line("name ok\nclasses 0,1\notherwise OK\n");
  ctx->job.file = Document("c.tif");
  ctx->job.number = "5550004";
  ctx->job.firstPage = 2;
  ctx->job.lastPage = 3;
  static std::string seenDocument;
  static int seenFirstPage = 0, seenLastPage = 0;
  gLineJobs.sendFax = [](LineContext* line, int firstPage, int lastPage, int polling, std::string_view number,
                         std::string_view document) {
    seenDocument = document;
    seenFirstPage = firstPage;
    seenLastPage = lastPage;
    EXPECT_EQ(polling, 0);
    EXPECT_EQ(number, "5550004");
    line->session.pagesSent = 3;
    line->sessionLog.rateCode = 3;
    return 0;
  };
  RunToEnd(kCmdSend);
  EXPECT_EQ(seenDocument, ctx->job.file);
  EXPECT_EQ(seenFirstPage, 2);
  EXPECT_EQ(seenLastPage, 3);
  std::vector<TLogRecord> records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Result, 0);
  EXPECT_EQ(records[0].Pages2, 2);  // pages 2 and 3 of the range
  EXPECT_EQ(records[0].Speed, 9600);
}

// A voice job addressed to a phonebook plays the message of the subscriber whose number it
// dials; a number that no subscriber has gives no message, and the job says which book it was.
TEST_F(LineThreadTest, AVoiceJobToAPhonebookPlaysTheMessageOfTheSubscriberItCalls) {
  Line("name ok\nclasses 0,1\notherwise OK\n");
  auto shortText = [](uint8_t* field, const std::string& text) {
    field[0] = static_cast<uint8_t>(text.size());
    std::memcpy(field + 1, text.data(), text.size());
  };
  TAbonRecord other{}, subscriber{};
  shortText(other.Fax, "5550001");
  shortText(other.FilePath, Document("other.wav"));
  shortText(subscriber.Phone, "555-00-07");
  shortText(subscriber.FilePath, Document("ivanov.wav"));
  const std::string book = gEngine.dataFolder + "clients.bkx";
  {
    std::ofstream out(book, std::ios::binary);
    TBookHeader header;
    std::memset(&header, 0, sizeof header);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    for (const TAbonRecord* r : {&other, &subscriber}) out.write(reinterpret_cast<const char*>(r), sizeof *r);
  }
  static std::string played;
  played.clear();
  gLineJobs.sendVoiceMessage = [](LineContext*, std::string_view file, std::string_view, int) {
    played = file;
    return 0;
  };
  ctx->job.file = book;
  ctx->job.kind = kKindVoice;
  ctx->job.number = "5550007";
  RunToEnd(kCmdSend);
  EXPECT_EQ(played, gEngine.dataFolder + "ivanov.wav");

  played.clear();
  ctx->job.number = "5559999";
  RunToEnd(kCmdSend);
  EXPECT_EQ(played, "");
  std::vector<TLogRecord> records = Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].Result, 61);  // no voice message
  EXPECT_EQ(ctx->sessionLog.errorFile, book);
}

// A send of the schedule takes its number, texts and value from the job the schedule gave the
// line: the second attempt of a three-number job dials the second number and shows (and records)
// the shown form of that number.
TEST_F(LineThreadTest, AScheduledSendDialsAndRecordsTheNumberOfItsAttempt) {
  Line("name ok\nclasses 0,1\notherwise OK\n");
  ScheduleLineState& scheduled = ctx->scheduleJob;
  ScheduleJobDetail& d = scheduled.detail;
  d.attempts = 1;
  d.sendValue = 4242;
  ASSERT_EQ(CodePhone(d.numbers, sizeof d.numbers, "111;222;333"), 0);
  std::snprintf(d.description, sizeof d.description, "%s", "Invoice");
  std::snprintf(d.addressee, sizeof d.addressee, "%s", "Accounts");
  scheduled.slot = 4;
  ctx->job.kind = kKindScheduled;
  ctx->job.file = Document("s.tif");
  ctx->job.number = "5551111; 5552222; 5553333";
  static std::string dialled;
  gLineJobs.sendFax = [](LineContext*, int, int lastPage, int, std::string_view number, std::string_view) {
    EXPECT_EQ(lastPage, 0);  // the job's 255: to the document's end
    dialled = number;
    return 0;
  };
  static int finished = 0;
  gLineJobs.finishScheduledJob = [](LineContext*, int32_t) { ++finished; };
  RunToEnd(kCmdSend);
  EXPECT_EQ(dialled, "5552222");
  EXPECT_EQ(finished, 1);
  std::vector<TLogRecord> records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_STREQ(records[0].Phone, "5552222");
  char shown[64] = {};
  DecodePhone(shown, sizeof shown, records[0].PackedPhone);
  EXPECT_STREQ(shown, "222");
  EXPECT_TRUE(records[0].Flags2 & kLogFlag2CallerValue);
  EXPECT_EQ(records[0].CallerValue, 4242);
  EXPECT_EQ(Text(records[0].Description, sizeof records[0].Description), "Invoice");
  EXPECT_EQ(Text(records[0].Addressee, sizeof records[0].Addressee), "Accounts");
}

// The settings a job reads at its start keep the caller-ID rule of the line's settings: the
// modem's caller ID stands for the AON bit, and is off without it.
// The settings dialog marks the record with 255 and waits for any other non-zero code: a failed
// detection must end with a negative one, whether or not the failure left a detail.
struct DetectionFailure {
  const char* name;
  std::string_view model;  // empty: no device behind the port
  int comPort;
  bool realInitialisation;
  int16_t code;  // 0: any negative code
};

void PrintTo(const DetectionFailure& c, std::ostream* os) { *os << c.name; }

class FailedDetection : public LineThreadTest, public ::testing::WithParamInterface<DetectionFailure> {};

TEST_P(FailedDetection, LeavesANegativeCodeForTheDialog) {
  const DetectionFailure& c = GetParam();
  Line(c.model.empty() ? kSilentModel : c.model, "", c.comPort);
  if (c.model.empty()) modem.reset();
  if (c.realInitialisation) gLineJobs.modemInitialize = &ModemInitialize;
  // A telephony line the system refuses without saying why.
  gModemCalls.openTapiPort = [](LineContext*) { return 1; };
  ctx->statusRecord->modemIdCode = 255;
  RunToEnd(kCmdModemDetect);
  const int16_t code = ctx->statusRecord->modemIdCode;
  if (c.code != 0)
    EXPECT_EQ(code, c.code);
  else
    EXPECT_LT(code, 0);
  EXPECT_EQ(ctx->statusRecord->detectionResult, code);
}

INSTANTIATE_TEST_SUITE_P(
    LineThread, FailedDetection,
    ::testing::Values(DetectionFailure{"MissingDevice", "", kComPort, false, -kDetailPortNotOpened},
                      DetectionFailure{"ModemRefusingEverything", "name refuses\nreject-all yes\n", kComPort, true, 0},
                      DetectionFailure{"TelephonyLineRefused", kSilentModel, 0, false, -kDetailPortNotOpened}),
    [](const ::testing::TestParamInfo<DetectionFailure>& info) { return std::string(info.param.name); });

TEST_F(LineThreadTest, JobsReadTheCallerIdSettingWithItsRule) {
  struct Case {
    const char* answerMode;
    int32_t pCid, answerModeRead;
  } cases[] = {{"96", 1, 32}, {"32", 0, 32}};
  Line("name ok\nclasses 0,1\notherwise OK\n");
  static LineSettings seen;
  gLineJobs.receiveFax = [](LineContext* line, int) {
    seen = line->settings;
    return 0;
  };
  for (const Case& c : cases) {
    WriteIni(std::string("[Modem1]\nCOMPort=3\nProtocol=1\n[MovraDrv1]\nModemCmdPause=20\npCID=1\n") +
             "[Voice1]\nAnswerMode=" + c.answerMode + "\n");
    RunToEnd(kCmdReceiveNow);
    EXPECT_EQ(seen.pCid, c.pCid) << c.answerMode;
    EXPECT_EQ(seen.answerMode[0], c.answerModeRead) << c.answerMode;
  }
}

TEST_F(LineThreadTest, AutomaticAnsweringWaitsAgainAfterTheJob) {
  Line("name ok\nclasses 0,1\notherwise OK\n", "[Receive1]\nAutoReceive=1\n");
  Recorder lineWindow{"MovraLineTest"};
  ctx->lineWindow = lineWindow.window();
  ctx->job.file = Document("d.tif");
  ctx->job.number = "5550005";
  gLineJobs.sendFax = [](LineContext*, int, int, int, std::string_view, std::string_view) { return 0; };
  RunToEnd(kCmdSend);
  EXPECT_EQ(lineWindow.Commands(), std::vector<uint64_t>{static_cast<uint64_t>(kCmdWaitForCalls)});
  EXPECT_EQ(ctx->idleRestartCountdown, 90);
}

// Automatic answering is switched off (" /c" applies the settings) while the line pauses after a
// reception: no new wait follows, and a wait asked for before it starts none either.
TEST_F(LineThreadTest, AnsweringSwitchedOffAfterAReceptionStartsNoNewWait) {
  Line("name ok\nclasses 0,1\notherwise OK\n", "[Receive1]\nAutoReceive=1\n");
  Recorder lineWindow{"MovraLineTest"};
  ctx->lineWindow = lineWindow.window();
  static std::atomic<bool> received{false};
  received = false;
  gLineJobs.receiveFax = [](LineContext*, int) {
    received = true;
    return 0;
  };
  static void (*testSleep)(int) = nullptr;
  static LineContext* line = nullptr;
  testSleep = gModemCalls.sleepMs;
  line = ctx;
  gModemCalls.sleepMs = [](int ms) {
    testSleep(ms);
    if (!received) return;
    std::lock_guard lock(line->settingsLock);
    line->settings.autoReceive = 0;
  };
  RunToEnd(kCmdWaitForCalls);
  EXPECT_TRUE(received);
  EXPECT_TRUE(lineWindow.Commands().empty());
}

// The wait's job line names no document and no number: those of the send before it are not the
// wait's.
TEST_F(LineThreadTest, AWaitAfterASendLogsNoneOfTheSendsFileOrNumber) {
  Line("name ok\nclasses 0,1\notherwise OK\n", "[Receive1]\nAutoReceive=1\n");
  ctx->job.file = Document("d.tif");
  ctx->job.number = "5550005";
  gLineJobs.sendFax = [](LineContext*, int, int, int, std::string_view, std::string_view) { return 0; };
  gLineJobs.receiveFax = [](LineContext*, int) { return 3; };
  RunToEnd(kCmdSend);
  RunToEnd(kCmdWaitForCalls);
  EXPECT_TRUE(Logged("Job " + std::to_string(kCmdSend) + " (file \"" + ctx->job.file + "\", number \"5550005\""));
  EXPECT_TRUE(Logged("Job " + std::to_string(kCmdWaitForCalls) + " (file \"\", number \"\""));
}

TEST_F(LineThreadTest, ModemSideFailureWaitsLongerBeforeTheNextWait) {
  Line("name ok\nclasses 0,1\notherwise OK\n", "[Receive1]\nAutoReceive=1\n");
  Recorder lineWindow{"MovraLineTest"};
  ctx->lineWindow = lineWindow.window();
  ctx->job.file = Document("d.tif");
  ctx->job.number = "5550005";
  RunToEnd(kCmdSend);  // no fax code: the modem cannot do the fax class
  EXPECT_TRUE(lineWindow.Commands().empty());
  EXPECT_EQ(ctx->idleRestartCountdown, 540);
}

TEST_F(LineThreadTest, QueuedCommandIsStartedByTheThreadsLastMessage) {
  Line("name ok\nclasses 0,1\notherwise OK\n");
  Recorder lineWindow{"MovraLineTest"};
  ctx->lineWindow = lineWindow.window();
  static LineContext* line = nullptr;
  line = ctx;
  gLineJobs.sendFax = [](LineContext*, int, int, int, std::string_view, std::string_view) {
    line->nextCommand = kJobReceive;  // queued by the line window while the send runs
    return 0;
  };
  ctx->job.file = Document("e.tif");
  ctx->job.number = "5550006";
  RunToEnd(kCmdSend);
  EXPECT_EQ(lineWindow.Commands(), std::vector<uint64_t>{static_cast<uint64_t>(kCmdReceiveNow)});
}

// Answering switched on and the engine's end right behind it, in one command text or in the next:
// the close reaches the line window while the wait the settings started is still opening its port.
class EndAfterAnsweringOn : public LineThreadTest, public ::testing::WithParamInterface<bool> {};

TEST_P(EndAfterAnsweringOn, EndsTheLineOnceTheWaitIsUnderWay) {
  const bool oneText = GetParam();
  Line("name ok\nclasses 0,1\notherwise OK\n");
  CreateLineContexts(ctx);
  ASSERT_EQ(CreateLineWindow(ctx, 0), 1);
  Recorder tray{"KxTestTray"};
  gEngine.trayWindow = tray.window();
  // The wait's thread goes on from its port only once the line window has taken the close.
  static LineContext* line = nullptr;
  static std::atomic<bool> heldOnce{false};
  line = ctx;
  heldOnce = false;
  platform::SetComPortOpener([this](int number, int* error) -> std::unique_ptr<platform::SerialPort> {
    if (!heldOnce.exchange(true)) WaitUntil([] { return line->requestWord == kRequestLineClosing; });
    if (number != kComPort) {
      *error = -ENOENT;
      return nullptr;
    }
    return modem->Link()->OpenPort(error);
  });

  WriteIni("[Modem1]\nCOMPort=3\nProtocol=1\n[MovraDrv1]\nModemCmdPause=20\n[Receive1]\nAutoReceive=1\n");
  AppendCommandText(ctx->commandRecord, "/c");
  if (!oneText) {
    LineWindowCommand(ctx, kCmdRunCommandText, 0);
    DrainMessages();
  }
  AppendCommandText(ctx->commandRecord, "/e");
  LineWindowCommand(ctx, kCmdRunCommandText, 0);

  // The tray stands in for the engine's stop: each close it is sent goes on to the line window.
  int forwarded = 0;
  const bool lineEnded = WaitUntil(
      [&] {
        for (const int closes = tray.Count(platform::WM_CLOSE); forwarded < closes; ++forwarded)
          if (ctx->lineWindow) platform::PostMessage(ctx->lineWindow, platform::WM_CLOSE, 0, 0);
        DrainMessages();
        return ctx->lineWindow == 0 && ctx->threadMode == 0;
      },
      std::chrono::seconds(20));
  EXPECT_TRUE(heldOnce) << "the settings started the wait";
  EXPECT_TRUE(lineEnded) << "the close was lost: the line stays with its wait ended";
  gEngine.trayWindow = 0;
}

INSTANTIATE_TEST_SUITE_P(LineThread, EndAfterAnsweringOn, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "InOneText" : "InTheNextText"; });

TEST_F(LineThreadTest, ExceptionInAJobClosesTheLineAndRestartsItsWait) {
  Line("name ok\nclasses 0,1\notherwise OK\n", "[Receive1]\nAutoReceive=1\n");
  Recorder lineWindow{"MovraLineTest"};
  ctx->lineWindow = lineWindow.window();
  static int restarts = 0;
  restarts = 0;
  gEngineRestart.restart = [] { ++restarts; };
  gEngine.startTime = FileTimeNow() - 91ull * 600000000ull;
  gLineJobs.modemInitialize = [](LineContext*, int, int) -> int { throw std::runtime_error("broken job"); };
  ctx->job.file = Document("f.tif");
  ctx->job.number = "5550007";
  RunToEnd(kCmdSend);
  EXPECT_EQ(ctx->modem.port, nullptr);
  EXPECT_EQ(lineWindow.Commands(), std::vector<uint64_t>{static_cast<uint64_t>(kCmdWaitForCalls)});
  EXPECT_TRUE(Logged("SesionThread (Line 1) Exception"));
  EXPECT_EQ(restarts, 1);  // a one-line engine that ran 91 minutes starts afresh
  gEngineRestart = EngineRestartCalls{};
}

TEST_F(LineThreadTest, ACloseTakenBeforeAJobFailsStillEndsTheEngine) {
  Line("name ok\nclasses 0,1\notherwise OK\n", "[Receive1]\nAutoReceive=1\n");
  Recorder lineWindow{"MovraLineTest"};
  Recorder tray{"KxTestTray"};
  ctx->lineWindow = lineWindow.window();
  gEngine.trayWindow = tray.window();
  static LineContext* line = nullptr;
  line = ctx;
  gLineJobs.modemInitialize = [](LineContext*, int, int) -> int {
    line->requestWord = kRequestLineClosing;  // the line window took " /e" while the job ran
    throw std::runtime_error("broken job");
  };
  ctx->job.file = Document("g.tif");
  ctx->job.number = "5550008";
  RunToEnd(kCmdSend);
  DrainMessages();
  EXPECT_TRUE(lineWindow.Commands().empty()) << "no new wait after the close";
  EXPECT_EQ(tray.Count(platform::WM_CLOSE), 1);
  EXPECT_EQ(ctx->requestWord, kRequestNone);
  gEngine.trayWindow = 0;
}

TEST_F(SessionTest, RestartWaitsWhileAnotherLineIsInACall) {
  Lines(2, 3);
  LineContext* failed = gEngine.contexts[1];
  LineContext* other = gEngine.contexts[2];
  EXPECT_FALSE(OtherLineInSession(failed));
  other->threadMode = 1;
  other->waitingFlag = 1;
  EXPECT_FALSE(OtherLineInSession(failed));  // only waiting for a ring
  other->ringCount = 2;
  EXPECT_TRUE(OtherLineInSession(failed));
  other->waitingFlag = 0;
  other->ringCount = 0;
  other->threadMode = 2;
  EXPECT_TRUE(OtherLineInSession(failed));

  static int restarts = 0;
  restarts = 0;
  gEngineRestart.restart = [] { ++restarts; };
  gEngine.startTime = FileTimeNow() - 91ull * 600000000ull;
  EXPECT_EQ(ThreadExceptionHandler("broken", ThreadWord(kThreadSession, 1)), 1);
  EXPECT_EQ(restarts, 0);
  other->threadMode = 0;
  EXPECT_EQ(ThreadExceptionHandler("broken", ThreadWord(kThreadPhoneFinder, 1)), 1);
  EXPECT_EQ(restarts, 0);  // a caller lookup never restarts the engine
  gEngineRestart = EngineRestartCalls{};
}

TEST(ScheduleNumber, EntriesAreTakenInTurnByTheAttemptsMade) {
  EXPECT_EQ(ScheduleNumber("111; 222 ;333", 0), "111");
  EXPECT_EQ(ScheduleNumber("111; 222 ;333", 1), "222");
  EXPECT_EQ(ScheduleNumber("111; 222 ;333", 5), "333");
  EXPECT_EQ(ScheduleNumber("5551234", 3), "5551234");
  EXPECT_EQ(ScheduleNumber("", 1), "");
}

}  // namespace
}  // namespace kxtest
