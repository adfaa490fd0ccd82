#include "kxdrv32/core/command_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared_records/line_record.h"
#include "kxdrv32/core/line_thread.h"
#include "kxdrv32/core/tests/shell_test_support.h"

namespace {

struct ParseCase {
  const char* name;
  const char* text;
  int32_t jobCode;
  const char* file;
  const char* number;
  int firstPage, lastPage;
  int32_t location = 0;
};

const ParseCase kParseCases[] = {
    {"plain document is a send", "fax.kxf", kJobSend, "fax.kxf", "", 1, 255},
    {"absolute path is a document, not a switch", "/home/pete/fax.kxf /t:1", kJobSend, "/home/pete/fax.kxf", "1", 1, 255},
    {"absolute path after the send switch", "/s:/tmp/a.kxf", kJobSend, "/tmp/a.kxf", "", 1, 255},
    {"send switch with a number", "/s:doc.kxf /t:5551234", kJobSend, "doc.kxf", "5551234", 1, 255},
    {"switch letter in either case", "/S:doc.kxf /T:77", kJobSend, "doc.kxf", "77", 1, 255},
    {"quoted name with blanks and a page range", "\"my fax.kxf\":2:3", kJobSend, "my fax.kxf", "", 2, 3},
    {"unquoted name keeps the range in its name", "my.kxf:2:3", kJobSend, "my.kxf:2:3", "", 1, 255},
    {"quoted name after /s: takes a range", "/s:\"a b.kxf\":4:9 /t:1", kJobSend, "a b.kxf", "1", 4, 9},
    {"unquoted name after /s: keeps the range", "/s:a.kxf:4:9", kJobSend, "a.kxf:4:9", "", 1, 255},
    {"first page only", "\"x y.kxf\":3", kJobSend, "x y.kxf", "", 3, 255},
    {"doubled quote inside quotes is one quote", "/s:\"say \"\"hi\"\".kxf\"", kJobSend, "say \"hi\".kxf", "", 1, 255},
    {"unclosed quote runs to the end", "/s:\"open ended name", kJobSend, "open ended name", "", 1, 255},
    {"quoted number with a location", "/s:f.kxf /t:\"8 800 1\":3", kJobSend, "f.kxf", "8 800 1", 1, 255, 3},
    {"unquoted number takes no location", "/s:f.kxf /t:123:3", kJobSend, "f.kxf", "123:3", 1, 255, 0},
    {"polling with an unquoted number has no number", "/o:5551234", kJobPolling, "", "", 1, 255},
    {"polling with a quoted number", "/o:\"5551234\":2", kJobPolling, "", "5551234", 1, 255, 2},
    {"polling without a number", "/o", kJobPolling, "", "", 1, 255},
    {"dial with a number", "/d:12345", kJobDial, "", "12345", 1, 255},
    {"last job switch wins", "/s:f.kxf /r", kJobReceive, "f.kxf", "", 1, 255},
    {"a document after a job switch selects send", "/r f.kxf", kJobSend, "f.kxf", "", 1, 255},
    {"receive", "/r", kJobReceive, "", "", 1, 255},
    {"listen", "/k", kJobListen, "", "", 1, 255},
    {"go online", "/l", kJobGoOnline, "", "", 1, 255},
    {"modem detection", "/i", kJobModemDetect, "", "", 1, 255},
    {"modem set-up", "/z", kJobModemSetup, "", "", 1, 255},
    {"port lending in either case", "/!O", kJobPortLending, "", "", 1, 255},
    {"record", "/v", kJobRecord, "", "", 1, 255},
    {"memory modem", "/u", kJobMemoryModem, "", "", 1, 255},
    {"requests only select no job", "/b /c /q /g5", kJobNone, "", "", 1, 255},
    {"markers before exit are ignored", "/~* /e", kJobNone, "", "", 1, 255},
    {"restart switch is no parser switch", "/&restart", kJobNone, "", "", 1, 255},
    {"unknown switch is ignored", "/n:7 /s:f.kxf", kJobSend, "f.kxf", "", 1, 255},
    {"rest of a switch token belongs to it", "/bxyz", kJobNone, "", "", 1, 255},
    {"empty text", "", kJobNone, "", "", 1, 255},
};

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, SwitchesBecomeTheJobTheSyntaxDefines) {
  const ParseCase& c = GetParam();
  ParsedCommand p = ParseCommandText(c.text);
  EXPECT_EQ(p.jobCode, c.jobCode);
  EXPECT_EQ(p.job.file, c.file);
  EXPECT_EQ(p.job.number, c.number);
  EXPECT_EQ(p.job.firstPage, c.firstPage);
  EXPECT_EQ(p.job.lastPage, c.lastPage);
  EXPECT_EQ(p.job.location, c.location);
}

INSTANTIATE_TEST_SUITE_P(CommandTexts, ParseTest, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST(CommandText, SwitchArgumentsReachTheJobBlock) {
  ParsedCommand p = ParseCommandText("/s:f.kxf /wf /x:42 /a:5:\"Иван Петров\" /tc:\"+7 495\" /v:3 /u:7");
  EXPECT_EQ(p.jobCode, kJobMemoryModem);
  EXPECT_EQ(p.job.kind, 8);
  EXPECT_EQ(p.job.userNumber, 42);
  EXPECT_EQ(p.job.userGiven, 1);
  EXPECT_EQ(static_cast<uint32_t>(p.job.flags), 0x80000005u);
  EXPECT_EQ(p.job.senderText, "Иван Петров");
  EXPECT_EQ(p.job.remoteNumberText, "+7 495");
  EXPECT_EQ(p.job.voiceValue, 3);
  EXPECT_EQ(p.usrSubCommand, 7);
  EXPECT_EQ(ParseCommandText("/w").job.kind, 4);
  EXPECT_EQ(ParseCommandText("/v").job.voiceValue, -1);
  EXPECT_EQ(ParseCommandText("/u").usrSubCommand, 1);
  EXPECT_EQ(ParseCommandText("/r").usrSubCommand, 0);
}

TEST(CommandText, SenderSwitchWithoutSecondColonStoresNoText) {
  ParsedCommand p = ParseCommandText("/a:3 /s:f.kxf");
  EXPECT_EQ(static_cast<uint32_t>(p.job.flags), 0x80000003u);
  EXPECT_EQ(p.job.senderText, "");
}

TEST(CommandText, OverlongArgumentsAreCutToTheirFields) {
  std::string longName(300, 'f');
  ParsedCommand p = ParseCommandText("/s:" + longName);
  EXPECT_EQ(p.job.file.size(), 263u);
  std::string cyrillic;
  for (int i = 0; i < 100; ++i) cyrillic += "ж";
  p = ParseCommandText("/tc:" + cyrillic);
  EXPECT_EQ(p.job.remoteNumberText.size(), 79u * 2);  // 79 characters of two bytes each
  // The working copy ends at 399 characters: a switch beyond it is not read.
  p = ParseCommandText(std::string(399, ' ') + "/r");
  EXPECT_EQ(p.jobCode, kJobNone);
}

TEST(CommandText, QuotedArgumentCarriesAnyFileName) {
  for (std::string name : {"plain.kxf", "with blank.kxf", "quote\"inside.kxf", "\"\".kxf", "end\"", "a:1:2"}) {
    ParsedCommand p = ParseCommandText("/s:" + QuoteCommandArgument(name) + " /t:1");
    EXPECT_EQ(p.job.file, name) << name;
    EXPECT_EQ(p.job.number, "1") << name;
  }
}

TEST(CommandText, LineNumberOfACommand) {
  EXPECT_EQ(LineCommandNumber(""), 1);
  EXPECT_EQ(LineCommandNumber("/s:f.kxf"), 1);
  EXPECT_EQ(LineCommandNumber("/s:f.kxf /#3"), 3);
  EXPECT_EQ(LineCommandNumber("/#0 /r"), 1);
  EXPECT_EQ(LineCommandNumber("/#12 /#4"), 12);
  // A "/#" or "/p" inside a file name is no switch.
  EXPECT_EQ(LineCommandNumber("/s:/tmp/#3/fax.kxf"), 1);
  EXPECT_EQ(LineCommandNumber("/s:\"/tmp/#3.kxf\" /#2"), 2);
  EXPECT_FALSE(ParseCommandText("/s:/home/pete/fax.kxf").desktop);
  EXPECT_TRUE(ParseCommandText("/s:fax.kxf /P").desktop);
}

TEST(CommandText, MemorySwitchSetsThePageBufferOnlyFrom64KB) {
  EXPECT_EQ(ParseCommandText("/m32").pageBufferKB, 0);
  EXPECT_EQ(ParseCommandText("/m100").pageBufferKB, 100);
}

// --- Applying a command to a line, and the messages it posts -------------------------------

class ApplyTest : public kxtest::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ctx_ = OneLine();
  }
  LineContext* ctx_ = nullptr;
};

TEST_F(ApplyTest, AJobReplacesAStopOfTheSameText) {
  ParseEngineCommand(ctx_, "/b");
  EXPECT_EQ(ctx_->stopRequest, kStopRequested);
  EXPECT_EQ(ctx_->commandCode, kJobNone);
  ParseEngineCommand(ctx_, "/b /c /s:doc.kxf");
  EXPECT_EQ(ctx_->stopRequest, 0);
  EXPECT_EQ(ctx_->applyRequest, 0);
  EXPECT_EQ(ctx_->commandCode, kJobSend);
  EXPECT_EQ(ctx_->job.file, "doc.kxf");
}

// A job replaces a stop of its text wherever the stop stands: the manual reception " /r /b /g"
// breaks the wait it starts from, and its reception runs.
TEST_F(ApplyTest, AStopBehindAJobOfTheSameTextIsReplacedByIt) {
  struct Case {
    const char* text;
    int32_t job;
  } cases[] = {
      {"/r /b /g2", kJobReceive},
      {"/s:\"my greeting.wav\" /b", kJobSend},
      {"/v /b", kJobRecord},
      {"/s:one.wav /b /v", kJobRecord},
  };
  for (const Case& c : cases) {
    ctx_->commandCode = kJobNone;
    ctx_->stopRequest = 0;
    ParseEngineCommand(ctx_, c.text);
    EXPECT_EQ(ctx_->commandCode, c.job) << c.text;
    EXPECT_EQ(ctx_->stopRequest, 0) << c.text;
  }
}

TEST_F(ApplyTest, RequestsStaySetWhenNoJobIsGiven) {
  ParseEngineCommand(ctx_, "/s:first.kxf");
  ParseEngineCommand(ctx_, "/q /g8 /-l /e");
  EXPECT_EQ(ctx_->answerRequest, kAnswerRequested);
  EXPECT_EQ(ctx_->viewScaleRequest, 8);
  EXPECT_EQ(ctx_->endDialFlag, 1);
  EXPECT_EQ(ctx_->exitRequest, kExitRequested);
  EXPECT_EQ(ctx_->job.file, "first.kxf");  // the job of the earlier text stays
}

TEST_F(ApplyTest, EngineWideSwitches) {
  gEngine.newMessageFlag = 1;
  ctx_->callerIdWindowRequest = 2;
  ParseEngineCommand(ctx_, "/j1 /m100");
  EXPECT_EQ(gEngine.newMessageFlag, 0);
  EXPECT_EQ(gEngine.pageBufferSize, 102400);
  EXPECT_EQ(ctx_->callerIdWindowRequest, 2);
  ParseEngineCommand(ctx_, "/j2 /m32");
  EXPECT_EQ(ctx_->callerIdWindowRequest, 0);
  EXPECT_EQ(gEngine.pageBufferSize, 102400);
  // Start-up switches act only when the engine starts.
  ParseEngineCommand(ctx_, "/h /p2219");
  EXPECT_FALSE(gEngine.showLineWindows);
  EXPECT_EQ(gEngine.privateTestNumber, 0);
  ParseEngineCommand(ctx_, "/h /p2219", true);
  EXPECT_TRUE(gEngine.showLineWindows);
  EXPECT_EQ(gEngine.privateTestNumber, 2219);
}

TEST_F(ApplyTest, MessagesArePostedInTheirOrder) {
  kxtest::Recorder line, tray;
  gEngine.trayWindow = tray.window();
  gEngine.restartFlag = 1;
  ParseEngineCommand(ctx_, "/u:7");
  ParseEngineCommand(ctx_, "/e /g16 /q /b /c");
  PostCommandMessages(ctx_, line.window());
  std::vector<std::pair<uint64_t, int64_t>> commands;
  for (const platform::Msg& m : line.got()) commands.emplace_back(m.wParam, m.lParam);
  std::vector<std::pair<uint64_t, int64_t>> expected = {
      {kCmdAnswer, 0}, {kCmdStop, 0}, {kCmdApplySettings, 0}, {kCmdViewScale, 16}, {kCmdMemoryModem, 7}};
  EXPECT_EQ(commands, expected);
  EXPECT_EQ(tray.Count(platform::WM_CLOSE), 1);
  EXPECT_EQ(gEngine.restartFlag, 0);
}

struct JobMessageCase {
  const char* text;
  int windowCommand;
};

TEST_F(ApplyTest, EachJobPostsItsLineWindowCommand) {
  const JobMessageCase cases[] = {{"/!o", kCmdLendPort}, {"/d", kCmdDial},     {"/i", kCmdModemDetect},
                                  {"/k", kCmdListen},    {"/l", kCmdGoOnline}, {"/o", kCmdPolling},
                                  {"/r", kCmdReceiveNow}, {"/s:f", kCmdSend},  {"/u", kCmdMemoryModem},
                                  {"/v", kCmdRecord},    {"/z", kCmdModemSetup}};
  for (const JobMessageCase& c : cases) {
    kxtest::Recorder line;
    ParseEngineCommand(ctx_, c.text);
    PostCommandMessages(ctx_, line.window());
    EXPECT_EQ(line.Commands(), std::vector<uint64_t>{static_cast<uint64_t>(c.windowCommand)}) << c.text;
  }
  EXPECT_EQ(FindJobCommand(120), nullptr);
}

}  // namespace

namespace {

TEST(LineRecordRing, TheTypedRingIsPublishedInItsEightBytesAndType) {
  LineRecord record{};
  PublishRingCadence(&record, std::vector<uint8_t>{8, 4, 8, 4, 8, 4, 8, 4, 9, 9}, 3);
  EXPECT_EQ(std::vector<uint8_t>(RingCadenceBytes(&record), RingCadenceBytes(&record) + kRingCadenceBytes),
            (std::vector<uint8_t>{8, 4, 8, 4, 8, 4, 8, 4}));
  EXPECT_EQ(RingTypeOfRecord(&record), 3);
  // A shorter ring leaves nothing of the one before.
  PublishRingCadence(&record, std::vector<uint8_t>{20}, 1);
  EXPECT_EQ(std::vector<uint8_t>(RingCadenceBytes(&record), RingCadenceBytes(&record) + kRingCadenceBytes),
            (std::vector<uint8_t>{20, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(record.callValues[kCallValueRingType], 1);
}

}  // namespace
