// The message rules at a session's end and the e-mail delivery, against a real SMTP exchange
// with a small server of the test's own on the loopback address.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

#include "client/kxcommon/print_handoff.h"
#include "shared_records/mail_spool.h"
#include "companions/mailspool/mail_spool_run.h"
#include "kxdrv32/core/rules/email_tasks.h"
#include "kxdrv32/core/rules/rule_run.h"
#include "kxdrv32/core/rules/tests/smtp_test_server.h"
#include "kxdrv32/core/schedule/tests/schedule_test_support.h"
#include "kxdrv32/core/session/session_end.h"
#include "kxdrv32/core/session/tests/session_test_support.h"
#include "kxcore32/kxcore32.h"
#include "kxcore32/system/ras_entry.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "platform/process/run_command.h"
#include "platform/testing/test_env.h"

namespace kxtest {
namespace {

namespace fs = std::filesystem;

// The extension includes the dot. A missing Spool folder gives an empty list, and the order of the
// files is not defined, so taking the first one makes sense only where a single file is expected.
std::vector<fs::path> SpoolFiles(const std::string& extension) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(gEngine.dataFolder + "Spool", ec))
    if (e.path().extension() == extension) out.push_back(e.path());
  return out;
}

// A task file is a plain row of fixed-size records. The division drops an incomplete record at the
// end.
std::vector<EmailTaskRecord> Tasks(const fs::path& file) {
  std::string bytes = FileBytes(file);
  std::vector<EmailTaskRecord> tasks(bytes.size() / sizeof(EmailTaskRecord));
  std::memcpy(tasks.data(), bytes.data(), tasks.size() * sizeof(EmailTaskRecord));
  return tasks;
}

// Fixture that ends an incoming session on one line and lets the tests look at what is left
// behind: spool files, log book records, schedule jobs and log lines. Most tests write a rule file
// and call ReceiveFax; those about mail then send the waiting tasks. The engine settings are
// global, so SetUp sets the basic mail settings anew for each test.
class AfterReceptionTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    ctx = OneLine();
    ASSERT_EQ(AllocLogRing(ctx), 0);
    ctx->statusRecord = record.get();
    // The fourth number is the day of the month: the mail test expects 06/03/2026 09:05 from this
    // value.
    ctx->sessionLog.startTime = platform::LocalTime{2026, 3, 7, 6, 9, 5, 0, 0};
    ctx->sessionLog.startTickMs = EngineTickMs();
    std::error_code ec;
    fs::remove_all(gEngine.dataFolder + "Spool", ec);
    fs::create_directories(gEngine.dataFolder + "Spool");
    fs::create_directories(gEngine.dataFolder + "In");
    // With option 2 StartEmailDelivery declines with 4, so a task stays in the spool until a test
    // sends it.
    gEngine.settings.eMailOption = 2;
    // After two counted attempts the next failure is final, which the retry test relies on.
    gEngine.settings.eMailMaxAtt = 2;
    gEngine.settings.smtpHostName = "127.0.0.1";
    gEngine.settings.smtpLogin.clear();
    gEngine.settings.smtpPassword.clear();
    gEngine.settings.smtpSsl = 0;
  }
  void TearDown() override {
    std::error_code ec;
    // A rule file left behind would act on the next test's reception.
    fs::remove(RulesPath(), ec);
    SessionTest::TearDown();
  }
  // The lines the line has logged since its log was last written, long ones whole.
  std::string LogLines() const {
    std::string text;
    for (const std::string& line : LogRingLines(ctx)) text += line + "\n";
    // A long log entry is split into pieces, each continued on a line that begins with a time and
    // a plus sign. Cutting out that prefix joins them again, so a test can search for text longer
    // than one piece.
    return std::regex_replace(text, std::regex("\n[0-9:.]+ \\+ "), "");
  }
  // The line's log file, long lines whole.
  std::string LogFileText() const {
    // The file ends its lines with CR LF, where LogLines joins them with a bare LF, hence the
    // different pattern.
    return std::regex_replace(EngineLogText(ctx), std::regex("\r\n[0-9:.]+ \\+ "), "");
  }
  static std::string RulesPath() { return gEngine.dataFolder + "Service/incalls.kxt"; }
  // Binary mode keeps the CR LF pairs as written. The temporary stream is closed at the end of the
  // statement, so the file is complete before a session ends and reads it.
  void WriteRules(const std::string& text) { std::ofstream(RulesPath(), std::ios::binary) << text; }

  // A fax received automatically from a hostile caller.
  std::string ReceiveFax() {
    // The name is fixed, so a further call in the same test overwrites the file and returns the
    // same path.
    const std::string file = gEngine.dataFolder + "In/in0001.tif";
    std::string bytes;
    // Steps of 7 reach all 256 byte values, since 7 and 256 share no factor: 0, 7, up to 252, then
    // 3. The attachment checks thus cover zero bytes and line ends.
    for (int i = 0; i < 3000; ++i) bytes += static_cast<char>(i * 7);
    std::ofstream(file, std::ios::binary) << bytes;
    {
      std::lock_guard lock(ctx->textsLock);
      ctx->callerId.number = "4951112233";
      // The quote, semicolon, backticks and dollar sign would each mean something to a shell; the
      // tests expect them to arrive as plain text.
      ctx->callerId.name = "Bob\"; touch /tmp/kx-pwned; `id` $(id)";
    }
    std::strcpy(ctx->faxSession.RemoteId, "a b\";rm -rf ~ |x");
    ctx->session.receivedFile = file;
    ctx->session.pagesReceived = 2;
    // The exec, mail and forwarding actions pass over sessions that were not answered
    // automatically.
    ctx->sessionLog.autoAnswered = 1;
    // The last argument is 0 for the real end of the session; the script test passes 1 for an
    // intermediate record.
    EndSession(ctx, 0, kSessionIncoming, 0);
    return file;
  }

  // ctx->statusRecord points at this object without owning it, so it has to live as long as the
  // line is in use.
  std::unique_ptr<LineRecord> record = std::make_unique<LineRecord>();
  LineContext* ctx = nullptr;
};

// Mails a received fax or voice message with its file attached. The station identifier goes into
// both the sender's name and the sender's address, which are expanded in different ways, so the
// tests see both results.
const char* kMailRule =
    "[FILTER1]\r\n"
    "Source=LastSession\r\nMsgType=fax,voice\r\nMsgOption=New\r\nPhone=All\r\nFaxID=All\r\n"
    "UserIdentif=All\r\nTargetFromName=Fax %faxid\r\nTarget=SendMailSource\r\n"
    "TargetText=%NP, %FaxID, %Time, %Len\r\nTargetText=second line\r\n"
    "TargetSubj=%NP, %Time, %Len\r\nTargetToAddress=office@example.org\r\n"
    "TargetFromAddress=%faxid@fax.example.org\r\n";

// The template holds %name and %faxid without quotes, though both expand to text with blanks and
// quotes in it. Splitting comes before expansion, so each must still arrive as one argument.
TEST_F(AfterReceptionTest, ProgramRuleGetsCallerTextsAsSingleArguments) {
  const std::string out = gEngine.dataFolder + "argv.out";
  fs::remove(out);
  WriteRules(std::string("[FILTER1]\r\nSource=LastSession\r\nMsgType=fax\r\nPhone=All\r\nFaxID=All\r\n"
                         "UserIdentif=All\r\nTarget=Exec\r\nTargetPath=\"") +
             KX_BINARY_DIR + "/tests/kxdrv32_argv_recorder\" \"" + out + "\" %name %faxid \"%filename\" %line\r\n");
  const std::string file = ReceiveFax();
  // The program is started detached and nothing reports its end, so its output file is the sign
  // that it has run.
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(out); }, std::chrono::seconds(30)));
  std::vector<std::string> argv;
  std::string bytes = FileBytes(out);
  // The output has a zero byte after each argument, the last one included; the loop relies on that
  // to move on.
  for (size_t from = 0; from < bytes.size();) {
    size_t nul = bytes.find('\0', from);
    argv.push_back(bytes.substr(from, nul - from));
    from = nul + 1;
  }
  EXPECT_EQ(argv, (std::vector<std::string>{"From:  (Bob\"; touch /tmp/kx-pwned; `id` $(id))",
                                            "FaxId: a b\";rm -rf ~ |x", file, "1"}));
  // An exec action alone creates no e-mail task.
  EXPECT_TRUE(SpoolFiles(".kxj").empty());
}

// A rule's forwarding puts a job into the send schedule: the message to the rule's number, with
// its priority, lines and introduction, the engine's retry limits and the record's serial.
TEST_F(AfterReceptionTest, AForwardingRulePutsTheMessageIntoTheSchedule) {
  // Jobs left from an earlier test would spoil the count of one expected below.
  RemoveScheduleFiles();
  // The four settings have different values, so two fields mixed up on the way into the job would
  // show.
  gEngine.settings.repeat = 4;
  gEngine.settings.interval = 90;
  gEngine.settings.nEr15 = 2;
  gEngine.settings.nEr76 = 6;
  WriteRules("[FILTER1]\r\nSource=LastSession\r\nMsgType=fax\r\nPhone=All\r\nFaxID=All\r\nUserIdentif=All\r\n"
             "Target=SendSource,PlayInfo\r\nTargetPhone=5557788\r\nTargetStrategy=0\r\nTargetPriority=19\r\n"
             "TargetLines=2\r\nTargetIntro=\"A fax from %phone\"\r\n");
  const std::string file = ReceiveFax();
  ScheduleFiles files(false);
  ASSERT_TRUE(files.ok());
  ASSERT_EQ(files.Count(), 1) << LogLines();
  ScheduleJob job;
  ScheduleJobDetail detail;
  ASSERT_TRUE(files.Read(0, &job, &detail));
  // The mask leaves the four bits the rule decides: strategy 0 must give the immediate bit and not
  // the timed one.
  EXPECT_EQ(job.flags & (SCHEDULE_FORWARDING | SCHEDULE_IMMEDIATE | SCHEDULE_TIMED | SCHEDULE_INTRODUCTION),
            uint32_t{SCHEDULE_FORWARDING | SCHEDULE_IMMEDIATE | SCHEDULE_INTRODUCTION});
  // The rule asks for 19, of which the job keeps the low four bits: 19 & 15 = 3.
  EXPECT_EQ(job.priority, 3);
  EXPECT_EQ(job.lineMask, 2);
  EXPECT_EQ(std::string(detail.document), file);
  EXPECT_EQ(std::string(detail.dialNumber), "5557788");
  // The spoken introduction is filled in as the voice engine speaks its texts.
  EXPECT_EQ(std::string(detail.addressee), "\"A fax from 495 111 22 33\"");
  EXPECT_EQ(detail.options & 1, 1);
  // PlayInfo in the target list makes this 3; without it the value is 1.
  EXPECT_EQ(detail.sendValue, 3u);
  EXPECT_EQ(detail.mostAttempts, 4);
  EXPECT_EQ(detail.secondsBetweenAttempts, 90);
  // Checking the first and the last counter pins both ends of the order in which the limits are
  // copied.
  EXPECT_EQ(detail.failureLimits[0], 2);
  EXPECT_EQ(detail.failureLimits[6], 6);
  const std::vector<TLogRecord> records = LogBookRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(detail.logSerial, records[0].Serial);
  EXPECT_NE(records[0].Flags2 & (1u << 17), 0u) << "the record is marked as forwarded";
  EXPECT_NE(LogLines().find("@ Add schedule task, for record #"), std::string::npos) << LogLines();
}

// The client library's print hand-off over the test's data folder, with no print program started,
// so the job file stays for the test to read.
int32_t HandPrintJobToSpool(const char* document, int32_t page, const char* printer, int32_t tray) {
  // This function has the signature of gLibraries.printFaxPageEx, so a test can put it there as
  // the engine's print function.
  kx::TPrintPlace place;
  place.dataPath = gEngine.dataFolder;
  return kx::PrintFaxPageExIn(place, document, page, printer, tray);
}

// A rule's printing hands the whole message to the print program as a job for the rule's printer
// and tray, from whichever action set the message meets (a rule without a user line meets none).
TEST_F(AfterReceptionTest, APrintingRuleHandsTheMessageToThePrintProgram) {
  // The three rules share the same head, and the UserIdentif line in `actions` decides whether the
  // conditions are met. Printer and tray belong to the rule and not to an action set, so they hold
  // for F_Target as well.
  struct {
    const char* name;
    const char* actions;
    size_t jobs;
  } cases[] = {{"conditions met", "UserIdentif=All\r\nTarget=Print\r\n", 1},
               {"conditions not met, printed by the other set", "Target=Copy\r\nF_Target=Print\r\n", 1},
               {"conditions not met, nothing to print", "Target=Print\r\n", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const fs::path& job : SpoolFiles(".kxp")) fs::remove(job);
    ClearLogRing(ctx);
    // The engine reaches the print function through this global pointer. It is set to null after
    // the reception, so later receptions do not print through the test's function.
    gLibraries.printFaxPageEx = &HandPrintJobToSpool;
    WriteRules(std::string("[FILTER1]\r\nSource=LastSession\r\nMsgType=fax\r\nPhone=All\r\nFaxID=All\r\n") +
               c.actions + "TargetPrinter=Office 2\r\nTargetPrinterTray=3\r\n");
    const std::string file = ReceiveFax();
    gLibraries.printFaxPageEx = nullptr;
    const std::vector<fs::path> jobs = SpoolFiles(".kxp");
    ASSERT_EQ(jobs.size(), c.jobs) << LogLines();
    // There is nothing more to check here, and jobs[0] would not exist.
    if (c.jobs == 0) continue;
    // The job is four lines: document, page, printer and tray. The rule passes page 0, which
    // stands for the whole message.
    EXPECT_EQ(FileBytes(jobs[0]), file + "\r\n0\r\nOffice 2\r\n3\r\n");
    EXPECT_NE(LogLines().find("@ Printing \"" + file + "\" to \"Office 2\""), std::string::npos) << LogLines();
  }
}

// Each case writes rules that would both mail the fax and start a program, then changes the rule
// file's mode or owner. Neither effect may appear, and the log must name the refused file.
TEST_F(AfterReceptionTest, RulesAnotherUserCouldHaveWrittenAreNeverObeyed) {
  const std::string out = gEngine.dataFolder + "argv.out";
  const struct {
    const char* name;
    mode_t mode;
    uid_t owner;  // 0: the test's own user
  } cases[] = {{"others may write them", 0664, 0}, {"another user's", 0600, 4242}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.owner != 0 && geteuid() != 0) continue;  // only root can give a file to another user
    std::error_code ec;
    fs::remove(out, ec);
    for (const fs::path& file : SpoolFiles(".kxj")) fs::remove(file);
    // Writing over an existing file would keep the mode and owner of the case before, so the file
    // is removed first.
    fs::remove(RulesPath(), ec);
    WriteRules(std::string(kMailRule) + "[FILTER2]\r\nSource=LastSession\r\nMsgType=fax\r\nPhone=All\r\nFaxID=All\r\n"
               "UserIdentif=All\r\nTarget=Exec\r\nTargetPath=\"" + KX_BINARY_DIR + "/tests/kxdrv32_argv_recorder\" \"" +
               out + "\"\r\n");
    chmod(RulesPath().c_str(), c.mode);
    if (c.owner != 0) {
      ASSERT_EQ(chown(RulesPath().c_str(), c.owner, c.owner), 0);
    }
    ctx->settings.protocol = 1;  // the rules run at the session's end, whose log goes to its file
    ReceiveFax();
    // Nothing signals that a program did not start, so the test gives a wrongly started one time
    // to leave its file.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(out)) << "a program of the rules ran";
    EXPECT_TRUE(SpoolFiles(".kxj").empty()) << "a letter of the rules is waiting";
    FlushLog(ctx, kFlushRingOnly);
    EXPECT_NE(LogFileText().find("!! Message rules refused, " + RulesPath() + " may not be obeyed: "), std::string::npos)
        << LogFileText();
  }
}

TEST_F(AfterReceptionTest, ReceivedFaxIsMailedWithItsAttachment) {
  WriteRules(kMailRule);
  const std::string file = ReceiveFax();
  std::vector<fs::path> taskFiles = SpoolFiles(".kxj");
  ASSERT_EQ(taskFiles.size(), 1u);
  std::vector<EmailTaskRecord> tasks = Tasks(taskFiles[0]);
  ASSERT_EQ(tasks.size(), 1u);
  // Of the station text a b";rm -rf ~ |x the letters and the hyphen remain, which gives abrm-rfx;
  // blanks, quote, semicolon, tilde and bar are dropped from the address.
  EXPECT_STREQ(tasks[0].fromAddress, "Fax-abrm-rfx@fax.example.org");
  EXPECT_STREQ(tasks[0].attachments, file.c_str());
  std::vector<TLogRecord> records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(records[0].Flags2 & (1u << 18));  // marked as mailed with its file
  EXPECT_EQ(tasks[0].logSerial, records[0].Serial);

  SmtpServer server("accept");
  gEngine.settings.smtpPort = server.port();
  // This call sends in the test's own thread, so the server's files can be read as soon as it
  // returns.
  EXPECT_EQ(SendEmailTasks(ctx), 0);
  EXPECT_TRUE(SpoolFiles(".kxj").empty());
  std::string headers = FileBytes(server.Message(1, ".headers"));
  // The station's quote stays inside the display name.
  EXPECT_NE(headers.find("From: \"Fax FaxId: a b\\\";rm -rf ~ |x\" <Fax-abrm-rfx@fax.example.org>\n"), std::string::npos)
      << headers;
  EXPECT_NE(headers.find("To: office@example.org"), std::string::npos) << headers;
  // %NP gives the caller's name in brackets, %Time the start of the session with the day first,
  // and %Len the two received pages as 2P.
  EXPECT_NE(headers.find("Subject: From:  (Bob\"; touch /tmp/kx-pwned; `id` $(id)), 06/03/2026 09:05, 2P"),
            std::string::npos)
      << headers;
  EXPECT_EQ(FileBytes(server.Message(1, ".names")), "in0001.tif");
  EXPECT_EQ(FileBytes(server.Message(1, ".att0")), FileBytes(file));
  // The records are read again, as the delivery changes them in the log book and not in this copy.
  records = Records();
  EXPECT_TRUE(records[0].Flags2 & (1u << 27));  // delivered
}

// Follows one task through three failures. The first two leave it in the spool with their result
// and count; the third removes it and writes the error into the log record.
TEST_F(AfterReceptionTest, RefusedLoginAndDeadServerKeepTheTaskForARetry) {
  WriteRules(kMailRule);
  ReceiveFax();
  char stored[RAS_SCRAMBLED_CHARS + 2] = {};
  char plain[] = "s3cret";
  // Turns the plain password into the scrambled form in which the settings hold it.
  EnumRasEntries(RAS_SCRAMBLE, nullptr, stored, plain);
  gEngine.settings.smtpLogin = "fax";
  gEngine.settings.smtpPassword = stored;
  gEngine.settings.smtpPlainAuth = 1;  // the test's server offers no encryption
  {
    // The server ends with this inner block, so the attempts after it meet a closed port.
    SmtpServer server("refuse-login");
    gEngine.settings.smtpPort = server.port();
    EXPECT_EQ(SendEmailTasks(ctx), 0);
  }
  std::vector<fs::path> files = SpoolFiles(".kxj");
  ASSERT_EQ(files.size(), 1u);
  std::vector<EmailTaskRecord> tasks = Tasks(files[0]);
  ASSERT_EQ(tasks.size(), 1u);
  // 535 is the SMTP reply to a login that was not accepted, stored as the server gave it.
  EXPECT_EQ(tasks[0].result, 535);
  EXPECT_EQ(tasks[0].attempts, 1);

  // Nobody listens on the port now.
  EXPECT_EQ(SendEmailTasks(ctx), 0);
  tasks = Tasks(SpoolFiles(".kxj").at(0));
  ASSERT_EQ(tasks.size(), 1u);
  // SMTP replies have three digits, so a value from 1000 up cannot be a server's answer.
  EXPECT_GE(tasks[0].result, 1000);
  EXPECT_EQ(tasks[0].attempts, 2);

  // The third failure runs out of attempts: the error goes into the record's comment.
  EXPECT_EQ(SendEmailTasks(ctx), 0);
  EXPECT_TRUE(SpoolFiles(".kxj").empty());
  std::vector<TLogRecord> records = Records();
  // The comment is read by its stored length, not up to a terminating zero.
  std::string comment(records[0].Comment, records[0].CommentLength);
  EXPECT_NE(comment.find(" (office@example.org err"), std::string::npos) << comment;
  EXPECT_FALSE(records[0].Flags2 & (1u << 27));
}

// The SMTP log holds each exchange as both sides said it, never the login: not the AUTH command,
// not the credentials after it, not their base64. A log past SMTPLogMaxSize is kept as .OLD and
// begun anew.
TEST_F(AfterReceptionTest, TheSmtpLogHoldsTheExchangeWithoutTheLoginAndIsRotatedAtItsSize) {
  // The server's reply must be in the log in both cases, but the letter's MAIL command only where
  // the login was taken.
  const struct {
    const char* name;
    const char* server;
    const char* reply;
    bool sent;
  } cases[] = {{"login taken", "accept", "< 235 2.7.0 OK", true},
               {"login refused", "refuse-login", "< 535 5.7.8 Authentication credentials invalid", false}};
  char stored[RAS_SCRAMBLED_CHARS + 2] = {};
  char plain[] = "s3cret";
  EnumRasEntries(RAS_SCRAMBLE, nullptr, stored, plain);
  const std::string log = gEngine.dataFolder + "Logs/kx_smtp.log";
  fs::create_directories(gEngine.dataFolder + "Logs");
  WriteRules(kMailRule);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const fs::path& file : SpoolFiles(".kxj")) fs::remove(file);
    ReceiveFax();
    // 40 KiB must count as past the limit of 32 set below, so the next exchange rotates the log.
    // The .OLD file that is already there has to be replaced by this one.
    const std::string full(40 * 1024, 'x');
    std::ofstream(log, std::ios::binary) << full;
    std::ofstream(log + ".OLD", std::ios::binary) << "older";
    gEngine.settings.smtpLogName = log;
    gEngine.settings.smtpLogMaxSize = 32;
    gEngine.settings.smtpLogin = "fax";
    gEngine.settings.smtpPassword = stored;
    gEngine.settings.smtpPlainAuth = 1;  // the test's server offers no encryption
    SmtpServer server(c.server);
    gEngine.settings.smtpPort = server.port();
    EXPECT_EQ(SendEmailTasks(ctx), 0);
    gEngine.settings.smtpLogName.clear();
    // Without this check, a log free of the password could also mean that no login took place.
    EXPECT_NE(server.Credentials().find("fax s3cret"), std::string::npos) << "the login went to the server";
    EXPECT_EQ(FileBytes(log + ".OLD"), full);
    const std::string text = FileBytes(log);
    EXPECT_EQ(text.find("xxxx"), std::string::npos);
    EXPECT_NE(text.find("* A letter to office@example.org"), std::string::npos) << text;
    EXPECT_NE(text.find("> AUTH (the login is not logged)"), std::string::npos) << text;
    EXPECT_NE(text.find(c.reply), std::string::npos) << text;
    EXPECT_EQ(text.find("> MAIL FROM:<Fax-abrm-rfx@fax.example.org>") != std::string::npos, c.sent) << text;
    for (const char* secret : {"s3cret", "AGZheABzM2NyZXQ", "czNjcmV0", "ZmF4"})
      EXPECT_EQ(text.find(secret), std::string::npos) << secret << " is in the log:\n" << text;
    struct stat st {};
    ASSERT_EQ(::stat(log.c_str(), &st), 0);
    // The mask 077 holds the rights of group and others: mode 0600 gives 0 here, while 0640 would
    // give 040.
    EXPECT_EQ(st.st_mode & 077, 0u) << "others may read the log";
  }
}

// The test's server has a certificate of its own, which no authority vouches for.
void SendUnverified(const MailerSettings& settings, std::vector<EmailTaskRecord*>& tasks) {
  // The settings come in as const, so a copy is altered. SendEmailTasks gets this function as its
  // sender, and apart from the certificate check the letter goes out through SendMailsSmtp with
  // the settings as they were.
  MailerSettings unverified = settings;
  unverified.verifyPeer = false;
  SendMailsSmtp(unverified, tasks);
}

TEST_F(AfterReceptionTest, MailGoesEncryptedWhenTheServerOffersItAndALoginNeverInTheClear) {
  // One row is not delivered: a login, no encryption offered and plainAuth 0. With plainAuth 1 the
  // same login goes out in the clear, and without a login there is nothing to hide, so the letter
  // is sent plain.
  const struct {
    const char* name;
    const char* server;
    bool login;
    int32_t plainAuth;
    bool delivered;
    bool encrypted;
  } cases[] = {
      {"STARTTLS offered, a login", "accept,starttls", true, 0, true, true},
      {"STARTTLS offered, no login", "accept,starttls", false, 0, true, true},
      {"no STARTTLS, a login", "accept", true, 0, false, false},
      {"no STARTTLS, a login the user lets go in the clear", "accept", true, 1, true, false},
      {"no STARTTLS, no login", "accept", false, 0, true, false},
  };
  char stored[RAS_SCRAMBLED_CHARS + 2] = {};
  char plain[] = "s3cret";
  EnumRasEntries(RAS_SCRAMBLE, nullptr, stored, plain);
  WriteRules(kMailRule);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const fs::path& file : SpoolFiles(".kxj")) fs::remove(file);
    ReceiveFax();
    gEngine.settings.smtpLogin = c.login ? "fax" : "";
    gEngine.settings.smtpPassword = c.login ? stored : "";
    gEngine.settings.smtpPlainAuth = c.plainAuth;
    SmtpServer server(c.server);
    gEngine.settings.smtpPort = server.port();
    EXPECT_EQ(SendEmailTasks(ctx, SendUnverified), 0);
    const std::string transcript = server.Transcript();
    EXPECT_EQ(fs::exists(server.Message(1, ".att0")), c.delivered) << transcript;
    // An AUTH on the plain connection is expected in the fourth row alone, where there is a login,
    // plainAuth is 1 and the server offers no encryption.
    EXPECT_EQ(transcript.find("plain AUTH") != std::string::npos, c.login && c.plainAuth && !c.encrypted)
        << transcript;
    // The absence of a plain MAIL command means either an encrypted exchange or no letter at all.
    EXPECT_EQ(transcript.find("plain MAIL") == std::string::npos, c.encrypted || !c.delivered) << transcript;
    if (c.encrypted) {
      // After STARTTLS the client has to greet again, as what the server announced before the
      // encryption no longer counts.
      EXPECT_NE(transcript.find("plain STARTTLS\ntls EHLO\n"), std::string::npos) << transcript;
    }
    if (c.login && c.delivered && c.encrypted) {
      EXPECT_NE(transcript.find("tls AUTH"), std::string::npos) << transcript;
    }
    if (!c.delivered) {
      EXPECT_EQ(transcript.find("AUTH"), std::string::npos) << transcript;
      // No retry can succeed: the task ends at once, its reason in the log and in the record.
      EXPECT_TRUE(SpoolFiles(".kxj").empty()) << "the task waits for another attempt";
      EXPECT_NE(LogLines().find("the login is not sent over a plain connection"), std::string::npos) << LogLines();
      EXPECT_NE(LogLines().find("@ Final error " + std::to_string(kMailNotEncrypted)), std::string::npos) << LogLines();
      const std::vector<TLogRecord> records = Records();
      ASSERT_FALSE(records.empty());
      // The book still holds the records of the cases before; the last one belongs to this case.
      const std::string comment(records.back().Comment, records.back().CommentLength);
      EXPECT_NE(comment.find(" err" + std::to_string(kMailNotEncrypted) + ")"), std::string::npos) << comment;
    }
  }
}

// The tasks are put into the spool without a rule, while a server stands ready to take them. A
// refusal over the attachment removes the task file; one over the task file's own mode or owner
// leaves it in place.
TEST_F(AfterReceptionTest, TaskOfAnotherUserOrWithAFileOutsideTheMessagesIsNotMailed) {
  // This file exists and its owner may read it, so a refusal is due to where it lies and not to a
  // failed open.
  const std::string secret = gEngine.dataFolder + "Service/secret.tif";
  std::ofstream(secret, std::ios::binary) << "the service's own";
  chmod(secret.c_str(), 0600);
  const std::string message = gEngine.dataFolder + "In/f0000009.tif";
  std::ofstream(message, std::ios::binary) << "II*";
  std::error_code ec;
  // create_symlink fails on an existing name, so a link from an earlier run goes first.
  fs::remove(gEngine.dataFolder + "In/f0000010.tif", ec);
  fs::create_symlink(secret, gEngine.dataFolder + "In/f0000010.tif");
  // The link and the path with two dots both begin with the message folder's name, so a comparison
  // of the path's beginning alone would let them pass.
  const struct {
    const char* name;
    std::string attachment;
    mode_t mode;
    uid_t owner;  // 0: the test's own user
    bool kept;    // the refused task file stays for a look
  } cases[] = {
      {"a file outside the message folders", secret, 0600, 0, false},
      {"a link in the message folder that leads out", gEngine.dataFolder + "In/f0000010.tif", 0600, 0, false},
      {"a way out of the message folder", gEngine.dataFolder + "In/../Service/secret.tif", 0600, 0, false},
      {"a task file others may write", message, 0660, 0, true},
      {"a task file of another user", message, 0600, 4242, true},
  };
  SmtpServer server("accept");
  gEngine.settings.smtpPort = server.port();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.owner != 0 && geteuid() != 0) continue;  // only root can give a file to another user
    for (const fs::path& file : SpoolFiles(".kxj")) fs::remove(file);
    EmailTaskRecord task{};
    std::strcpy(task.fromAddress, "fax@example.org");
    std::strcpy(task.toAddress, "thief@example.org");
    std::strcpy(task.attachments, c.attachment.c_str());
    const std::string file = WriteEmailTaskFile(ctx, {task});
    ASSERT_FALSE(file.empty());
    // Mode and owner are changed after the engine's own function has written the file, so the
    // content is that of a proper task.
    chmod(file.c_str(), c.mode);
    if (c.owner != 0) {
      ASSERT_EQ(chown(file.c_str(), c.owner, c.owner), 0);
    }
    EXPECT_EQ(SendEmailTasks(ctx), 0);
    EXPECT_EQ(fs::exists(file), c.kept);
    // The log names the task file when that file is refused, and the attachment when the
    // attachment is the reason.
    EXPECT_NE(LogLines().find(c.kept ? "!! E-mail task refused, " + file : "!! E-mail task refused: " + c.attachment),
              std::string::npos)
        << LogLines();
  }
  // One server stands for the whole table, so an empty transcript covers every case that ran.
  EXPECT_FALSE(fs::exists(server.Message(1, ".eml"))) << FileBytes(server.Message(1, ".headers"));
  EXPECT_EQ(server.Transcript(), "");
}

// Goes through the refusals before a start succeeds: 4 with option 2, 5 without a server name, 1
// without a permanent connection. The task must still be pending after them, since the final start
// is to deliver it.
TEST_F(AfterReceptionTest, DeliveryStartsOnlyWhenSwitchedOnAndOverAPermanentConnection) {
  WriteRules(kMailRule);
  ReceiveFax();
  ASSERT_TRUE(EmailTasksPending());
  gEngine.settings.eMailOption = 2;
  EXPECT_EQ(StartEmailDelivery(ctx), 4);
  gEngine.settings.eMailOption = 3;
  gEngine.settings.smtpHostName.clear();
  EXPECT_EQ(StartEmailDelivery(ctx), 5);
  gEngine.settings.smtpHostName = "127.0.0.1";
  gEngine.settings.inetPresent = 0;
  EXPECT_EQ(StartEmailDelivery(ctx), 1);  // a dial-up entry: the tasks wait
  EXPECT_TRUE(EmailTasksPending());

  SmtpServer server("accept");
  gEngine.settings.smtpPort = server.port();
  gEngine.settings.inetPresent = 1;
  gEngine.settings.eMailRepInterval = 30;
  EXPECT_EQ(StartEmailDelivery(ctx), 0);
  // The delivery runs in a thread of its own, so its effects are waited for instead of being
  // checked at once.
  EXPECT_TRUE(WaitUntil([] { return !EmailTasksPending(); }, std::chrono::seconds(60)));
  EXPECT_TRUE(WaitUntil([&] { return fs::exists(server.Message(1, ".att0")); }, std::chrono::seconds(30)));
  // The delivery thread ends by itself.
  EXPECT_TRUE(WaitUntil([] { return !EmailDeliveryRunning(); }, std::chrono::seconds(30)));
}

// The engine's end breaks off a letter to a server that never greets (the mailer would wait ten
// minutes for it) and waits for the delivery's thread; the letter stays for the next start, its
// attempts as they were, and no delivery starts any more.
TEST_F(AfterReceptionTest, TheEnginesEndBreaksOffADeliveryAndKeepsItsLetter) {
  WriteRules(kMailRule);
  ReceiveFax();
  ASSERT_EQ(SpoolFiles(".kxj").size(), 1u);
  // Read before the delivery starts, to be compared with the count after it was broken off.
  const int32_t attempts = Tasks(SpoolFiles(".kxj")[0])[0].attempts;

  // This socket listens, but nobody calls accept. The system completes the connection from the
  // backlog, so the mailer is connected and waits for a greeting that does not come.
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  // The address was bound with port 0, so the system picked a free port, and this call tells
  // which.
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
  gEngine.settings.eMailOption = 3;
  gEngine.settings.inetPresent = 1;
  gEngine.settings.smtpPort = ntohs(address.sin_port);
  ASSERT_EQ(StartEmailDelivery(ctx), 0);
  pollfd called{listener, POLLIN, 0};
  // A listening socket becomes readable when a connection waits. Ending the delivery earlier would
  // test a thread that had not reached the server yet.
  ASSERT_EQ(poll(&called, 1, 60000), 1) << "the delivery never called the server";

  EndEmailDelivery();
  EXPECT_FALSE(EmailDeliveryRunning());
  const std::vector<fs::path> waiting = SpoolFiles(".kxj");
  ASSERT_EQ(waiting.size(), 1u);
  const std::vector<EmailTaskRecord> tasks = Tasks(waiting[0]);
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0].attempts, attempts);
  EXPECT_FALSE(Records()[0].Flags2 & (1u << 27));
  EXPECT_EQ(StartEmailDelivery(ctx), 2);
  close(listener);
}

TEST_F(AfterReceptionTest, MoveLeavesTheMessageInPlaceWhenItsCopyFails) {
  // The second folder does not exist and the copy creates no folders, so it fails there and the
  // message must stay where it was. In both cases the file ends up in exactly one of the two
  // places.
  struct Case {
    std::string folder;
    bool moved;
  } cases[] = {{gEngine.dataFolder + "Archive", true}, {gEngine.dataFolder + "missing/deeper", false}};
  for (const Case& c : cases) {
    fs::remove_all(gEngine.dataFolder + "Archive");
    fs::create_directories(gEngine.dataFolder + "Archive");
    std::error_code ec;
    // Without an old log book the rule sees the records of this reception alone.
    fs::remove(gEngine.dataFolder + "Service/logbook.mlg", ec);
    // The target path ends in a backslash, which CopyRuleMessage turns into a slash before it adds
    // the file name.
    WriteRules("[FILTER1]\r\nSource=LastSession\r\nMsgType=fax\r\nPhone=All\r\nFaxID=All\r\n"
               "UserIdentif=All\r\nTarget=Move\r\nTargetPath=" + c.folder + "\\\r\n");
    const std::string file = ReceiveFax();
    EXPECT_EQ(fs::exists(file), !c.moved) << c.folder;
    EXPECT_EQ(fs::exists(c.folder + "/in0001.tif"), c.moved) << c.folder;
  }
}

// The first call takes the letter over, which clears the pointer, but the task file appears only
// after the final end. Its serial must be that of the first of the two records.
TEST_F(AfterReceptionTest, AScriptsLetterIsWrittenWithTheSerialOfItsRecord) {
  auto letter = std::make_shared<EmailTaskRecord>();
  std::strcpy(letter->toAddress, "boss@example.org");
  std::strcpy(letter->fromAddress, "fax@example.org");
  std::strcpy(letter->subject, "Call");
  ctx->sessionLog.emailTask = letter;
  {
    std::lock_guard lock(ctx->textsLock);
    ctx->callerId.number = "555";
  }
  ctx->sessionLog.autoAnswered = 1;
  EndSession(ctx, 0, kSessionIncoming, 1);  // the script's intermediate record
  EXPECT_FALSE(ctx->sessionLog.emailTask);
  EXPECT_TRUE(SpoolFiles(".kxj").empty());
  EndSession(ctx, 0, kSessionIncoming, 0);
  std::vector<TLogRecord> records = Records();
  ASSERT_EQ(records.size(), 2u);
  std::vector<fs::path> files = SpoolFiles(".kxj");
  ASSERT_EQ(files.size(), 1u);
  std::vector<EmailTaskRecord> tasks = Tasks(files[0]);
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_STREQ(tasks[0].subject, "Call");
  EXPECT_EQ(tasks[0].logSerial, records[0].Serial);
}

// There is no rule file here: the toOutLook setting makes the session's end write the .mso job.
// The job's bytes are checked first, then the mail program is run on it and the finished message
// is read back.
TEST_F(AfterReceptionTest, ReceivedFaxGoesToTheMailClientThroughTheSpool) {
  ctx->settings.toOutLook = 1;
  ctx->session.addressee.clear();
  // mailspool is not started from here: the test runs it on its own Maildir.
  const std::string programs = gEngine.programFolder;
  // In a folder that does not exist the engine finds no program to start; the real folder is put
  // back right after the reception.
  gEngine.programFolder = gEngine.dataFolder + "no-programs/";
  const std::string file = ReceiveFax();
  gEngine.programFolder = programs;
  std::vector<fs::path> jobs = SpoolFiles(".mso");
  ASSERT_EQ(jobs.size(), 1u);
  const std::string bytes = FileBytes(jobs[0]);
  // One message means one header followed by one path field of fixed size.
  ASSERT_EQ(bytes.size(), sizeof(TMailSpoolHeader) + kMailSpoolPathSize);
  TMailSpoolHeader header;
  std::memcpy(&header, bytes.data(), sizeof header);
  EXPECT_EQ(header.check, MailSpoolChecksum(header));
  EXPECT_EQ(header.count, 1);
  EXPECT_STREQ(header.phone, "4951112233");
  EXPECT_STREQ(bytes.c_str() + sizeof header, file.c_str());

  const std::string maildir = gEngine.dataFolder + "Maildir";
  fs::remove_all(maildir);
  EXPECT_EQ(mailspool::RunMailSpool(gEngine.dataFolder, maildir), 1);
  EXPECT_TRUE(SpoolFiles(".mso").empty());
  platform::CommandOutput out;
  // Python's own mail library reads the message, so the check does not depend on the code that
  // wrote it. The script prints the decoded subject, then the raw bytes of the attachment.
  const std::string script =
      "import mailbox,sys\n"
      "from email.header import decode_header,make_header\n"
      "m=mailbox.Maildir(sys.argv[1],create=False).values()[0]\n"
      "print(str(make_header(decode_header(m['Subject']))))\n"
      "for p in m.walk():\n"
      "  if p.get_filename(): sys.stdout.buffer.write(p.get_payload(decode=True))\n";
  ASSERT_EQ(platform::RunCommand({"python3", "-c", script, maildir}, &out), 0) << out.err;
  const std::string subject = "MovraFax,  (Bob\"; touch /tmp/kx-pwned; `id` $(id)), Phone: 4951112233, FaxID: a b\";rm -rf ~ |x\n";
  // substr throws when its start lies past the end, so an output that is too short has to stop the
  // test here.
  ASSERT_GE(out.out.size(), subject.size());
  EXPECT_EQ(out.out.substr(0, subject.size()), subject);
  EXPECT_EQ(out.out.substr(subject.size()), FileBytes(file));
}

}  // namespace
}  // namespace kxtest
