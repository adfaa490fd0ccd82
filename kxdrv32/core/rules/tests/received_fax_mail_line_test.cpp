// A fax that a real fax machine (the faxsim bench, spandsp's T.30) sends to the line is logged at
// the session's end, turned into an e-mail task by the message rules, and mailed with the received
// file to an SMTP server on the loopback address.
#include <gtest/gtest.h>
#include <spandsp.h>
#include <stdlib.h>

#include <fstream>

#include "kxdrv32/core/engine_libraries.h"
#include "kxdrv32/core/rules/email_tasks.h"
#include "kxdrv32/core/rules/tests/smtp_test_server.h"
#include "kxdrv32/core/session/session_end.h"
#include "kxdrv32/fax/class1_sessions.h"
#include "kxdrv32/fax/fax_results.h"
#include "kxdrv32/fax/tests/line_session_fixture.h"
#include "platform/ini/ini.h"

namespace fax {
namespace {

// Adds to the line session what mailing needs: a registry file, the log book library, SMTP
// settings and one rule that accepts every received fax.
class ReceivedFaxMailLine : public test::LineSession {
 protected:
  void SetUp() override {
    // Has to come first, as the data folder read below is expected to be set by the base class.
    LineSession::SetUp();
    // kxlib's log book writer works in the data folder the registry names.
    const std::string data = gEngine.dataFolder;
    const std::string registry = data + "registry.ini";
    platform::IniFile(registry).WriteString("SOFTWARE\\Movra\\MovraFax", "Path", std::string(KX_PROGRAM_DIR) + "/");
    platform::IniFile(registry).WriteString("SOFTWARE\\Movra\\MovraFax", "DataPath", data);
    // Set before kxlib is loaded, so that the library finds this test's registry file whenever it
    // first looks.
    setenv("KX_REGISTRY_FILE", registry.c_str(), 1);
    std::filesystem::create_directories(data + "Service");
    std::string error;
    ASSERT_TRUE(gLibraries.kxlib.Load(std::string(KX_PROGRAM_DIR) + "/libkxlib.so", &error)) << error;
    gLibraries.writeReport = gLibraries.kxlib.Bind<WriteReportFn>("WriteReport", &error);
    ASSERT_NE(gLibraries.writeReport, nullptr) << error;
    gEngine.programFolder = data + "no-programs/";
    gEngine.settings.eMailOption = 2;
    gEngine.settings.eMailMaxAtt = 2;
    gEngine.settings.smtpHostName = "127.0.0.1";
    // The temporary stream closes at the end of this statement, so the whole rule file is on disk
    // before the session ends and the rules are read.
    std::ofstream(data + "Service/incalls.kxt", std::ios::binary)
        << "[FILTER1]\r\nSource=LastSession\r\nMsgType=fax\r\nPhone=All\r\nFaxID=All\r\nUserIdentif=All\r\n"
           "TargetFromName=Fax line\r\nTarget=SendMailSource\r\nTargetText=%NP, %FaxID, %Len\r\n"
           "TargetSubj=Fax %FaxID %Len\r\nTargetToAddress=office@example.org\r\n"
           "TargetFromAddress=fax@example.org\r\n";
  }
};

TEST_F(ReceivedFaxMailLine, FaxFromARealFaxMachineIsMailedWithItsFile) {
  std::string source = folder_.File("source.tif");
  ASSERT_TRUE(test::WritePatternTiff(source, 2, 160));
  Start({"--mode", "call", "--tx", source, "--ident", "REMOTE 7"});
  ASSERT_EQ(gLineJobs.receiveFax(ctx_, kReceiveWaitForCall), 0) << EngineLog();
  ASSERT_EQ(ctx_->session.pagesReceived, 2);
  // An own copy of the name, so the comparison at the end does not depend on what the session
  // still holds after EndSession.
  const std::string received = ctx_->session.receivedFile;
  bench_.WaitExit(20000);

  ctx_->sessionLog.autoAnswered = 1;
  ctx_->sessionLog.startTime = platform::LocalTime{2026, 3, 2, 5, 15, 10, 30, 0};
  EndSession(ctx_, 0, kSessionIncoming, 0);

  // The server starts after EndSession and its port is known only now, so the mail has to wait as
  // a task until SendEmailTasks delivers it.
  kxtest::SmtpServer server("accept");
  gEngine.settings.smtpPort = server.port();
  EXPECT_EQ(SendEmailTasks(ctx_), 0);
  const std::string headers = kxtest::FileBytes(server.Message(1, ".headers"));
  EXPECT_NE(headers.find("From: Fax line <fax@example.org>"), std::string::npos) << headers << EngineLog();
  // The rule's "Fax %FaxID %Len" expands to the identity given to the sending machine with --ident
  // and the two pages of the source.
  EXPECT_NE(headers.find("Subject: Fax FaxId: REMOTE 7 2P"), std::string::npos) << headers;
  // The attachment carries the bare file name, without its folder.
  EXPECT_EQ(kxtest::FileBytes(server.Message(1, ".names")), std::filesystem::path(received).filename().string());
  const std::string attachment = kxtest::FileBytes(server.Message(1, ".att0"));
  // Two failed reads could both come back empty and compare equal, so an empty attachment stops
  // the test here.
  ASSERT_FALSE(attachment.empty());
  EXPECT_EQ(attachment, kxtest::FileBytes(received));
}

}  // namespace
}  // namespace fax
