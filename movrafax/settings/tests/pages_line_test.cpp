// The naming, rule and mail server pages against the engine on a real fax machine (the faxsim
// bench, spandsp's T.30): the settings the pages store are read by the engine's own reader, the
// received fax is named as the naming page's sample says, and the message rule mails it through
// the server the mail page names, logging in with the typed login and password.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>

#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/tests/widgets_test_support.h"
#include "client/kxcovpg/tests/cover_template_fixture.h"
#include "kxdrv32/core/engine_libraries.h"
#include "kxdrv32/core/rules/email_tasks.h"
#include "kxdrv32/core/rules/tests/smtp_test_server.h"
#include "kxdrv32/core/session/session_end.h"
#include "kxdrv32/core/settings/engine_settings.h"
#include "kxdrv32/fax/class1_sessions.h"
#include "kxdrv32/fax/tests/line_session_fixture.h"
#include "movrafax/library_binding.h"
#include "movrafax/line_settings.h"
#include "movrafax/settings/pages/message_rule_file.h"
#include "movrafax/settings/pages/page_file_naming.h"
#include "movrafax/settings/param_dialog.h"
#include "movrafax/settings/settings_host.h"
#include "movrafax/settings_store.h"
#include "movrafax/state_records.h"
#include "platform/gdi/bitmap.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini.h"
#include "platform/process/run_command.h"

namespace movrafax {
namespace {

class NoHost : public TSettingsHost {
 public:
  void ApplySettings() override {}
};

void SendUnverified(const MailerSettings& settings, std::vector<EmailTaskRecord*>& tasks) {
  // The test server's certificate is its own, vouched for by no authority.
  MailerSettings unverified = settings;
  unverified.verifyPeer = false;
  SendMailsSmtp(unverified, tasks);
}

class SettingsPagesLine : public fax::test::LineSession {
 protected:
  void SetUp() override {
    LineSession::SetUp();
    kx::testing::App();
    data_ = gEngine.dataFolder;
    const std::string registry = data_ + "registry.ini";
    platform::IniFile(registry).WriteString("SOFTWARE\\Movra\\MovraFax", "Path", std::string(KX_PROGRAM_DIR) + "/");
    platform::IniFile(registry).WriteString("SOFTWARE\\Movra\\MovraFax", "DataPath", data_);
    setenv("KX_REGISTRY_FILE", registry.c_str(), 1);
    std::string error;
    ASSERT_TRUE(gLibraries.kxlib.Load(std::string(KX_PROGRAM_DIR) + "/libkxlib.so", &error)) << error;
    gLibraries.writeReport = gLibraries.kxlib.Bind<WriteReportFn>("WriteReport", &error);
    ASSERT_NE(gLibraries.writeReport, nullptr) << error;
    gEngine.programFolder = data_ + "no-programs/";
    ResetStateRecords();
    kx::DataPath = data_;
    kx::MessagePath = data_;
    kx::ProgramPath = std::string(KX_PROGRAM_DIR) + "/";
    kx::MainIni = std::make_unique<kx::TIniFile>(data_ + "movrafax.ini");
    ASSERT_TRUE(WT_BindCore(kx::ProgramPath));
    kx::SetMessageBoxDouble([this](const kx::TMessageBoxRequest& request) {
      boxes_.push_back(request.text);
      return kx::mrYes;
    });
  }
  void TearDown() override {
    kx::SetMessageBoxDouble({});
    kx::MainIni.reset();
    ResetStateRecords();
    LineSession::TearDown();
  }

  // The settings dialog on the data folder's file, `edit` as a user would, then OK.
  void Dialog(const std::function<void(TParamDialog&)>& edit) {
    WT_LoadLineSettings();
    ForgetAbsentDefaults();
    NoHost host;
    TParamDialog dialog(host);
    dialog.Prepare(0);
    dialog.show();
    edit(dialog);
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted) << (boxes_.empty() ? "" : boxes_.back());
  }
  template <typename T>
  static T* C(TParamDialog& dialog, const char* name) {
    T* control = dialog.findChild<T*>(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  // The incoming name made of the `parts` (kInPhone, kInCsi, kInDate, kInNumber; one running
  // number for faxes and voice) with the date in `picture`; the page's sample of the date.
  static std::string IncomingName(TParamDialog& d, int32_t parts, const char* picture) {
    C<QCheckBox>(d, "cbRecPhone")->setChecked(parts & kInPhone);
    C<QCheckBox>(d, "cbRecCSI")->setChecked(parts & kInCsi);
    C<QCheckBox>(d, "cbRecDate")->setChecked(parts & kInDate);
    C<QCheckBox>(d, "cbRecNum")->setChecked(parts & kInNumber);
    C<QCheckBox>(d, "cbRecNumSep")->setChecked(false);
    auto* dates = C<QComboBox>(d, "cbDateIn");
    dates->setCurrentIndex(dates->findText(picture));
    return C<QLabel>(d, "lbDateInEx")->text().toStdString();
  }
  // The rule page set to mail each received fax, attached, to office@example.org.
  static void MailReceivedFaxes(TParamDialog& d) {
    C<QCheckBox>(d, "cbEM_ExecTask")->setChecked(true);
    auto* action = C<QComboBox>(d, "cbAction");
    action->setCurrentIndex(action->findData(kRuleMail));
    C<QCheckBox>(d, "cbAttach")->setChecked(true);
    C<QLineEdit>(d, "edEMailFrom")->setText("fax@example.org");
    C<QLineEdit>(d, "edEMail_ICQ")->setText("office@example.org");
  }
  // A fax of `pages` pages from `ident` on a bench in Class `faxClass`, received by the line.
  void ReceiveFax(int pages, const char* ident, int faxClass, std::string* received) {
    const std::string source = folder_.File("source.tif");
    ASSERT_TRUE(fax::test::WritePatternTiff(source, pages, 160));
    Start({"--mode", "call", "--tx", source, "--ident", ident}, bench_, faxClass);
    ASSERT_EQ(gLineJobs.receiveFax(ctx_, fax::kReceiveWaitForCall), 0) << EngineLog();
    bench_.WaitExit(20000);
    ASSERT_EQ(ctx_->session.pagesReceived, pages) << EngineLog();
    *received = ctx_->session.receivedFile;
  }
  // The engine reads the file as at a line's start, by the reader its start settings choose;
  // the bench keeps its port and folder.
  void EngineReadsTheSettings() {
    ReadStartSettings();
    ReloadLineSettings(ctx_);
    fax::test::ConfigureBenchLine(ctx_, "ENGINE 1", folder_.Path() + "/in/");
  }

  std::string data_;
  std::vector<std::string> boxes_;
};

TEST_F(SettingsPagesLine, AFaxIsNamedAsTheSampleSaysAndMailedThroughTheTypedLogin) {
  std::string sample;
  Dialog([&](TParamDialog& d) {
    sample = IncomingName(d, kInDate | kInNumber, "dd-MM-yyyy");
    MailReceivedFaxes(d);
  });
  ASSERT_FALSE(sample.empty());
  EngineReadsTheSettings();
  EXPECT_EQ(gEngine.settings.eMailOption & 2, 2);

  std::string received;
  ASSERT_NO_FATAL_FAILURE(ReceiveFax(2, "REMOTE 7", 1, &received));
  EXPECT_EQ(std::filesystem::path(received).filename().string(), "{" + sample + "} (1).tif") << received;
  EXPECT_EQ(std::filesystem::path(received).parent_path().string() + "/", folder_.Path() + "/in/");
  ASSERT_TRUE(std::filesystem::exists(received));
  ctx_->sessionLog.autoAnswered = 1;
  EndSession(ctx_, 0, kSessionIncoming, 0);

  kxtest::SmtpServer server("accept,starttls");
  const std::string password = "Секретное слово 31 знак _abcdef";
  ASSERT_EQ(QString::fromStdString(password).size(), 31);
  Dialog([&](TParamDialog& d) {
    C<QLineEdit>(d, "edSMTP")->setText("127.0.0.1");
    QTest::mouseClick(C<QCheckBox>(d, "cbAut"), Qt::LeftButton);
    EXPECT_TRUE(C<QCheckBox>(d, "cbSSL")->isChecked()) << "a login asks for an encrypted connection";
    C<QLineEdit>(d, "edPort")->setText(QString::number(server.port()));
    C<QLineEdit>(d, "edAutLogin")->setText("fax-user");
    C<QLineEdit>(d, "edAutPassword")->setText(QString::fromStdString(password));
  });
  EngineReadsTheSettings();
  EXPECT_EQ(SendEmailTasks(ctx_, SendUnverified), 0);
  const std::string transcript = server.Transcript();
  EXPECT_NE(transcript.find("tls AUTH"), std::string::npos) << transcript << EngineLog();
  EXPECT_EQ(transcript.find("plain AUTH"), std::string::npos) << transcript;
  EXPECT_NE(server.Credentials().find(" fax-user " + password + "\n"), std::string::npos) << server.Credentials();
  EXPECT_EQ(kxtest::FileBytes(server.Message(1, ".att0")), kxtest::FileBytes(received));
  EXPECT_NE(kxtest::FileBytes(server.Message(1, ".headers")).find("office@example.org"), std::string::npos)
      << kxtest::FileBytes(server.Message(1, ".headers"));
}

}  // namespace
}  // namespace movrafax

namespace movrafax {
namespace {

// The station's identifier and the date, without a running number: the name the parts give.
TEST_F(SettingsPagesLine, TheStationAndDatePartsNameTheFax) {
  std::string sample;
  Dialog([&](TParamDialog& d) { sample = IncomingName(d, kInCsi | kInDate, "yyyy-MM-dd"); });
  EngineReadsTheSettings();
  std::string received;
  ASSERT_NO_FATAL_FAILURE(ReceiveFax(1, "REMOTE7", 1, &received));
  EXPECT_EQ(std::filesystem::path(received).filename().string(), "#REMOTE7 {" + sample + "}.tif") << received;
  EXPECT_TRUE(std::filesystem::exists(received)) << received;
}

// The header page's switch reaches the pages the engine sends: with the header on, a band of
// rows above the page, which follows pixel for pixel; with it off, the page alone.
class SettingsPagesHeaderLine : public SettingsPagesLine, public ::testing::WithParamInterface<bool> {};

TEST_P(SettingsPagesHeaderLine, TheHeaderSwitchOfThePageShowsInTheSentPage) {
  const bool on = GetParam();
  const std::string source = folder_.File("source.tif");
  const std::string received = folder_.File("remote.tif");
  ASSERT_TRUE(fax::test::WritePatternTiff(source, 1, 400));
  Dialog([&](TParamDialog& d) {
    C<QCheckBox>(d, "cbHeader2")->setChecked(on);
    C<QLineEdit>(d, "edCompany2")->setText("MOVRA TEST");
  });
  EngineReadsTheSettings();
  // The bench line takes the switch the page stored.
  ctx_->settings.headerOff = platform::IniFile(data_ + "movrafax.ini").ReadInt("User", "HeaderOff", -1);
  ctx_->session.headerOff = ctx_->settings.headerOff;
  ASSERT_EQ(ctx_->settings.headerOff, on ? 0 : 1);
  Start({"--rx", received, "--ident", "REMOTE 8", "--speed", "2"});
  EXPECT_EQ(gLineJobs.sendFax(ctx_, 1, 0, 0, "5551234", source), 0) << EngineLog();
  EXPECT_EQ(RemoteResult().Number("pages_rx"), 1);
  bench_.WaitExit(20000);
  const int band = fax::test::HeaderBandRows(fax::test::ReadTiffPage(received, 1), fax::test::ReadTiffPage(source, 1));
  if (on) EXPECT_GT(band, 40) << "blank rows, the text lines and the rule above the source page";
  else EXPECT_EQ(band, 0) << "the source page alone";
}

INSTANTIATE_TEST_SUITE_P(Switch, SettingsPagesHeaderLine, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

// The pages of a TIFF as netpbm's tifftopnm decodes them: rows of packed pixels, 1 = black.
std::vector<fax::test::PageRows> NetpbmPages(const std::string& tiff) {
  platform::CommandOutput output;
  std::vector<fax::test::PageRows> pages;
  if (platform::RunCommand({"tifftopnm", tiff}, &output) != 0) return pages;
  std::istringstream in(output.out);
  std::string magic;
  int width = 0, height = 0;
  while (in >> magic >> width >> height && magic == "P4" && in.get() != EOF) {
    fax::test::PageRows rows(size_t(height), fax::test::Row(size_t((width + 7) / 8)));
    for (fax::test::Row& row : rows) in.read(reinterpret_cast<char*>(row.data()), std::streamsize(row.size()));
    pages.push_back(std::move(rows));
  }
  return pages;
}

// The header page's template reaches the pages the engine sends: with the header on, each page
// carries the band of the chosen template, drawn for that page, and differs from the same send
// with the header off only in that band.
TEST_F(SettingsPagesLine, TheChosenHeaderTemplateIsTheBandAboveEveryPage) {
  constexpr int kSlot = 5;  // an English template of the short kind
  constexpr int kTemplateRows = 240;
  const std::string header = kx::GetCoverHeaderFile(*kx::MainIni, data_, kSlot + 1);
  std::filesystem::create_directories(std::filesystem::path(header).parent_path());
  ASSERT_EQ(kx::testing::WriteTemplate(header,
                                       {kx::testing::TemplateField(kx::cfkSender, "From:", 60, 60, 900, 60),
                                        kx::testing::TemplateField(kx::cfkPageNumber, "", 1000, 60, 300, 60)},
                                       kTemplateRows),
            1 << 16);
  std::string error;
  ASSERT_TRUE(gLibraries.kxcovpg.Load(std::string(KX_PROGRAM_DIR) + "/libkxcovpg.so", &error)) << error;
  gLibraries.coverPageToHBitmap = gLibraries.kxcovpg.Bind<CoverPageToHBitmapFn>("CoverPageToHBITMAPExEx", &error);
  ASSERT_NE(gLibraries.coverPageToHBitmap, nullptr) << error;
  const std::string source = folder_.File("source.tif");
  ASSERT_TRUE(fax::test::WritePatternTiff(source, 2, 300));

  // One remote takes both calls; what it received of the first is kept before the second.
  const std::string received = folder_.File("remote.tif");
  size_t calls = 0;
  const auto sendWithTheHeader = [&](bool on, const std::string& kept) {
    Dialog([&](TParamDialog& d) {
      C<QCheckBox>(d, "cbHeader2")->setChecked(on);
      C<QComboBox>(d, "cbHeaders")->setCurrentIndex(kSlot);
      C<QRadioButton>(d, "rbOverlay1")->setChecked(true);
      C<QCheckBox>(d, "cbTransparentBg1")->setChecked(true);
      C<QLineEdit>(d, "edCompany2")->setText("MOVRA TEST");
    });
    EngineReadsTheSettings();
    // The bench line takes the header the page stored, as a job of the line takes it.
    ctx_->settings.headerOff = platform::IniFile(data_ + "movrafax.ini").ReadInt("User", "HeaderOff", -1);
    ctx_->session.headerOff = ctx_->settings.headerOff;
    ctx_->session.headerLanguage = ctx_->settings.headerLanguage;
    ctx_->session.headerLayout1 = ctx_->settings.headerLayout1;
    ctx_->session.headerLayout2 = ctx_->settings.headerLayout2;
    ctx_->session.senderText = "MOVRA TEST";
    if (calls == 0) {
      Start({"--rx", received, "--ident", "REMOTE 8", "--speed", "2", "--calls", "2"});
    } else {
      // The remote's line takes the next call once the terminal has closed its end.
      ctx_->settings.comPort = kComPort;
      ASSERT_EQ(OpenModemPort(ctx_, kComPort), 0);
      ASSERT_EQ(fax::test::PrepareBenchModem(ctx_, 1, 0), 1);
    }
    EXPECT_EQ(gLineJobs.sendFax(ctx_, 1, 0, 0, "5551234", source), 0) << EngineLog();
    const std::optional<faxsim::RemoteResult> remote = bench_.WaitResult(30000, calls++);
    ASSERT_TRUE(remote.has_value()) << ::testing::PrintToString(bench_.ReportLines()) << EngineLog();
    EXPECT_EQ(remote->Number("pages_rx"), 2);
    std::filesystem::copy_file(received, kept);
    CloseModemPort(ctx_);
  };
  sendWithTheHeader(true, folder_.File("with header.tif"));
  EXPECT_EQ(platform::IniFile(data_ + "movrafax.ini").ReadInt("User", "ShortHeader", -1), 0x1D);
  EXPECT_EQ(ctx_->settings.coverHeaderFile[kSlot], header);
  sendWithTheHeader(false, folder_.File("without header.tif"));
  bench_.WaitExit(20000);

  const std::vector<fax::test::PageRows> with = NetpbmPages(folder_.File("with header.tif"));
  const std::vector<fax::test::PageRows> without = NetpbmPages(folder_.File("without header.tif"));
  ASSERT_EQ(with.size(), 2u);
  ASSERT_EQ(without.size(), 2u);
  for (int page = 1; page <= 2; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    const fax::test::PageRows& on = with[size_t(page - 1)];
    const fax::test::PageRows& off = without[size_t(page - 1)];
    EXPECT_EQ(off, fax::test::ReadTiffPage(source, page)) << "without the header the page alone";
    ASSERT_EQ(fax::test::HeaderBandRows(on, off), kTemplateRows) << "the band, then the page pixel for pixel";
    TCoverFieldValues values{};
    values.sender = "MOVRA TEST";
    values.ownFaxId = ctx_->settings.phone.c_str();
    values.pages = 2;
    values.currentPage = uint16_t(page);
    const HBITMAP drawn = gLibraries.coverPageToHBitmap(header.c_str(), 1, &values, 0);
    BITMAP b{};
    ASSERT_TRUE(platform::GetBitmapObject(drawn, &b));
    ASSERT_EQ(b.bmHeight, kTemplateRows);
    for (int y = 0; y < kTemplateRows; ++y) {
      const auto* bits = static_cast<const uint8_t*>(b.bmBits) + size_t(kTemplateRows - 1 - y) * size_t(b.bmWidthBytes);
      fax::test::Row row(216);
      for (size_t i = 0; i < row.size(); ++i) row[i] = uint8_t(~bits[i]);
      ASSERT_EQ(on[size_t(y)], row) << "band row " << y << " is the template drawn for the page";
    }
    platform::DeleteBitmap(drawn);
  }
  gLibraries.coverPageToHBitmap = nullptr;
  gLibraries.kxcovpg.Unload();
}

}  // namespace
}  // namespace movrafax

namespace movrafax {
namespace {

// The folder of received messages chosen on the service folders page is where the engine puts the
// next fax; chosen again, the fax after goes to the new folder, and the first stays where it is.
// The second call comes from a second bench.
TEST_F(SettingsPagesLine, AReceivedFaxLandsInTheFolderOfTheServiceFoldersPage) {
  const std::string source = folder_.File("source.tif");
  ASSERT_TRUE(fax::test::WritePatternTiff(source, 1, 160));
  faxsim::BenchProcess secondBench;
  const auto receiveInto = [&](const std::string& chosen, faxsim::BenchProcess& bench) {
    std::filesystem::create_directories(chosen);
    Dialog([&](TParamDialog& d) { C<QLineEdit>(d, "edRecPath")->setText(QString::fromStdString(chosen)); });
    EXPECT_EQ(ReadLineSettingsProfile(ctx_), 0);
    const std::string stored = ctx_->settings.recPath;
    EXPECT_EQ(stored, chosen);
    // The bench line keeps its port and takes the folder the engine read.
    fax::test::ConfigureBenchLine(ctx_, "ENGINE 1", stored);
    Start({"--mode", "call", "--tx", source, "--ident", "REMOTE9"}, bench);
    EXPECT_EQ(gLineJobs.receiveFax(ctx_, fax::kReceiveWaitForCall), 0) << EngineLog();
    bench.WaitExit(20000);
    return ctx_->session.receivedFile;
  };
  const std::string first = data_ + "Chosen/", second = data_ + "Chosen again/";
  const std::string one = receiveInto(first, bench_);
  EXPECT_EQ(std::filesystem::path(one).parent_path().string() + "/", first) << one;
  EXPECT_TRUE(std::filesystem::exists(one)) << one;
  const std::string two = receiveInto(second, secondBench);
  EXPECT_EQ(std::filesystem::path(two).parent_path().string() + "/", second) << two;
  EXPECT_TRUE(std::filesystem::exists(two)) << two;
  EXPECT_TRUE(std::filesystem::exists(one)) << "the first fax stays in its folder";
}

}  // namespace
}  // namespace movrafax

namespace movrafax {
namespace {

// What the engine hands the log book, kept, then written as ever.
std::vector<TLogRecord> gRecordsWritten;
WriteReportFn* gLogBookWriter = nullptr;
int32_t KeepAndWriteReport(TLogRecord* record) {
  gRecordsWritten.push_back(*record);
  return gLogBookWriter ? gLogBookWriter(record) : 0;
}

// With PDF chosen on the received-fax format page, a fax from a real fax machine lands as a PDF
// of its pages under the name the naming page's sample shows, no TIFF of it stays, and the log
// book's record names the PDF; the same on a modem that runs T.30 itself (Class 2).
class SettingsPagesPdfLine : public SettingsPagesLine, public ::testing::WithParamInterface<int> {};

TEST_P(SettingsPagesPdfLine, AReceivedFaxLandsAsAPdfUnderTheSamplesNameAndItsRecordNamesIt) {
  std::string sample;
  Dialog([&](TParamDialog& d) {
    C<QRadioButton>(d, "rbPDF")->setChecked(true);
    sample = IncomingName(d, kInDate | kInNumber, "dd-MM-yyyy");
  });
  ASSERT_FALSE(sample.empty());
  EngineReadsTheSettings();
  ASSERT_EQ(ctx_->settings.convert2Pdf, 1);

  std::string received;
  ASSERT_NO_FATAL_FAILURE(ReceiveFax(2, "REMOTE 7", GetParam(), &received));
  EXPECT_EQ(std::filesystem::path(received).filename().string(), "{" + sample + "} (1).pdf") << EngineLog();
  platform::CommandOutput info;
  ASSERT_EQ(platform::RunCommand({"pdfinfo", received}, &info), 0) << info.err;
  EXPECT_NE(info.out.find("\nPages:           2\n"), std::string::npos) << info.out;
  std::vector<std::string> inFolder;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.Path() + "/in/"))
    inFolder.push_back(entry.path().string());
  EXPECT_EQ(inFolder, std::vector<std::string>{received}) << "the TIFF goes once the PDF is written";

  gRecordsWritten.clear();
  gLogBookWriter = gLibraries.writeReport;
  gLibraries.writeReport = &KeepAndWriteReport;
  ctx_->sessionLog.autoAnswered = 1;
  EndSession(ctx_, 0, kSessionIncoming, 0);
  gLibraries.writeReport = gLogBookWriter;
  ASSERT_EQ(gRecordsWritten.size(), 1u) << EngineLog();
  const TLogRecord& record = gRecordsWritten[0];
  EXPECT_EQ(platform::Cp1251ToUtf8(std::string_view(record.FileName, strnlen(record.FileName, sizeof record.FileName))),
            received);
  EXPECT_EQ(record.Pages, 2);
}

INSTANTIATE_TEST_SUITE_P(FaxClass, SettingsPagesPdfLine, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return "Class" + std::to_string(info.param); });

}  // namespace
}  // namespace movrafax

namespace movrafax {
namespace {

// With SSL on the mail page (a login ticks it), a server that offers no encryption gets neither
// the login nor the letter: the delivery fails and the log says the settings ask for encryption.
// With SSL switched off (the user agreed to the page's question) the login still never goes in
// the clear.
TEST_F(SettingsPagesLine, AServerWithoutEncryptionNeverGetsTheLogin) {
  const struct {
    const char* name;
    bool ssl;
    const char* logged;
  } cases[] = {
      {"SSL on", true, "offers no encryption: SMTPSSL asks for it"},
      {"SSL off", false, "offers no encryption: the login is not sent over a plain connection"},
  };
  const std::string received = folder_.Path() + "/in/f0000001.tif";
  ASSERT_TRUE(fax::test::WritePatternTiff(received, 1, 160));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(data_ + "Spool", error))
      std::filesystem::remove(entry.path(), error);
    kxtest::SmtpServer server("accept");
    boxes_.clear();
    Dialog([&](TParamDialog& d) {
      MailReceivedFaxes(d);
      C<QLineEdit>(d, "edSMTP")->setText("127.0.0.1");
      auto* login = C<QCheckBox>(d, "cbAut");
      if (!login->isChecked()) QTest::mouseClick(login, Qt::LeftButton);
      auto* ssl = C<QCheckBox>(d, "cbSSL");
      EXPECT_TRUE(ssl->isChecked()) << "a login asks for an encrypted connection";
      if (ssl->isChecked() != c.ssl) QTest::mouseClick(ssl, Qt::LeftButton);
      C<QLineEdit>(d, "edPort")->setText(QString::number(server.port()));
      C<QLineEdit>(d, "edAutLogin")->setText("fax-user");
      C<QLineEdit>(d, "edAutPassword")->setText("s3cret word");
    });
    EXPECT_EQ(boxes_.size(), c.ssl ? 0u : 1u) << "unticking SSL asks first";
    EXPECT_EQ(platform::IniFile(data_ + "movrafax.ini").ReadInt("EMail", "SMTPSSL", -1), c.ssl ? 1 : 0);
    EngineReadsTheSettings();
    EXPECT_EQ(gEngine.settings.smtpSsl, c.ssl ? 1 : 0);

    ctx_->session.receivedFile = received;
    ctx_->session.pagesReceived = 1;
    ctx_->sessionLog.autoAnswered = 1;
    EndSession(ctx_, 0, kSessionIncoming, 0);
    EXPECT_EQ(SendEmailTasks(ctx_, SendUnverified), 0);
    const std::string transcript = server.Transcript();
    EXPECT_NE(transcript.find("plain EHLO"), std::string::npos) << "the server was asked\n" << transcript;
    EXPECT_EQ(transcript.find("AUTH"), std::string::npos) << transcript;
    EXPECT_EQ(transcript.find("MAIL"), std::string::npos) << transcript;
    EXPECT_EQ(server.Credentials(), "");
    EXPECT_FALSE(std::filesystem::exists(server.Message(1, ".att0")));
    // Long lines whole, as the log ring continues them.
    const std::string log = std::regex_replace(EngineLog(), std::regex("\n[0-9:.]+ \\+ "), "");
    EXPECT_NE(log.find("@ Email To: office@example.org Error " + std::to_string(kMailNotEncrypted)), std::string::npos)
        << log;
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
  }
}

}  // namespace
}  // namespace movrafax
