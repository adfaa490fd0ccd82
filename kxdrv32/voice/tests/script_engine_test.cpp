// The answering-script compiler and interpreter on scripts written at test time, with a line that
// stands in for the modem: it keeps what it is asked to play, record and wait, and answers with
// the results a test gives it (a key typed on the phone is a compile of those keys).
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>

#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/voice/script_engine.h"
#include "kxdrv32/voice/script_text.h"
#include "kxdrv32/voice/script_speech.h"
#include "kxdrv32/voice/spoken_numbers.h"
#include "kxdrv32/voice/tests/script_fixture.h"
#include "kxdrv32/voice/tests/voice_line_fixture.h"
#include "kxdrv32/voice/voice_events.h"
#include "platform/codepage/codepage.h"
#include "platform/lock/named_mutex.h"
#include "platform/testing/test_env.h"

namespace voice {
namespace {

// The rows follow the table's own order, which is not the order of the opcodes: PLAY_AGNPOS has
// opcode 21 but stands tenth, and COPY has 36 but stands before IF with 29. A verb's position
// therefore cannot serve as its opcode, and a verb added to the table needs its row at the same
// place here.
TEST(ScriptVerbs, TheTableHoldsTheThirtySixVerbsWithTheirOpcodesAndDefaults) {
    struct Row {
        const char* name;
        int opcode;
        int p0, p1;
    };
    const Row rows[] = {
        {"PLAY", 1, 165, 0},          {"RECORD", 2, 15, 0},        {"SEND", 3, 1, 255},
        {"RECEIVE", 4, 0, 0},         {"PLAY_NEW", 5, 20000, 0},   {"PLAY_BACK", 6, 20000, 0},
        {"PLAY_PREV", 7, 20000, 0},   {"PLAY_NEXT", 8, 20000, 0},  {"PLAY_AGN", 9, 20000, 0},
        {"PLAY_AGNPOS", 21, 0, 0},    {"WAIT_CMD", 10, 20, 220},   {"GOTO", 11, 30, 0},
        {"EXEC", 12, 0, 0},           {"INFO", 13, 0, 0},          {"SEND_REP_IN", 14, 20000, 0},
        {"SEND_REP_OUT", 15, 20000, 0}, {"SEND_SCHED", 16, 20000, 0}, {"SET_PROTECTED", 17, 0, 0},
        {"SET_GREETING", 18, 0, 0},   {"SPEAKERPHONE", 19, 600, 0}, {"PLAY_REP_INFO", 20, 0, 0},
        {"PLAY_DTMF", 22, 0, 0},      {"RUN_MODEM_CMD", 23, 0, 0}, {"SET_VAR", 24, 0, 0},
        {"SEND_EMAIL", 25, 8388608, 0}, {"SET_OPTION", 26, 0, 0},  {"APPEND", 27, 0, 0},
        {"DELETE", 28, 0, 0},         {"COPY", 36, 0, 0},          {"IF", 29, 0, 0},
        {"ELSE", 30, 0, 0},           {"ENDIF", 31, 0, 0},         {"HANDOFF", 32, 0, 0},
        {"SAY", 33, 165, 0},          {"SAY_FILE", 34, 165, 0},    {"EXEC_AND_WAIT", 35, 10, 0},
    };
    ASSERT_EQ(std::size(rows), ScriptVerbTable.size());
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_STREQ(ScriptVerbTable[i].name, rows[i].name);  // the table's order
        ScriptOp op;
        // The bare verb is the whole line, so the parameters that come back are the defaults a
        // script gets when it writes no numbers. The first argument is null: these lines compile
        // without a line context. The 7 only has to come back unchanged as the operation's line.
        ASSERT_TRUE(CompileScriptLine(nullptr, rows[i].name, 7, op));
        EXPECT_EQ(op.opcode, rows[i].opcode);
        EXPECT_EQ(op.line, 7);
        EXPECT_EQ(op.params[0], rows[i].p0);
        EXPECT_EQ(op.params[1], rows[i].p1);
    }
}

// Each case shows how one verb splits its line. An unquoted DELETE takes the rest of the line,
// spaces included, while a quoted one stops at the closing quote and drops what follows. WAIT_CMD
// 5 fills the first number and leaves the second at its default, 220. EXEC_AND_WAIT takes its
// number before the program, and a 0 there gives the default 10.
TEST(ScriptVerbs, OperationLinesCompileTheirOperandsAndNumbers) {
    struct Case {
        const char* line;
        int opcode;
        const char* operand;
        int p0, p1;
    };
    const Case cases[] = {
        {"play \"hello there.wav\" 0", 1, "hello there.wav", 0, 0},
        {"  PLAY\tmenu.wav 200 7", 1, "menu.wav", 200, 7},
        {"GOTO Main 0", 11, "Main", 0, 0},
        {"RECORD msg.wav x 1", 2, "msg.wav", 0, 1},  // a word that is no number gives 0
        {"DELETE C:\\My Messages\\old one.wav", 28, "C:\\My Messages\\old one.wav", 0, 0},
        {"DELETE \"a b.wav\" trailing", 28, "a b.wav", 0, 0},
        {"EXEC notify.sh %phone now", 12, "notify.sh %phone now", 0, 0},
        {"EXEC_AND_WAIT 30 tool.sh --arg 1", 35, "tool.sh --arg 1", 30, 0},
        {"EXEC_AND_WAIT 0 tool.sh", 35, "tool.sh", 10, 0},
        {"WAIT_CMD 5", 10, "", 5, 220},
        {"PLAY_NEW 2 15", 5, "", 2, 15},
        {"SEND_EMAIL \"a;b\" 100", 25, "", 8388608, 0},  // read when it runs
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ScriptOp op;
        ASSERT_TRUE(CompileScriptLine(nullptr, c.line, 1, op));
        EXPECT_EQ(op.opcode, c.opcode);
        EXPECT_STREQ(op.operand, c.operand);
        EXPECT_EQ(op.params[0], c.p0);
        EXPECT_EQ(op.params[1], c.p1);
        // The source text is kept beside the parsed fields. SEND_EMAIL depends on it: its operand
        // stays empty and its limit stays at the default here, although the line names both.
        EXPECT_STREQ(op.source, c.line);
    }
    ScriptOp op;
    EXPECT_FALSE(CompileScriptLine(nullptr, "JUMP somewhere", 1, op));
    EXPECT_FALSE(CompileScriptLine(nullptr, "   ", 1, op));
    // A quote not closed before character 400 gives what stands before it.
    std::string longLine = "PLAY \"" + std::string(500, 'a') + "\"";
    // The line is 507 characters long (6 for the verb, the space and the quote, then 500 letters
    // and the closing quote), so the cut at 511 removes nothing and the closing quote is really
    // there, only too far along.
    ASSERT_TRUE(CompileScriptLine(nullptr, longLine.substr(0, 511), 1, op));
    // 394 is 400 less the 6 characters of PLAY, the space and the opening quote.
    EXPECT_EQ(std::string(op.operand).size(), 394u);
}

TEST_F(ScriptTest, EnteringASectionReadsItsTypingRuleGreetingAndSpecialBlocks) {
    Script("; a menu\n[Other]\n=MODE 1 other.wav\n[Start]\n=MODE 3 \"hello you.wav\"\n=BEGIN\nPLAY menu.wav\n"
           "=DEFAULT 2\nPLAY again.wav\n=BREAK\nINFO bye\n=123\nPLAY one.wav 0\n");
    // A section is entered in two compiles, in this order. The command MODE reads the typing rule
    // and greeting; the empty command then fills the special blocks and reports kCompileNothing,
    // because no typed command was looked for. The current program stays empty until keys arrive.
    EXPECT_EQ(Compile("MODE"), kCompileModeRead);
    EXPECT_EQ(S().commandMode, 3);
    EXPECT_EQ(line_.keysPerCommand, 3);
    EXPECT_EQ(S().greeting, "hello you.wav");
    EXPECT_EQ(Compile(""), kCompileNothing);
    EXPECT_EQ(S().Slot(kSlotBegin).ops[0].opcode, kOpPlay);
    EXPECT_EQ(S().Slot(kSlotBegin).ops[0].line, 7);
    EXPECT_EQ(S().Slot(kSlotDefault).ops[0].line, 9);
    EXPECT_EQ(S().defaultRepeatLimit, 2);
    EXPECT_EQ(S().Slot(kSlotBreak).ops[0].opcode, kOpInfo);
    EXPECT_TRUE(S().Current().Empty());
    // Keys 1 2 3 4: the code is 123, the 4 begins the next command.
    EXPECT_EQ(Keyed("1234"), kCompileReady);
    // With three keys per command, 1234 is cut into 123 and a rest of 4. The rest is handed back
    // to the caller, so keys typed ahead are not lost.
    EXPECT_EQ(left_, "4");
    EXPECT_STREQ(S().Current().ops[0].operand, "one.wav");
    EXPECT_EQ(S().Current().ops[0].params[0], 0);
    // The status record shows the section name in upper case although the script spells it
    // [Start].
    EXPECT_STREQ(ctx_->statusRecord->scriptSection, "START");
    EXPECT_STREQ(ctx_->statusRecord->scriptCommand, "123");
}

// One integer carries both kinds of rule. A count is held within 1 to 31 (0 becomes 1, 40 becomes
// 31), so it stays below the character codes of the terminators, such as 35 for # and 42 for *.
// The part after the slash is the clear key and goes with either kind. Letters come out in upper
// case, and X gives #.
TEST_F(ScriptTest, TheModeWordGivesKeyCountsOrATerminator) {
    struct Case {
        const char* word;
        int mode;
        int clearKey;
    };
    const Case cases[] = {{"0", 1, 0}, {"40", 31, 0}, {"X", '#', 0}, {"#/*", '#', '*'}, {"*", '*', 0},
                          {"b", 'B', 0}, {"2/A", 2, 'A'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        Script(std::string("[Start]\n=MODE ") + c.word + " g.wav\n");
        EXPECT_EQ(Compile("MODE"), kCompileModeRead);
        EXPECT_EQ(S().commandMode, c.mode);
        EXPECT_EQ(S().clearKey, c.clearKey);
    }
}

// The header 12 is the beginning of the header 123 and stands before it, so a match by prefix
// would run twelve.wav for 123#. The terminator is taken off before the comparison, and keys after
// it go back as the rest.
TEST_F(ScriptTest, TerminatedCommandsMatchTheirHeaderExactly) {
    Script("[Start]\n=MODE #/*\n=12\nPLAY twelve.wav\n=123\nPLAY big.wav\n=DEFAULT\nPLAY what.wav\n");
    ASSERT_EQ(Compile("MODE"), kCompileModeRead);
    ASSERT_EQ(Compile(""), kCompileNothing);
    EXPECT_EQ(Keyed("12#"), kCompileReady);
    EXPECT_STREQ(S().Current().ops[0].operand, "twelve.wav");
    EXPECT_EQ(Keyed("123#5"), kCompileReady);
    EXPECT_STREQ(S().Current().ops[0].operand, "big.wav");
    EXPECT_EQ(left_, "5");
    EXPECT_EQ(Keyed("1234#"), kCompileReady);  // no such header: DEFAULT
    EXPECT_STREQ(S().Current().ops[0].operand, "what.wav");
    // For keys that match no header the record names the block that runs, DEFAULT, and not the
    // 1234 that was typed.
    EXPECT_STREQ(ctx_->statusRecord->scriptCommand, "DEFAULT");
    // Without its terminator a command is still being typed: nothing is compiled, and the DEFAULT
    // block is not chosen either.
    EXPECT_EQ(Keyed("12"), kCompileNothing);  // no terminator yet
}

// The limit 2 allows two unknown commands in a row, each answered with the DEFAULT block. The keys
// 5 5 1 5 5 5 give count 1, 2, reset, 1, 2, and the last 5 goes over the limit. The compile itself
// then ends the session and sets the result code.
TEST_F(ScriptTest, UnknownCommandsInARowEndTheSessionAfterTheDefaultLimit) {
    Script("[Start]\n=MODE 1\n=DEFAULT 2\nPLAY what.wav\n=1\nPLAY one.wav\n");
    ASSERT_EQ(Compile("MODE"), kCompileModeRead);
    ASSERT_EQ(Compile(""), kCompileNothing);
    EXPECT_EQ(Keyed("5"), kCompileReady);
    EXPECT_EQ(Keyed("5"), kCompileReady);
    EXPECT_EQ(Keyed("1"), kCompileReady);  // a known command resets the count
    EXPECT_EQ(Keyed("5"), kCompileReady);
    EXPECT_EQ(Keyed("5"), kCompileReady);
    EXPECT_EQ(Keyed("5"), kCompileSessionEnds);
    EXPECT_EQ(ctx_->session.resultCode, kScriptResultTooManyTries);
}

TEST_F(ScriptTest, ABlockCompilesItsFirstSixtyFourOperations) {
    std::string text = "[Start]\n=MODE 1\n=1\n";
    for (int i = 0; i < 70; ++i) text += "INFO item" + std::to_string(i) + "\n";
    text += "=2\nINFO two\n";
    Script(text);
    ASSERT_EQ(Compile("MODE"), kCompileModeRead);
    EXPECT_EQ(Keyed("1"), kCompileReady);
    EXPECT_STREQ(S().Current().ops[63].operand, "item63");
    EXPECT_EQ(S().Current().ops[63].line, 67);
    EXPECT_EQ(Keyed("2"), kCompileReady);  // the header after the skipped lines is still found
    EXPECT_STREQ(S().Current().ops[0].operand, "two");
}

TEST_F(ScriptTest, TheCompilersLimitsEndTheSessionWithTheirCodes) {
    // More than 22000 GOTO operations in one compile.
    std::string text = "[Start]\n=MODE 1\n";
    // A single block keeps only 64 operations, so the count is driven up by repeating the BREAK
    // header with one GOTO under each. They are read in the same compile, which takes the total to
    // 22001, one over the limit.
    for (int i = 0; i < 22001; ++i) text += "=BREAK\nGOTO x\n";
    Script(text);
    ASSERT_EQ(Compile("MODE"), kCompileModeRead);
    EXPECT_EQ(Compile(""), kCompileSessionEnds);
    EXPECT_EQ(ctx_->session.resultCode, kScriptResultLimit);
    // A script that exists but cannot be opened.
    std::filesystem::remove(path_);
    // A directory under the script's name exists but cannot be read as a file. Taking away the
    // read permission would not do the same when the tests run as root.
    std::filesystem::create_directory(path_);
    // The code of the step before is cleared, so the value checked below can only come from this
    // compile.
    ctx_->session.resultCode = 0;
    EXPECT_EQ(Compile("MODE"), kCompileSessionEnds);
    EXPECT_EQ(ctx_->session.resultCode, kScriptResultCannotOpen);
    EXPECT_EQ(ctx_->sessionLog.errorFile, "test.kxa");
    // No script at all: nothing, no code.
    std::filesystem::remove(path_);
    ctx_->session.resultCode = 0;
    EXPECT_EQ(Compile("MODE"), kCompileNothing);
    EXPECT_EQ(ctx_->session.resultCode, 0);
}

TEST_F(ScriptTest, AScriptWithAFaultIsRefusedWithItsLineAndReason) {
    struct Case {
        const char* text;
        int line;
        const char* reason;
    };
    const Case cases[] = {
        {"[Start]\n=MODE 1\n=1\nPLAY a.wav\nJUMP b\n", 5, "unknown verb"},
        {"[Start]\n=1\nIF %1\nPLAY a.wav\n=2\n", 2, "IF without ENDIF"},
        {"[Start]\n=1\nENDIF\n", 3, "ENDIF without IF"},
        {"[Start\n", 1, "section header without ']'"},
        {"[Main]\n=1\nINFO x\n", 3, "no section [Start]"},
        {"[Start]\n=1\nPLAY \"never closed.wav\n", 3, "a quoted operand not closed before character 400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ExpectChecked(c.text, c.line, c.reason);
        // A faulty script is refused before it starts. The caller gets kCompileNothing, the same
        // answer as when there is no script, so the log line is what tells the two apart.
        EXPECT_EQ(StartScriptSession(ctx_), kCompileNothing);
        EXPECT_TRUE(Logged("refused, line " + std::to_string(c.line) + ": ")) << LogDump();
    }
    // Lines before the first = header belong to no block and are not checked as operations, so the
    // unknown verb JUMP passes there. An IF whose two branches are both empty is also accepted.
    // The result 0 means that no faulty line was found.
    Script("[Start]\nJUMP is outside any block\n=MODE 1\n=1\nIF %1\nELSE\nENDIF\n");
    EXPECT_EQ(CheckScriptFile(path_, nullptr), 0);
}

TEST_F(ScriptTest, ScriptVariablesAreReplacedByTheirValues) {
    Script("[Start]\n");
    {
        // The caller's texts are written under textsLock. The block ends the lock before the
        // expansion below, so the test does not hold it while the engine's code runs.
        std::lock_guard lock(ctx_->textsLock);
        ctx_->callerId.number = "[4951234567]-3";
    }
    ctx_->lineNumber = 2;
    // Script variables count from 1 and the array from 0: %3 is element 2.
    S().userVariables[2] = "three";
    S().commandCode = "42";
    S().execResult = "0";
    // A name ends where the known name ends, not at a word boundary, so %phonebook is %phone
    // followed by the text book. The number itself loses its brackets and the -3 behind them.
    EXPECT_EQ(ExpandScriptVariables(ctx_, "%phonebook", 256), "4951234567book");
    // Unknown names such as %0 and %Z stay as written. %DTMF gives the typed command code, and a
    // percent sign behind a name is plain text, which is why %ExecResult% ends in one.
    EXPECT_EQ(ExpandScriptVariables(ctx_, "%0 %Z %3 %DTMF %LINE %ExecResult%", 256), "%0 %Z three 42 2 0%");
    // The limit counts one place more than the text may use: with 8, threethreethree is cut to the
    // 7 characters threeth.
    EXPECT_EQ(ExpandScriptVariables(ctx_, "%3%3%3", 8), "threeth");
}

// --- The interpreter ---

TEST_F(ScriptTest, AMenuRunsGreetingBeginAndTypedCommands) {
    Script("[Start]\n=MODE 1 hello.wav\n=BEGIN\nPLAY menu.wav 0\nWAIT_CMD 5 0\n=1\nINFO one\nPLAY one.wav 0\n");
    line_.steps = {{0, ""}, {0, "1"}};  // the greeting, then the menu interrupted by key 1
    ASSERT_EQ(StartScriptSession(ctx_), 0);
    EXPECT_EQ(RunScriptProgram(ctx_), kRunEnded);
    EXPECT_EQ(line_.calls, (std::vector<std::string>{"play hello.wav", "play menu.wav", "play one.wav"}));
    EXPECT_EQ(ctx_->sessionLog.comment, "=1/one");
    EXPECT_TRUE(Logged("00007) INFO"));
    EXPECT_TRUE(Logged("! INFO one"));
}

// Waiting times reach the line multiplied by 18, so WAIT_CMD 2 becomes listen 36. No step is
// given, so the wait ends without a key and the next operation runs. The comment has no = part
// because no command was typed.
TEST_F(ScriptTest, AWaitWithoutACommandGoesOnAndTheProgramEndsAfterItsLastOperation) {
    Script("[Start]\n=MODE 1\n=BEGIN\nWAIT_CMD 2 0\nINFO after\n");
    ASSERT_EQ(StartScriptSession(ctx_), 0);
    EXPECT_EQ(RunScriptProgram(ctx_), kRunEnded);
    EXPECT_EQ(line_.calls, (std::vector<std::string>{"listen 36"}));
    EXPECT_EQ(ctx_->sessionLog.comment, "/after");
}

// The first dropped line ends the recording and starts BREAK, so INFO never is skipped. The second
// one arrives inside BREAK's own wait and must not start BREAK again, or the program would loop.
// The result is the one from before BREAK: the call ends with code 0 and not with the hang-up.
TEST_F(ScriptTest, AHangUpWhileRecordingRunsBreakOnceAndKeepsTheResultFromBefore) {
    Script("[Start]\n=MODE 1\n=BEGIN\nRECORD msg.wav 10\nINFO never\n=BREAK\nINFO break\nWAIT_CMD 1 0\n");
    line_.steps = {{kEventLineDropped, ""}, {kEventLineDropped, ""}};
    ASSERT_EQ(StartScriptSession(ctx_), 0);
    EXPECT_EQ(RunScriptProgram(ctx_), kRunEnded);  // the message exists: result 0, code 0
    EXPECT_EQ(ctx_->session.resultCode, 0);
    EXPECT_EQ(line_.calls, (std::vector<std::string>{"record 180", "listen 18"}));
    EXPECT_EQ(ctx_->sessionLog.pending.size(), 2u);  // the message, then the session before BREAK
    EXPECT_TRUE(Logged(")Cmd=BREAK"));
}

TEST_F(ScriptTest, AMessageRecordGivesTheRecordingsLengthInTenthsHoweverTheRecordingEnded) {
    for (int ending : {0, int(kEventSilence), int(kEventLineDropped), int(kEventKeyCommand)}) {
        SCOPED_TRACE(ending);
        Script("[Start]\n=MODE 1\n=BEGIN\nRECORD msg.wav 10\n");
        line_.steps = {{ending, ""}};
        // The length is split over two 16-bit halves: 70065 is 1 x 65536 + 4529, so Pages2 holds 1
        // and Pages 4529. A length that fits the low half would pass even if the high half were
        // never written.
        line_.recordedTenths = 65 + 70000;  // more than the low half holds
        // Each turn reads the front of the queue, so the records of the turn before have to go
        // first.
        ctx_->sessionLog.pending.clear();
        ASSERT_EQ(StartScriptSession(ctx_), 0);
        RunScriptProgram(ctx_);
        ASSERT_FALSE(ctx_->sessionLog.pending.empty());
        const TLogRecord& r = ctx_->sessionLog.pending.front().record;
        EXPECT_EQ(r.Pages | (uint32_t(r.Pages2) << 16), 70065u);
    }
}

// The first condition is false, and the skip passes a nested IF with an ELSE of its own. Without
// counting, that inner ELSE would be taken for the outer one and c would be said. After d, the
// comparison of Yes and yes holds, since spaces at the edges and letter case do not count, so e
// and f follow.
TEST_F(ScriptTest, ConditionsSkipToTheirElseOrEndIfCountingNestedOnes) {
    Script("[Start]\n=MODE 1\n=BEGIN\nIF fileexist(nothere.wav)\nINFO a\nIF %1\nINFO b\nELSE\nINFO c\nENDIF\n"
           "ELSE\nINFO d\nIF equal( Yes , yes )\nINFO e\nENDIF\nENDIF\nINFO f\n");
    ASSERT_EQ(StartScriptSession(ctx_), 0);
    EXPECT_EQ(RunScriptProgram(ctx_), kRunEnded);
    EXPECT_EQ(ctx_->sessionLog.comment, "/d/e/f");
}

// Setting the completion code does not stop the program: the SET_VAR after it still runs. The code
// is taken up when the program ends, and the run then reports kRunSessionCode instead of
// kRunEnded.
TEST_F(ScriptTest, TheCompletionCodeBecomesTheSessionCode) {
    Script("[Start]\n=MODE 1\n=BEGIN\nSET_VAR %CompletionCode 77\nSET_VAR %3 Hello %name\n");
    ctx_->session.company = "Рога и копыта";
    ASSERT_EQ(StartScriptSession(ctx_), 0);
    EXPECT_EQ(RunScriptProgram(ctx_), kRunSessionCode);
    EXPECT_EQ(ctx_->session.resultCode, 77);
    // The variable holds its text in code page 1251 while the literal is UTF-8, so it is converted
    // before the comparison.
    EXPECT_EQ(platform::Cp1251ToUtf8(S().userVariables[2]), "Hello Рога и копыта");
}

TEST_F(ScriptTest, GotoWithoutWaitingEndsAfterTheGreetingOfASectionWithoutBegin) {
    Script("[Start]\n=MODE 1\n=BEGIN\nGOTO Main 0\n[Main]\n=MODE #/* main.wav\n=1\nINFO x\n");
    ASSERT_EQ(StartScriptSession(ctx_), 0);
    EXPECT_EQ(RunScriptProgram(ctx_), kRunEnded);
    EXPECT_EQ(line_.calls, (std::vector<std::string>{"play main.wav"}));
    EXPECT_EQ(S().commandMode, '#');
    // A section whose commands end with a terminator has no fixed count, and the line is told 0
    // keys per command. The count 1 of [Start] must not remain after the GOTO.
    EXPECT_EQ(line_.keysPerCommand, 0);
    EXPECT_STREQ(ctx_->statusRecord->scriptSection, "");  // cleared when the interpreter returns
}

TEST_F(ScriptTest, OptionsAndFaxEventsChooseTheSpecialPrograms) {
    Script("[Start]\n=MODE 1\n=RECFAX\nINFO fax\n=BEGIN\nSET_OPTION RecFax_On SilenceRecognition_On nonsense\n"
           "PLAY menu.wav 0\n");
    // The calling tone comes while the menu plays. The program has switched RecFax on by then and
    // the section has a RECFAX block, so that block runs in place of the rest of BEGIN.
    line_.steps = {{kEventCallingTone, ""}};
    ASSERT_EQ(StartScriptSession(ctx_), 0);
    EXPECT_EQ(RunScriptProgram(ctx_), kRunEnded);
    // The options add up as bits, and the unknown word nonsense changes nothing.
    EXPECT_EQ(S().options, kOptionRecFax | kOptionSilenceRecognition);
    EXPECT_EQ(ctx_->sessionLog.comment, "/fax");
    // Without RECFAX the calling tone ends the session with 68.
    Script("[Start]\n=MODE 1\n=BEGIN\nPLAY menu.wav 0\n");
    line_.steps = {{kEventCallingTone, ""}};
    ASSERT_EQ(StartScriptSession(ctx_), 0);
    EXPECT_EQ(RunScriptProgram(ctx_), kRunSessionCode);
    EXPECT_EQ(ctx_->session.resultCode, kScriptResultFaxCalling);
}

// --- Retrieval from the log book ---

class MessageTest : public ScriptTest {
protected:
    // The log book lock is a named one: another test program holding its own at the same moment
    // must not be this test's.
    platform::testing::IsolatedObjects objects_;

    void SetUp() override {
        ScriptTest::SetUp();
        ctx_->settings.speakToneLen = 0;  // no beeps: the calls are the messages themselves
    }
    // One record of the test's log book. The defaults make it an ordinary message of no mailbox; a
    // file name without a dot gets no file on the disk.
    struct Message {
        const char* file;
        bool isNew;
        int32_t user = 0;
        uint16_t flags = 0;
    };
    // A log book of these records in ring order, the oldest at `oldest` (1-based; 0: not full).
    void LogBook(const std::vector<Message>& messages, int oldest = 0) {
        TLogBookHeader header{};
        // NextSlot is the slot to be written next. In a book that is not full it is one past the
        // last record, for example 4 after three messages; in a full ring it is the slot of the
        // oldest record, the one to be overwritten.
        header.NextSlot = oldest ? oldest : static_cast<int32_t>(messages.size()) + 1;
        std::ofstream out(dir_.path().string() + "/Service/logbook.mlg", std::ios::binary);
        out.write(reinterpret_cast<const char*>(&header), sizeof header);
        int serial = 1;
        for (const Message& m : messages) {
            TLogRecord r{};
            const std::string path = dir_.path().string() + "/In/" + m.file;
            if (std::string(m.file).find('.') != std::string::npos) std::ofstream(path) << "RIFF";
            std::snprintf(r.FileName, sizeof r.FileName, "%s", path.c_str());
            r.Flags = static_cast<uint16_t>((m.isNew ? kLogFlagNew : 0) | m.flags);
            r.UserId = m.user;
            r.Serial = serial++;
            out.write(reinterpret_cast<const char*>(&r), sizeof r);
        }
    }
    std::vector<bool> NewMarks() {
        std::ifstream in(dir_.path().string() + "/Service/logbook.mlg", std::ios::binary);
        TLogBookHeader header;
        in.read(reinterpret_cast<char*>(&header), sizeof header);
        std::vector<bool> marks;
        // The marks come in the order of the slots in the file, not by age. A record read only in
        // part ends the loop and adds no mark.
        TLogRecord r;
        while (in.read(reinterpret_cast<char*>(&r), sizeof r)) marks.push_back(r.Flags & kLogFlagNew);
        return marks;
    }
    // Runs the operations of one block (a BEGIN) and gives the files played.
    std::vector<std::string> Run(const std::string& ops) {
        // The operations become a whole script and a new session, but the log book stays as the
        // run before left it. Only the list of calls is cleared, so the files returned belong to
        // this run alone.
        Script("[Start]\n=MODE 1\n=BEGIN\n" + ops);
        line_.calls.clear();
        EXPECT_EQ(StartScriptSession(ctx_), 0);
        RunScriptProgram(ctx_);
        return line_.calls;
    }
};

// PLAY_NEW 2 plays b and c, the second PLAY_NEW finds only d, and the third finds nothing, because
// each played message has lost its mark on the disk. The fax is passed over without being changed,
// so it remains new for the verbs that deal with faxes.
TEST_F(MessageTest, NewMessagesPlayOldestFirstUpToTheLimitAndLoseTheirMark) {
    LogBook({{"a.wav", false}, {"b.wav", true}, {"c.wav", true}, {"fax.tif", true}, {"d.wav", true}});
    EXPECT_EQ(Run("PLAY_NEW 2\nPLAY_NEW\nPLAY_NEW\n"),
              (std::vector<std::string>{"play b.wav", "play c.wav", "play d.wav"}));
    EXPECT_EQ(NewMarks(), (std::vector<bool>{false, false, false, true, false}));  // the fax keeps its mark
}

// NextSlot 3 makes the order of age slots 3, 4, 1, 2, which is a, b, c, d. A reader that began at
// slot 1 would play c first. PLAY_BACK goes the other way, from the newest, and takes messages
// whether new or not.
TEST_F(MessageTest, TheRingStartsAtTheHeadersNextSlot) {
    // A full ring whose oldest record is the third.
    LogBook({{"c.wav", true}, {"d.wav", true}, {"a.wav", true}, {"b.wav", true}}, 3);
    EXPECT_EQ(Run("PLAY_NEW\n"), (std::vector<std::string>{"play a.wav", "play b.wav", "play c.wav", "play d.wav"}));
    EXPECT_EQ(Run("PLAY_BACK 2\n"), (std::vector<std::string>{"play d.wav", "play c.wav"}));
}

// The three verbs share one position in the log book. PLAY_PREV goes round from the oldest to the
// newest, PLAY_NEXT stops at the newest, and PLAY_AGN plays the position without moving it, which
// shows here where the verb before it stopped.
TEST_F(MessageTest, PreviousAndNextMoveThroughTheMessages) {
    LogBook({{"a.wav", false}, {"b.wav", false}, {"c.wav", false}});
    EXPECT_EQ(Run("PLAY_NEXT\n"), (std::vector<std::string>{}));  // nothing chosen yet
    // Back from the newest; forward again; older than the oldest is the newest.
    EXPECT_EQ(Run("PLAY_PREV\nPLAY_PREV\nPLAY_PREV\nPLAY_NEXT\nPLAY_PREV\nPLAY_PREV\nPLAY_AGN\n"),
              (std::vector<std::string>{"play c.wav", "play b.wav", "play a.wav", "play b.wav", "play a.wav",
                                        "play c.wav", "play c.wav"}));
    // At the newest message PLAY_NEXT plays nothing and stays there.
    EXPECT_EQ(Run("PLAY_BACK 1\nPLAY_NEXT\nPLAY_AGN\n"), (std::vector<std::string>{"play c.wav", "play c.wav"}));
}

// With mailbox 3 chosen only records with user 3 are found; without one only those with user 0,
// and the choice does not carry over into the next session. The record d is new and has user 0,
// but its flag 0x80 keeps it out.
TEST_F(MessageTest, AMailboxSeesOnlyItsOwnMessages) {
    LogBook({{"a.wav", true, 0}, {"b.wav", true, 3}, {"c.wav", true, 3}, {"d.wav", true, 0, 0x80}});
    EXPECT_EQ(Run("SET_PROTECTED 3\nPLAY_NEW\n"), (std::vector<std::string>{"play b.wav", "play c.wav"}));
    EXPECT_EQ(Run("PLAY_NEW\n"), (std::vector<std::string>{"play a.wav"}));  // d: a named recording
}

TEST_F(MessageTest, AMessageInterruptedByAKeyIsResumedHalfASecondEarlier) {
    LogBook({{"a.wav", false}, {"b.wav", false}});
    Script("[Start]\n=MODE 1\n=BEGIN\nPLAY_BACK 1\n=5\nPLAY_AGNPOS\n");
    // Key 5 stops the message at 3200 ms, and PLAY_AGNPOS begins at 3200 - 500 = 2700 ms, so the
    // caller hears the last words again.
    line_.playedMs = 3200;
    line_.steps = {{0, "5"}};
    ASSERT_EQ(StartScriptSession(ctx_), 0);
    RunScriptProgram(ctx_);
    EXPECT_EQ(line_.calls, (std::vector<std::string>{"play b.wav", "play b.wav @2700"}));
}

TEST_F(MessageTest, TheLogBookLockIsFreeWhileAMessagePlays) {
    LogBook({{"a.wav", true}});
    bool lockFree = false;
    // The check runs inside the play call, the only moment that matters here. The waiting time is
    // 0, so a lock held by the engine shows at once as a failure to acquire. The lock is given
    // back before the play returns, so the test does not keep it from the engine.
    line_.onPlay = [&] {
        platform::NamedMutex other;
        lockFree = other.Acquire("KXLockLogMutex", 0) == platform::LockResult::kAcquired;
        other.Release();
    };
    EXPECT_EQ(Run("PLAY_NEW\n"), (std::vector<std::string>{"play a.wav"}));
    EXPECT_TRUE(lockFree);
}

TEST_F(MessageTest, CountsAreSaidInTheirOrder) {
    LogBook({{"a.wav", true}, {"b.wav", false}, {"f1.tif", true}, {"f2.tif", false}, {"f3.tif", false},
             {"gone.wav", true}});
    // The record of gone.wav stays in the log book while its file is missing.
    std::filesystem::remove(dir_.path().string() + "/In/gone.wav");
    // The argument 5 asks for two counts, and each is played through a list file of the same name.
    // The list and description read below are therefore those of the second count: of the three
    // faxes only f1 is new, which gives the word file for one.
    EXPECT_EQ(Run("PLAY_REP_INFO 5\n"), (std::vector<std::string>{"play $$info01.mix", "play $$info01.mix"}));
    EXPECT_EQ(ctx_->session.description, "Number of new faxes received 1");
    std::ifstream list(dir_.path().string() + "/Temp/$$info01.mix");
    std::string text((std::istreambuf_iterator<char>(list)), {});
    EXPECT_EQ(text, dir_.path().string() + "/Service/newfaxin.wav\r\n" + dir_.path().string() + "/Service/один.wav\r\n");
}

// No log book is written here, unlike in the other message tests. PLAY_NEW then ends the whole
// program with the session's code rather than acting as if there were no new messages.
TEST_F(MessageTest, AMissingLogBookEndsTheScriptWithCode55) {
    Script("[Start]\n=MODE 1\n=BEGIN\nPLAY_NEW\nINFO after\n");
    ASSERT_EQ(StartScriptSession(ctx_), 0);
    EXPECT_EQ(RunScriptProgram(ctx_), kRunSessionCode);
    EXPECT_EQ(ctx_->session.resultCode, kScriptResultLogBook);
}

TEST_F(ScriptTest, UnknownKeysBeyondTheLimitEndTheRunWithCode84) {
    Script("[Start]\n=MODE 1\n=BEGIN\nWAIT_CMD 5 0\n=DEFAULT 1\nWAIT_CMD 5 0\n");
    // The first 7 uses up the limit of 1 and runs DEFAULT, whose wait takes the second 7; that one
    // is over the limit. Each wait of 5 reaches the line as 5 x 18 = 90.
    line_.steps = {{kCompileSessionEnds, "7"}, {kCompileSessionEnds, "7"}};
    ASSERT_EQ(StartScriptSession(ctx_), 0);
    EXPECT_EQ(RunScriptProgram(ctx_), kRunSessionCode);
    EXPECT_EQ(ctx_->session.resultCode, kScriptResultTooManyTries);
    EXPECT_EQ(line_.calls, (std::vector<std::string>{"listen 90", "listen 90"}));
}

// The command contains SET_PROTECTED, so its code counts as a mailbox code and is replaced by
// stars in the comment, the log and the status record. INFO %DTMF would bring it back through the
// variable, so in such a command the name is left unreplaced.
TEST_F(ScriptTest, AMailboxCodeNeverReachesTheLogTheLineRecordOrTheComment) {
    Script("[Start]\n=MODE #\n=BEGIN\nWAIT_CMD 5 0\n=4711\nSET_PROTECTED 3\nINFO %DTMF\n");
    line_.steps = {{0, "4711#"}};
    ASSERT_EQ(StartScriptSession(ctx_), 0);
    EXPECT_EQ(RunScriptProgram(ctx_), kRunEnded);
    EXPECT_EQ(S().mailbox, 3);
    EXPECT_EQ(ctx_->sessionLog.comment, "=****/%DTMF");
    EXPECT_TRUE(Logged("ToneCmd=****"));
    // The whole ring is searched, since the typed keys could also appear in a line other than the
    // ToneCmd one.
    for (const std::string& l : LogRingLines(ctx_)) EXPECT_EQ(l.find("4711"), std::string::npos) << l;
    EXPECT_STREQ(ctx_->statusRecord->dtmfReceived, "****");
}

// A key during the greeting does more than cut it short: its command becomes the first program and
// BEGIN is not run, so menu.wav is not among the calls.
TEST_F(ScriptTest, ACommandTypedDuringTheGreetingIsTheFirstProgram) {
    Script("[Start]\n=MODE 1 hello.wav\n=BEGIN\nPLAY menu.wav 0\n=4\nINFO four\n");
    line_.steps = {{0, "4"}};
    ASSERT_EQ(StartScriptSession(ctx_), 0);
    EXPECT_EQ(RunScriptProgram(ctx_), kRunEnded);
    EXPECT_EQ(line_.calls, (std::vector<std::string>{"play hello.wav"}));
    EXPECT_EQ(ctx_->sessionLog.comment, "=4/four");
}

TEST_F(ScriptTest, SetGreetingTakesOnlyAVoiceFileOfTheSuite) {
    std::ofstream(dir_.path().string() + "/Service/new.wav") << "RIFF";
    // The text file really exists in the Service folder, so it is refused for its type and not
    // because it is missing.
    std::ofstream(dir_.path().string() + "/Service/new.txt") << "text";
    Script("[Start]\n=MODE 1\n=BEGIN\nSET_GREETING new.txt\nSET_GREETING ..\\x.wav\n");
    ASSERT_EQ(StartScriptSession(ctx_), 0);
    RunScriptProgram(ctx_);
    // A refused greeting leaves the setting as it was, and the program goes on to its next
    // operation. An accepted one is stored as a full path, as the last check shows.
    EXPECT_EQ(ctx_->settings.answRepl[0], "");
    Script("[Start]\n=MODE 1\n=BEGIN\nSET_GREETING new.wav\n");
    ASSERT_EQ(StartScriptSession(ctx_), 0);
    RunScriptProgram(ctx_);
    EXPECT_EQ(ctx_->settings.answRepl[0], dir_.path().string() + "/Service/new.wav");
}

TEST_F(ScriptTest, AFaxInsideTheCallGoesOnAfterALineFailureUnlessTheScriptBreaksOnIt) {
    struct Case {
        const char* options;
        int32_t faxCode;
        int result;
        const char* comment;
    };
    // Code 29 alone is forgiven, and only while BreakIfFaxError is off; 41 ends the program with
    // or without it. When the program ends this way, its result is the 1 that the fax reception
    // returned, and INFO after leaves no comment.
    const Case cases[] = {
        {"", 29, kRunEnded, "/after"},                            // no answer from the fax: logged, goes on
        {"SET_OPTION BreakIfFaxError_On\n", 29, 1, ""},           // ends with the fax's result
        {"", 0, kRunEnded, "/after"},                             // success
        {"", 41, 1, ""},                                         // any other failure ends it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options + std::to_string(c.faxCode));
        std::string folder;
        line_.receiveFax = [&](const std::string& f) {
            folder = f;
            // The reception reports in two ways at once: the code in the session, which decides
            // whether the script may go on, and a return value that is 0 only for success.
            ctx_->session.resultCode = c.faxCode;
            return c.faxCode ? 1 : 0;
        };
        Script(std::string("[Start]\n=MODE 1\n=BEGIN\n") + c.options + "RECEIVE *\nINFO after\n");
        // INFO texts are added to the comment, so the text of the case before would otherwise
        // remain in front.
        ctx_->sessionLog.comment.clear();
        ASSERT_EQ(StartScriptSession(ctx_), 0);
        EXPECT_EQ(RunScriptProgram(ctx_), c.result);
        EXPECT_EQ(folder, dir_.path().string() + "/In/");
        EXPECT_EQ(ctx_->sessionLog.comment, c.comment);
    }
    // The function holds references to variables of the loop body, which no longer exist here, so
    // it must not stay with the line.
    line_.receiveFax = nullptr;
}

TEST_F(ScriptTest, PlayWithADigitPatternSpeaksTheNumberFromWordFiles) {
    // The third word of PLAY turns the operand from a file name into digits to be spoken. With 322
    // the number 1234507 falls into 123, 45 and 07, and a group that begins with 0 has the zero
    // spoken as a word of its own.
    Script("[Start]\n=MODE 1\n=BEGIN\nSET_VAR %2 1234507\nPLAY %2 0 322\n");
    ASSERT_EQ(StartScriptSession(ctx_), 0);
    EXPECT_EQ(RunScriptProgram(ctx_), kRunEnded);
    EXPECT_EQ(line_.calls, (std::vector<std::string>{"play $$info01.mix"}));
    EXPECT_EQ(ctx_->session.description, "Digits 1234507");
    std::ifstream list(dir_.path().string() + "/Temp/$$info01.mix");
    std::string text((std::istreambuf_iterator<char>(list)), {});
    EXPECT_NE(text.find("/ноль.wav\r\n"), std::string::npos);  // the 0 of "07"
    EXPECT_NE(text.find("/сорок.wav\r\n"), std::string::npos);
}

// --- Files and programs ---

TEST_F(ScriptTest, FileVerbsStayInsideTheSuitesFolders) {
    std::filesystem::create_directories(dir_ / "Sounds");
    std::ofstream(dir_.path().string() + "/Service/keep.wav") << "data";
    std::ofstream(dir_.path().string() + "/outside.wav") << "data";
    struct Case {
        const char* operand;
        bool allowed;
    };
    // A plain name belongs to the Service folder, and a path may begin with a permitted folder
    // such as Sounds or In, with either kind of slash. Two dots are refused wherever they stand:
    // Service\..\x.wav is turned down although it would end inside the data folder. Absolute names
    // and the Logs folder are refused too.
    const Case cases[] = {{"keep.wav", true},          {"Sounds\\g.wav", true},   {"In\\m.wav", true},
                          {"../outside.wav", false},   {"..\\outside.wav", false}, {"/etc/passwd", false},
                          {"Service\\..\\x.wav", false}, {"C:\\x.wav", false},     {"Logs\\x.txt", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operand);
        // A refused name comes back as an empty path, so callers have to test for that before they
        // use it.
        EXPECT_EQ(!ResolveScriptFilePath(ctx_, c.operand, ScriptPathUse::kWrite).empty(), c.allowed);
    }
    // The refused DELETE does not end the program; the second one still removes keep.wav. The file
    // outside exists, so finding it afterwards proves that the refusal held.
    Script("[Start]\n=MODE 1\n=BEGIN\nDELETE ..\\outside.wav\nDELETE keep.wav\n");
    ASSERT_EQ(StartScriptSession(ctx_), 0);
    RunScriptProgram(ctx_);
    EXPECT_TRUE(std::filesystem::exists(dir_.path().string() + "/outside.wav"));
    EXPECT_FALSE(std::filesystem::exists(dir_.path().string() + "/Service/keep.wav"));
    EXPECT_TRUE(Logged("Script file refused ('..' in the name): ..\\outside.wav"));
}

TEST_F(ScriptTest, ProgramsGetTheCallersTextAsOneArgumentNeverAsACommand) {
    const std::string out = dir_.path().string() + "/args.txt";
    const std::string tool = dir_.path().string() + "/tool.sh";
    // The program writes each argument in brackets on a line of its own, which shows exactly where
    // one ends and the next begins. Its exit code 3 is there to be found again in the script's
    // result variable.
    std::ofstream(tool) << "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > " << out << "\nexit 3\n";
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    const std::string text = "[Start]\n=MODE 1\n=BEGIN\nSET_VAR %1 x; touch " + dir_.path().string() + "/pwned\nEXEC_AND_WAIT 20 " + tool +
         " %1 two\nEXEC " + dir_.path().string() + "/missing-program\n";
    Script(text);
    ASSERT_EQ(StartScriptSession(ctx_), 0);
    RunScriptProgram(ctx_);
    std::ifstream in(out);
    std::string got((std::istreambuf_iterator<char>(in)), {});
    // The value of %1 contains spaces and a semicolon and still arrives as one argument. The word
    // two, written in the script itself, is the second.
    EXPECT_EQ(got, "[x; touch " + dir_.path().string() + "/pwned]\n[two]\n");
    EXPECT_FALSE(std::filesystem::exists(dir_.path().string() + "/pwned"));
    // The two verbs keep separate results: EXEC_AND_WAIT the program's exit code, EXEC the error
    // of a program that could not be started. The later failure does not overwrite the 3.
    EXPECT_EQ(S().execAndWaitResult, "3");
    EXPECT_EQ(S().execResult, "2");  // the missing program
}

TEST_F(ScriptTest, AScriptAnotherUserCouldHaveWrittenNeverRuns) {
    const std::string out = dir_.path().string() + "/ran.txt";
    const std::string tool = dir_.path().string() + "/tool.sh";
    std::ofstream(tool) << "#!/bin/sh\necho ran > " << out << "\n";
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    const struct {
        const char* name;
        // 0664 lets the group write the file, while 0644 leaves writing to the owner. The second
        // case is therefore refused for its owner alone.
        mode_t mode;
        uid_t owner;  // 0: the test's own user
    } cases[] = {{"others may write it", 0664, 0}, {"another user's", 0644, 4242}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.owner != 0 && geteuid() != 0) continue;  // only root can give a file to another user
        Script("[Start]\n=MODE 1\n=BEGIN\nEXEC_AND_WAIT 20 " + tool + "\n");
        chmod(path_.c_str(), c.mode);
        if (c.owner != 0) {
            ASSERT_EQ(chown(path_.c_str(), c.owner, c.owner), 0);
        }
        ctx_->session.resultCode = 0;
        EXPECT_EQ(StartScriptSession(ctx_), kCompileSessionEnds);
        // The tool would have created this file, so its absence shows that no operation of the
        // script was run before the refusal.
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_EQ(ctx_->session.resultCode, kScriptResultCannotOpen);
        EXPECT_NE(LogDump().find("!! Script refused, " + path_ + " may not be run: "), std::string::npos) << LogDump();
    }
    // The same script of the engine's own user, closed to others, runs.
    std::filesystem::remove(path_);
    Script("[Start]\n=MODE 1\n=BEGIN\nEXEC_AND_WAIT 20 " + tool + "\n");
    chmod(path_.c_str(), 0644);
    ASSERT_EQ(StartScriptSession(ctx_), 0);
    RunScriptProgram(ctx_);
    EXPECT_TRUE(std::filesystem::exists(out));
}

// --- Spoken numbers ---

TEST(SpokenNumbers, NumbersBecomeRussianWords) {
    // The Russian word for thousand is feminine, hence the forms for one and two in 1002 and 2345,
    // while the 2 at the end of 1002 is masculine. The noun also changes with its number: 11000
    // takes the form used after five, although the number ends in 1.
    struct Case {
        int64_t n;
        const char* words;
    };
    const Case cases[] = {{0, "ноль"},
                          {7, "семь"},
                          {12, "двенадцать"},
                          {21, "двадцать один"},
                          {105, "сто пять"},
                          {1002, "одна тысяча два"},
                          {2345, "две тысячи триста сорок пять"},
                          {11000, "одиннадцать тысяч"},
                          {5000000, "пять миллионов"}};
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& w : NumberWords(c.n)) joined += (joined.empty() ? "" : " ") + w;
        EXPECT_EQ(joined, c.words) << c.n;
    }
    std::string joined;
    for (const std::string& w : DigitStringWords("1234507", "322")) joined += (joined.empty() ? "" : " ") + w;
    EXPECT_EQ(joined, "сто двадцать три сорок пять ноль семь");
}

// The pattern is laid on from the right, and what is left over goes in front as one group:
// 84951234567 gives 67, 45, 123 and then 8495, while 12345 runs out inside the third group and
// gives 1 23 45. Brackets are dropped. A character that is no digit, or a single digit, gives an
// empty string, which callers can take as not a number.
TEST(SpokenNumbers, DigitGroupsFollowThePattern) {
    EXPECT_EQ(FormatDigitGroups("[1234567]", "322"), "123 45 67");
    EXPECT_EQ(FormatDigitGroups("84951234567", "322"), "8495 123 45 67");
    EXPECT_EQ(FormatDigitGroups("12345", "322"), "1 23 45");
    EXPECT_EQ(FormatDigitGroups("12x4567", "322"), "");
    EXPECT_EQ(FormatDigitGroups("1", "322"), "");
}

TEST_F(ScriptTest, SpeechTemplatesSayTheDayTimeAndNumber) {
    SpeechFields f;
    f.number = "[1234567]";
    // The third field is the day of the week counted from Sunday as 0, so 4 is Thursday; it stands
    // before the day of the month, 17.
    f.time = platform::LocalTime{2026, 12, 4, 17, 9, 5, 0, 0};
    ctx_->settings.ttsNumber = "номер";
    ctx_->settings.ttsNoNumber = "не определён";
    EXPECT_EQ(ExpandSpeechTemplate(ctx_, "%DWeek, %Time, %NP", 512, f), "четверг, 9:05, номер 123 45 67");
    EXPECT_EQ(ExpandSpeechTemplate(ctx_, "%date %date(dd.MM.yyyy) %etime %edweek", 512, f),
              "17 декабря 17.12.2026 9:05 AM Thursday");
    f.number = "[12x4567]";
    // The x makes the number unusable, and the configured text for an unknown number takes its
    // place.
    EXPECT_EQ(ExpandSpeechTemplate(ctx_, "%phone", 512, f), "не определён");
    f.company = "Acme";
    // The number is still unusable here, so %np gives the company name. Names that are not known
    // stay in the text, as in scripts.
    EXPECT_EQ(ExpandSpeechTemplate(ctx_, "%np %Z", 512, f), "Acme %Z");
}

TEST_F(ScriptTest, SpeakNumberPlaysAListOfWordFiles) {
    Script("[Start]\n");
    // The mark before the digits is not spoken, and 123 with the pattern 3 is one group, so it is
    // read as a hundred and twenty-three. In the second call the first argument is a sound file
    // and the 2 is the number spoken after it.
    EXPECT_EQ(SpeakNumber(ctx_, line_, "&123", 0, "3"), 0);
    EXPECT_EQ(ctx_->session.description, "Digits 123");
    ASSERT_EQ(line_.calls, (std::vector<std::string>{"play $$info01.mix"}));
    std::ifstream list(dir_.path().string() + "/Temp/$$info01.mix");
    std::string text((std::istreambuf_iterator<char>(list)), {});
    const std::string service = dir_.path().string() + "/Service/";
    EXPECT_EQ(text, service + "сто.wav\r\n" + service + "двадцать.wav\r\n" + service + "три.wav\r\n");
    line_.calls.clear();
    EXPECT_EQ(SpeakNumber(ctx_, line_, "newwavin.wav", 2, "3"), 0);
    std::ifstream list2(dir_.path().string() + "/Temp/$$info01.mix");
    std::string text2((std::istreambuf_iterator<char>(list2)), {});
    EXPECT_EQ(text2, service + "newwavin.wav\r\n" + service + "два.wav\r\n");
}

// --- Speech ---

class SpeechTest : public ScriptTest {
protected:
    // A speaker program of the test: keeps its arguments one a line, then runs `body`.
    void Speaker(const std::string& body) {
        // The shell script takes the place of the speaker program and is found through
        // gEngine.programFolder. It finds the output path in the argument that begins with /f: and
        // leaves it in out, where the body can use it. The arguments are saved first, so they can
        // be read even when the body fails or hangs.
        const std::string bin = dir_.path().string() + "/bin/";
        std::filesystem::create_directories(bin);
        gEngine.programFolder = bin;
        std::ofstream(bin + "kxsapi") << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > " << Args()
                                      << "\nfor a in \"$@\"; do case \"$a\" in /f:*) out=\"${a#/f:}\";; esac; done\n"
                                      << body << "\n";
        std::filesystem::permissions(bin + "kxsapi", std::filesystem::perms::owner_all);
    }
    // A script that says a text file of several chunks, with speech on.
    void SayLongTextFile() {
        ctx_->settings.ttsOptions = 0x2;
        std::string text;
        // 700 characters are more than the first two chunks together (about 80 and 168), so at
        // least three chunks are needed.
        for (int i = 0; text.size() < 700; ++i) text += "Sentence " + std::to_string(i) + " is here. ";
        std::ofstream(dir_.path().string() + "/Service/news.txt") << text;
        Script("[Start]\n=MODE 1\n=BEGIN\nSAY_FILE news.txt 0\n");
    }
    std::string Args() const { return dir_.path().string() + "/args.txt"; }
    std::vector<std::string> ArgLines() {
        std::ifstream in(Args());
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
};

// Writes a fifth of a second of sound to the path from the /f: argument; the closing exit 0
// reports success to the engine whatever sox returned.
constexpr const char* kWritesWave = "sox -n -r 8000 -b 16 -c 1 \"$out\" synth 0.2 sine 440 2>/dev/null; exit 0";

TEST_F(SpeechTest, SayHandsTheTextToTheSpeakerAsOneArgumentAndPlaysWhatItWrote) {
    Speaker(kWritesWave);
    {
        std::lock_guard lock(ctx_->textsLock);
        ctx_->callerId.number = "[1234567]";
    }
    Script("[Start]\n=MODE 1\n=BEGIN\nSAY \"Звонил /o:50 %phone\" 0\n");
    ASSERT_EQ(StartScriptSession(ctx_), 0);
    EXPECT_EQ(RunScriptProgram(ctx_), kRunEnded);
    EXPECT_EQ(line_.calls, (std::vector<std::string>{"play TtsTMP01A.wav"}));
    const std::string wave = dir_.path().string() + "/Temp/TtsTMP01A.wav";
    // The text is the last argument and stays whole, although /o:50 inside it looks like one of
    // the speaker's options. The number is spoken in groups, 123 45 67, so that it is not read as
    // one large figure.
    EXPECT_EQ(ArgLines(), (std::vector<std::string>{"/#:1", "/f:" + wave, "Звонил /o:50 123 45 67"}));
    EXPECT_FALSE(std::filesystem::exists(wave));  // deleted after playing
}

TEST_F(SpeechTest, ASpeakerThatFailsOrHangsGivesCode180) {
    Speaker("exit 1");
    EXPECT_EQ(RunSpeechProgram(ctx_, "text \"quoted\"", dir_.path().string() + "/o.wav", kSpeechToFile), 1);
    EXPECT_EQ(ctx_->session.resultCode, kResultSpeechFailed);
    // Quotation marks inside the text are removed before it is handed over.
    EXPECT_EQ(ArgLines().back(), "text quoted");
    Speaker("sleep 30");
    ctx_->session.resultCode = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RunSpeechProgram(ctx_, "hi", dir_.path().string() + "/o.wav", kSpeechToFile), 1);  // (2 + 20) x 200 ms
    EXPECT_EQ(ctx_->session.resultCode, kResultSpeechFailed);
    // The speaker would sleep for 30 seconds, while the engine gives up after 22 x 200 ms = 4.4 s.
    // A bound of 20 s leaves room for a slow machine and still fails if the engine waited for the
    // program to end.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    ctx_->session.resultCode = 0;
    EXPECT_EQ(RunSpeechProgram(ctx_, dir_.path().string() + "/none.txt", "", kSpeechTextFile), 1);
    // A text file that does not exist has a code of its own, different from that of a speaker that
    // failed.
    EXPECT_EQ(ctx_->session.resultCode, kResultSpeechFile);
}

TEST_F(SpeechTest, TheSuitesSpeakerWritesTheSpeechThatIsPlayed) {
    // kxsapi itself, on espeak-ng, with a data folder of its own named by the test's registry.
    const std::string registry = dir_.path().string() + "/registry.ini";
    std::ofstream(registry) << "[SOFTWARE\\Movra\\MovraFax]\nPath=" KX_PROGRAM_DIR "/\nDataPath=" << dir_.path().string()
                            << "/\n";
    std::ofstream(dir_.path().string() + "/movrafax.ini") << "";
    // The speaker is a separate process and inherits the environment, so this variable leads it to
    // the test's own registry file and data folder. It is removed again right after the speech, so
    // later tests do not see it.
    setenv("KX_REGISTRY_FILE", registry.c_str(), 1);
    gEngine.programFolder = KX_PROGRAM_DIR "/";
    double seconds = 0;
    // The length is measured while the file is being played, since it is deleted afterwards. If
    // sox cannot read it, seconds stays 0 and the lower bound below fails.
    line_.onPlay = [&] {
        const std::string wave = dir_.path().string() + "/Temp/TtsTMP01A.wav";
        const std::string info = dir_.path().string() + "/length.txt";
        if (std::system(("sox --i -D " + wave + " > " + info).c_str()) == 0) std::ifstream(info) >> seconds;
    };
    EXPECT_EQ(SpeakTextOnLine(ctx_, line_, 113, "Вам звонили с номера 123 45 67", 0), 0);
    unsetenv("KX_REGISTRY_FILE");
    EXPECT_EQ(line_.calls, (std::vector<std::string>{"play TtsTMP01A.wav"}));
    EXPECT_GT(seconds, 1.0);
    EXPECT_LT(seconds, 10.0);
}

TEST(SpeechChunks, ALongTextIsCutIntoGrowingChunksAtSentenceEnds) {
    platform::testing::TempFolder folder;
    std::string text;
    for (int i = 0; text.size() < 2000; ++i)
        text += "This is sentence number " + std::to_string(i) + " of the text. " + (i % 3 == 2 ? "\n" : "");
    const std::string path = folder.path() + "/long.txt";
    std::ofstream(path) << text;
    SpeechTextReader reader;
    ASSERT_TRUE(reader.Open(path));
    std::u16string carry;
    std::vector<size_t> sizes;
    std::u16string all;
    const size_t targets[] = {80, 168};
    for (size_t i = 0;; ++i) {
        // The text read past the cut stays in carry and begins the next chunk, so the same carry
        // and reader must be passed on each call. The small first targets let speech begin soon;
        // from the third chunk on the target is 384. An empty chunk means the end of the text.
        std::u16string chunk = ReadSpeechChunk(reader, carry, i < 2 ? targets[i] : 384);
        if (chunk.empty()) break;
        sizes.push_back(chunk.size());
        EXPECT_EQ(chunk.back(), u'.') << i;  // cut at a sentence end
        all += chunk + u' ';
    }
    ASSERT_GE(sizes.size(), 5u);
    // A cut at a sentence end cannot hit the target exactly, so half of it is allowed on either
    // side: 40 to 120 characters for the first chunk.
    EXPECT_NEAR(static_cast<double>(sizes[0]), 80, 40);
    EXPECT_NEAR(static_cast<double>(sizes[1]), 168, 84);
    EXPECT_NEAR(static_cast<double>(sizes[2]), 384, 192);
    // Nothing lost, nothing doubled.
    std::string words = platform::Utf16ToUtf8(all), source = text;
    // Spaces are left out on both sides because chunks are joined here with a space of their own.
    // Newlines are taken only from the source, so one left inside a chunk would make the
    // comparison fail.
    std::erase(words, ' ');
    std::erase(source, ' ');
    std::erase(source, '\n');
    EXPECT_EQ(words, source);
}

TEST_F(SpeechTest, ATextFileIsSpokenChunkByChunk) {
    Speaker(kWritesWave);
    SayLongTextFile();
    ASSERT_EQ(StartScriptSession(ctx_), 0);
    EXPECT_EQ(RunScriptProgram(ctx_), kRunEnded);
    ASSERT_GE(line_.calls.size(), 3u);
    // Two file names take turns, A, B, A: while one is played the next chunk is written to the
    // other, and a name is used again only after its chunk has been played.
    EXPECT_EQ(line_.calls[0], "play TtsTMP01A.wav");
    EXPECT_EQ(line_.calls[1], "play TtsTMP01B.wav");
    EXPECT_EQ(line_.calls[2], "play TtsTMP01A.wav");
}

// The next chunk is spoken beside the playing one: its speaker's failure becomes the session's
// once the line thread has joined it, and the rest of the file is not played.
TEST_F(SpeechTest, ASpeakerFailingOnALaterChunkEndsTheFileWithCode180) {
    // Each chunk starts the speaker as a new process, so the number of runs is kept in a file. The
    // first run finds 0 and writes its wave; the second finds 1 and exits with an error, so only
    // file A is played.
    const std::string count = dir_.path().string() + "/count";
    Speaker("n=$(cat " + count + " 2>/dev/null || echo 0); echo $((n + 1)) > " + count +
            "\n[ \"$n\" -ge 1 ] && exit 1\n" + kWritesWave);
    SayLongTextFile();
    ASSERT_EQ(StartScriptSession(ctx_), 0);
    ctx_->session.resultCode = 0;
    RunScriptProgram(ctx_);
    EXPECT_EQ(line_.calls, (std::vector<std::string>{"play TtsTMP01A.wav"}));
    EXPECT_EQ(ctx_->session.resultCode, kResultSpeechFailed);
}

// --- E-mail ---

TEST_F(ScriptTest, AnEmailAttachesOnlyTheSuitesMessagesWithinTheLimit) {
    // The letter travels with the session's record that SEND_EMAIL queues.
    auto Letter = [this]() -> EmailTaskRecord* {
        // The letter belongs to the newest record in the queue and is looked up again on each
        // call, because the second script queues a record of its own and the check must then see
        // that one.
        return ctx_->sessionLog.pending.empty() ? nullptr : ctx_->sessionLog.pending.back().email.get();
    };
    std::ofstream(dir_.path().string() + "/In/msg.wav") << std::string(1000, 'x');
    std::ofstream(dir_.path().string() + "/Service/secret.wav") << "x";
    Script("[Start]\n=MODE 1\n=BEGIN\nSET_VAR %EmailAddress boss@example.org\nSET_VAR %EmailSubj Call from %phone\n"
           "SEND_EMAIL \"msg.wav;..\\Service\\secret.wav;/etc/passwd;missing.wav\"\n");
    {
        std::lock_guard lock(ctx_->textsLock);
        ctx_->callerId.number = "[555]";
    }
    ASSERT_EQ(StartScriptSession(ctx_), 0);
    EXPECT_EQ(RunScriptProgram(ctx_), kRunEnded);
    ASSERT_TRUE(Letter());
    // Of the four names only msg.wav is attached: two point outside the In folder and one does not
    // exist. The bad names are left out one by one, and the letter is still queued with the rest.
    EXPECT_STREQ(Letter()->attachments, (dir_.path().string() + "/In/msg.wav").c_str());
    EXPECT_STREQ(Letter()->toAddress, "boss@example.org");
    EXPECT_STREQ(Letter()->subject, "Call from 555");
    EXPECT_TRUE(Logged("Subject: Call from 555"));
    EXPECT_EQ(ctx_->sessionLog.pending.size(), 1u);
    // Over the limit: no attachment at all.
    Script("[Start]\n=MODE 1\n=BEGIN\nSEND_EMAIL msg.wav 999\n");
    ASSERT_EQ(StartScriptSession(ctx_), 0);
    RunScriptProgram(ctx_);
    ASSERT_TRUE(Letter());
    EXPECT_STREQ(Letter()->attachments, "");
    EXPECT_TRUE(Logged("@ Files too long - is not sent: "));
}

}  // namespace
}  // namespace voice
