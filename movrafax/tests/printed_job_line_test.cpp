// Documents printed from another program to the fax printer of a private CUPS, reaching the real
// main program on the real engine: the wizard opens with the printed fax, whose pages are the
// PDF's as poppler renders them, and its Cancel offers to delete it; after "/MS" the next printed
// job goes to the faxsim remote at once, with no wizard. A PDF and a text file chosen in the
// wizard take the same road back into it and, sent from there, reach the remote as their pages.
//
// Run as root (as CI does), cupsd runs the fax printer's backend as root, which converts each job
// as the user who printed it and hands it to that user's main program. Here that user is
// "nobody": the test starts the print server as root and then runs as nobody (keeping root as
// its saved user to end the server at the end). Run as another user, everything runs as that user.
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cups/cups.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "client/common/desktop_app.h"
#include "client/common/message_dialogs.h"
#include "client/common/tests/tool_output.h"
#include "client/common/tests/widgets_test_support.h"
#include "install/common/tests/install_test_support.h"
#include "shared_records/line_record.h"
#include "movrafax/main_window.h"
#include "movrafax/send_handover.h"
#include "movrafax/send_wizard/send_dialog.h"
#include "movrafax/settings/param_dialog.h"
#include "movrafax/state_records.h"
#include "movrafax/switches.h"
#include "movrafax/tests/run_support.h"
#include "movrafax/tests/widget_driving.h"
#include "movrafax/tests/wizard_test_support.h"
#include "platform/ini/ini.h"
#include "platform/lock/named_mutex.h"
#include "platform/process/run_command.h"
#include "platform/testing/test_env.h"
#include "tools/faxsim/faxsim_client.h"

namespace movrafax {
namespace {

namespace fs = std::filesystem;
using kxinstall::testing::Exec;
using platform::testing::ScopedEnv;
using testing::ReadTiffPages;
using TPages = std::vector<std::vector<std::vector<uint8_t>>>;

constexpr int kComPort = 9;

// Two pages of text as CUPS sets it, in lines of its fixed font.
std::string TextLines() {
  std::string text = "Quarterly figures of the four offices\n\n";
  for (int line = 1; line <= 80; ++line)
    text += "Line " + std::to_string(line) + ": North " + std::to_string(1000 + 7 * line) + "  South " +
            std::to_string(900 + 3 * line) + "  East " + std::to_string(1500 + line) + "  West 700\n";
  return text;
}

constexpr const char* kTwoPages = R"(%!PS
<< /PageSize [595 842] >> setpagedevice
/Helvetica findfont 40 scalefont setfont
72 720 moveto (Printed page one) show
72 420 220 160 rectfill
newpath 380 300 90 0 360 arc 10 setlinewidth stroke
gsave 330 480 translate 160 160 scale 8 8 1 [8 0 0 8 0 0] {<AA55AA55AA55AA55>} image grestore
showpage
/Times-Roman findfont 32 scalefont setfont
72 720 moveto (The second printed page) show
6 setlinewidth newpath 72 72 moveto 520 640 lineto stroke
100 200 360 36 rectfill
showpage
)";

// The rows of a raw PBM as the TIFF reader gives them (packed, 1 black).
std::vector<std::vector<uint8_t>> ReadPbmRows(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  uint32_t width = 0, height = 0;
  in >> magic >> std::ws;
  while (in.peek() == '#') in.ignore(1 << 20, '\n');
  in >> width >> height;
  in.get();
  std::vector<std::vector<uint8_t>> rows(height, std::vector<uint8_t>((width + 7) / 8));
  for (auto& row : rows) in.read(reinterpret_cast<char*>(row.data()), static_cast<std::streamsize>(row.size()));
  if (magic != "P4" || !in) rows.clear();
  return rows;
}

bool Black(const std::vector<std::vector<uint8_t>>& rows, size_t x, size_t y) {
  return y < rows.size() && x / 8 < rows[y].size() && (rows[y][x / 8] & (0x80u >> (x % 8)));
}

class PrintedJobsOnTheLine : public ::testing::Test {
 protected:
  void SetUp() override {
    // The print server's users reach its folders whatever mask a program before set.
    umask_ = umask(022);
    asRoot_ = geteuid() == 0;
    const struct passwd* user = asRoot_ ? getpwnam("nobody") : getpwuid(geteuid());
    ASSERT_NE(user, nullptr);
    jobUser_ = user->pw_name;
    uid_ = user->pw_uid;
    gid_ = user->pw_gid;
    for (const char* tool : {"/usr/sbin/cupsd", "/usr/sbin/lpadmin", "/usr/bin/lp", "/usr/bin/gs", "/usr/bin/pdftoppm",
                             "/usr/lib/cups/filter/pdftopdf", "/usr/lib/cups/filter/gstoraster"})
      ASSERT_TRUE(fs::exists(tool)) << tool << " is missing (scripts/packages.txt installs it)";
    fs::permissions(root_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
    MakeProgramFolder();
    MakeUserFolders();
    MakePdf();
    MakeText();
    MakeServer();
    {
      // The helper adds the queue as the installer does, with this server's folders.
      ScopedEnv serverBin("CUPS_SERVERBIN", server_ + "serverbin");
      ScopedEnv serverRoot("CUPS_SERVERROOT", server_ + "etc");
      ScopedEnv programFolder("KX_PROGRAM_DIR", programs_.substr(0, programs_.size() - 1));
      const kxinstall::testing::TCommand installed = Exec({programs_ + "kxelevation", "printer-install"});
      ASSERT_EQ(installed.code, 0) << installed.out << cups_->Log();
    }
    if (asRoot_) {
      for (const auto& entry : fs::recursive_directory_iterator(home_))
        ASSERT_EQ(lchown(entry.path().c_str(), uid_, gid_), 0) << entry.path();
      ASSERT_EQ(chown(home_.c_str(), uid_, gid_), 0);
      // Root stays the saved user, to end the print server at the end.
      groups_.resize(static_cast<size_t>(std::max(getgroups(0, nullptr), 0)));
      groups_.resize(static_cast<size_t>(std::max(getgroups(static_cast<int>(groups_.size()), groups_.data()), 0)));
      ASSERT_EQ(setgroups(0, nullptr), 0);
      ASSERT_EQ(setresgid(gid_, gid_, 0), 0);
      ASSERT_EQ(setresuid(uid_, uid_, 0), 0);
      dropped_ = true;
    }

    kx::testing::App();
    // The window's messages (the hand-overs, the wizard's opening) come through the pump.
    units_ = std::make_unique<kx::TDesktopUnits>();
    kx::SetMessageBoxDouble([this](const kx::TMessageBoxRequest& request) {
      boxes_.push_back(request.text);
      return kx::mrYes;
    });
    SendRequest = TSendRequestState();
    ASSERT_TRUE(instance_.Acquire("movrafax"));
    std::string error;
    ASSERT_TRUE(remote_.Start({"--mode", "answer", "--rx", received_, "--ident", "FAXSIM REMOTE", "--link", line_,
                               "--timeout", "300"},
                              &error))
        << error;
    form_ = std::make_unique<TKXForm1>();
    ASSERT_TRUE(form_->FormCreate({})) << ::testing::PrintToString(boxes_);
    form_->show();
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return PerLineGui(1)->LineView && PerLineGui(1)->LineView->engineWindow != 0; }, 30000));
  }

  void TearDown() override {
    // The engine has taken the last command: the close's end command is not written over it.
    (void)QTest::qWaitFor([] { return !CurrentLineRecord || CurrentLineRecord->commandPending == 0; }, 10000);
    if (form_) form_->close();
    form_.reset();
    units_.reset();
    kx::SetMessageBoxDouble({});
    EXPECT_TRUE(testing::WaitFor([] { return testing::OurEngines().empty(); }, std::chrono::seconds(30)))
        << "the engine ends with the main program";
    if (dropped_) {
      EXPECT_EQ(setresuid(0, 0, 0), 0);
      EXPECT_EQ(setresgid(0, 0, 0), 0);
      EXPECT_EQ(setgroups(groups_.size(), groups_.data()), 0);
      dropped_ = false;
    }
    // The server's log is its own user's.
    if (HasFailure() && cups_) std::printf("%s\n", cups_->Log().c_str());
    for (const auto& [name, picture] : grabs_) {
      const QString folder = QString(KX_BINARY_DIR) + "/test-artifacts";
      QDir().mkpath(folder);
      picture.save(folder + "/" + QString::fromStdString(name) + ".png");
    }
    cups_.reset();
    cupsSetServer(nullptr);
    umask(umask_);
    platform::testing::EndNamespaceProcesses(namespace_);
    platform::testing::RemoveSharedObjects(namespace_);
  }

  // The programs the fax printer runs, copied, so that the print server's users reach them
  // wherever the build lies.
  void MakeProgramFolder() {
    fs::create_directories(programs_);
    for (const char* file : {"prnbridge32", "movrafax", "libkxcore32.so", "libkxplatform.so", "libkxprtstp.so",
                             "kxelevation", "rastertomovrafax", "movrafax-backend", "MovraFax.ppd"})
      fs::copy_file(std::string(KX_PROGRAM_DIR) + "/" + file, programs_ + file);
    // CUPS runs a backend that only its owner may run as root.
    fs::permissions(programs_ + "movrafax-backend", fs::perms::owner_all);
  }

  void MakeUserFolders() {
    fs::create_directories(data_ + "Spool");
    fs::create_directories(data_ + "Out");
    fs::permissions(runtime_, fs::perms::owner_all);
    if (asRoot_) {
      ASSERT_EQ(chown(runtime_.c_str(), uid_, gid_), 0);
    }
    movrafax::testing::RegisterSuite(registry_, data_);
    platform::IniFile(data_ + "movrafax.ini").Update([&](platform::IniEditor& e) {
      e.WriteString("Modem1", "COMPort", std::to_string(kComPort));
      e.WriteString("Modem1", "COMDevice", line_);
      e.WriteString("Modem1", "Protocol", "1");
      e.WriteString("User1", "phone", "MOVRAFAX PRINTED");
      e.WriteString("Receive1", "AutoReceive", "0");
      e.WriteString("Send", "SendPath", data_ + "Out/");
      e.WriteString("Send", "PrintFileNameFormat", "17");  // the job's title names the fax document
      e.WriteString("History", "ConfirmStart", "0");
      e.WriteString("History", "ShowTips1", "0");
      e.WriteString("User", "Language", "Russian");
      e.WriteString("User", "HeaderOff", "1");  // the remote's pages are compared with the printed fax
    });
    fs::permissions(home_, fs::perms::owner_all);
  }

  void MakePdf() {
    std::ofstream(root_.path() + "/doc.ps") << kTwoPages;
    const kxinstall::testing::TCommand made = Exec({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                                                    "-sOutputFile=" + pdf_, root_.path() + "/doc.ps"});
    ASSERT_EQ(made.code, 0) << made.out;
    fs::permissions(pdf_, fs::perms::others_read, fs::perm_options::add);
    // The reference: poppler's rendering of each page at the fax resolution.
    fs::create_directories(reference_);
    const kxinstall::testing::TCommand rendered =
        Exec({"pdftoppm", "-mono", "-rx", "204", "-ry", "196", pdf_, reference_ + "page"});
    ASSERT_EQ(rendered.code, 0) << rendered.out;
  }

  // A text file, and its reference: the PDF that CUPS's text filter sets from it for the fax
  // printer's page description, as poppler renders it at the fax resolution.
  void MakeText() {
    std::ofstream(text_) << TextLines();
    fs::permissions(text_, fs::perms::others_read, fs::perm_options::add);
    platform::CommandOutput typeset;
    {
      ScopedEnv ppd("PPD", programs_ + "MovraFax.ppd");
      ScopedEnv type("CONTENT_TYPE", "text/plain");
      // As the print server runs it for a job: its font follows the character set.
      ScopedEnv charset("CHARSET", "utf-8");
      ASSERT_EQ(platform::RunCommand({"/usr/lib/cups/filter/texttopdf", "1", "user", "text", "1", "", text_}, &typeset,
                                     60000),
                0)
          << typeset.err;
    }
    const std::string pdf = root_.path() + "/text.pdf";
    std::ofstream(pdf, std::ios::binary) << typeset.out;
    fs::create_directories(textReference_);
    const kxinstall::testing::TCommand rendered =
        Exec({"pdftoppm", "-mono", "-rx", "204", "-ry", "196", pdf, textReference_ + "page"});
    ASSERT_EQ(rendered.code, 0) << rendered.out;
  }

  void MakeServer() {
    cups_ = std::make_unique<kxinstall::testing::TPrivateCups>(server_);
    fs::create_symlink(programs_ + "rastertomovrafax", server_ + "serverbin/filter/rastertomovrafax");
    fs::create_symlink(programs_ + "movrafax-backend", server_ + "serverbin/backend/movrafax");
    client_ = std::make_unique<ScopedEnv>("CUPS_SERVER", cups_->server());
    // The program prints in this process, which may have asked another test's server already.
    cupsSetServer(cups_->server().c_str());
    ASSERT_TRUE(cups_->Start("LogLevel debug\n",
                             "FileDevice Yes\nSetEnv KX_PROGRAM_DIR " + programs_.substr(0, programs_.size() - 1) +
                                 "\nSetEnv KX_REGISTRY_FILE " + registry_ + "\nSetEnv KX_NAMESPACE " + namespace_ +
                                 "\nSetEnv XDG_RUNTIME_DIR " + runtime_ + "\n"))
        << cups_->Log();
  }

  // `lp -d MovraFax` as the user, with `title` naming the fax document; its path.
  std::string Print(const std::string& title) {
    const kxinstall::testing::TCommand printed = Exec({"lp", "-d", "MovraFax", "-U", jobUser_, "-t", title, pdf_});
    EXPECT_EQ(printed.code, 0) << printed.out;
    return data_ + "Out/" + title + ".tif";
  }

  // The pages of the printed fax against poppler's: as many, each within a few pixels of it.
  void ExpectPagesOfThePdf(const TPages& fax) { ExpectPagesOf(fax, reference_, 0); }
  // A pixel differs where it is black on one page with no black pixel `reach` pixels around it
  // on the other. The print server's Ghostscript fills every pixel a path touches, poppler only
  // those whose centre it covers: text in thin strokes comes out a pixel bolder, so it is
  // compared with a reach of one, and a little more of it may differ.
  void ExpectPagesOf(const TPages& fax, const std::string& referenceFolder, int reach) {
    std::vector<std::string> references;
    for (const auto& entry : fs::directory_iterator(referenceFolder)) references.push_back(entry.path().string());
    std::sort(references.begin(), references.end());
    ASSERT_EQ(fax.size(), references.size());
    const auto near = [reach](const std::vector<std::vector<uint8_t>>& rows, size_t x, size_t y) {
      for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
          if (Black(rows, x + static_cast<size_t>(dx), y + static_cast<size_t>(dy))) return true;
      return false;
    };
    for (size_t p = 0; p < fax.size(); ++p) {
      const auto reference = ReadPbmRows(references[p]);
      const auto& page = fax[p];
      ASSERT_FALSE(reference.empty()) << references[p];
      ASSERT_FALSE(page.empty());
      EXPECT_LE(page.size(), reference.size() + 2) << "page " << p + 1;
      EXPECT_GE(page.size() + 2, reference.size()) << "page " << p + 1;
      const size_t width = page[0].size() * 8;
      size_t black = 0, differing = 0;
      for (size_t y = 0; y < std::max(page.size(), reference.size()); ++y)
        for (size_t x = 0; x < width; ++x) {
          black += Black(reference, x, y);
          differing += (Black(reference, x, y) && !near(page, x, y)) || (Black(page, x, y) && !near(reference, x, y));
        }
      std::printf("page %zu: %zu of %zu black pixels differ from poppler's\n", p + 1, differing, black);
      EXPECT_GT(black, 20000u) << "page " << p + 1 << " has its drawing";
      EXPECT_LE(differing, black / (reach == 0 ? 50 : 10)) << "page " << p + 1;
    }
  }

  platform::testing::TempFolder root_;
  std::string home_ = root_.path() + "/home/";
  std::string data_ = home_ + "data/";
  std::string registry_ = home_ + "registry.ini";
  // One runtime folder for the process: the window layer keeps the one it started with.
  static const std::string& RuntimeFolder() {
    static auto* folder = new platform::testing::TempFolder;
    return folder->path();
  }
  std::string runtime_ = RuntimeFolder();
  std::string line_ = home_ + "line";
  std::string received_ = home_ + "remote.tif";
  std::string programs_ = root_.path() + "/programs/";
  std::string server_ = root_.path() + "/cups/";
  std::string pdf_ = root_.path() + "/doc.pdf";
  std::string reference_ = root_.path() + "/reference/";
  std::string text_ = root_.path() + "/figures.txt";
  std::string textReference_ = root_.path() + "/text-reference/";
  std::string namespace_ = platform::testing::UniqueNamespace("t");
  ScopedEnv registryFile_{"KX_REGISTRY_FILE", registry_};
  ScopedEnv runtimeFolder_{"XDG_RUNTIME_DIR", runtime_};
  ScopedEnv objects_{"KX_NAMESPACE", namespace_};
  ScopedEnv service_{"KX_SERVICE_RUNTIME_DIR", std::nullopt};
  ScopedEnv homeFolder_{"HOME", home_};
  ScopedEnv telephony_{"KX_TELEPHONY_FILE", root_.path() + "/no-telephony.ini"};
  ScopedEnv platform_{"QT_QPA_PLATFORM", "offscreen"};
  ScopedEnv display_{"DISPLAY", std::nullopt};
  ScopedEnv wayland_{"WAYLAND_DISPLAY", std::nullopt};
  // The CUPS tools' answers are read as they word them in English.
  ScopedEnv messages_{"LC_MESSAGES", std::nullopt};
  bool asRoot_ = false, dropped_ = false;
  std::string jobUser_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  std::vector<gid_t> groups_;
  mode_t umask_ = 022;
  std::unique_ptr<kxinstall::testing::TPrivateCups> cups_;
  std::unique_ptr<ScopedEnv> client_;
  platform::SingleInstanceLock instance_;
  faxsim::BenchProcess remote_;
  std::unique_ptr<kx::TDesktopUnits> units_;
  std::unique_ptr<TKXForm1> form_;
  std::vector<std::string> boxes_;
  std::vector<std::pair<std::string, QImage>> grabs_;
};

TEST_F(PrintedJobsOnTheLine, APrintedPdfOpensTheWizardWithItsFaxAndCancelOffersToDeleteIt) {
  std::string shown;
  bool wizardSeen = false;
  TPages fax;
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, [&] {
    TSendDialog* wizard = form_->SendDialog();
    wizardSeen |= wizard != nullptr;
    if (!wizard || !wizard->isVisible() || !shown.empty()) return;
    // The document box of the wizard's sheet names the chosen file, as the user sees it.
    const auto* box = wizard->findChild<QComboBox*>("cbSendFileName");
    if (!box || box->toolTip().isEmpty()) return;
    shown = box->toolTip().toStdString();
    fax = ReadTiffPages(shown);
    grabs_.emplace_back("printed_job_wizard", wizard->grab().toImage());
    QTest::mouseClick(wizard->findChild<QPushButton*>("CancelBtn"), Qt::LeftButton);
  });
  user.start(100);
  const std::string document = Print("Quarterly report");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.empty() && !form_->SendDialog(); }, 180000))
      << "wizard " << wizardSeen << ", start mode " << SendRequest.StartMode << ", prepared "
      << MainWorkBlock.CommandLineDocument << ", current " << CurrentLineBlock.LastFileName;
  user.stop();
  EXPECT_EQ(shown, document);
  ExpectPagesOfThePdf(fax);
  EXPECT_EQ(boxes_, std::vector<std::string>{"Удалить подготовленное факсимильное сообщение?"});
  EXPECT_FALSE(fs::exists(document)) << "Yes deleted the prepared fax";
  QTest::qWait(500);
  EXPECT_TRUE(form_->isVisible()) << "the program was not started for this job: it stays";
}

TEST_F(PrintedJobsOnTheLine, AfterManualSendModeTheNextPrintedJobGoesToTheLineWithoutTheWizard) {
  platform::testing::Child second({std::string(KX_PROGRAM_DIR) + "/movrafax", "/MS"});
  ASSERT_TRUE(second.started());
  int code = -1;
  (void)QTest::qWaitFor(
      [&] { return (code = platform::testing::WaitForExit(second, std::chrono::milliseconds(1))) != -1; }, 10000);
  EXPECT_EQ(code, 0) << "a second instance hands over and ends";
  ASSERT_TRUE(QTest::qWaitFor([] { return SwitchRequests.ManualSendMode; }, 5000));
  const auto* label = form_->findChild<QLabel*>("lbDemo");
  ASSERT_TRUE(QTest::qWaitFor([&] { return label && label->isVisible(); }, 2000));
  EXPECT_EQ(label->text().toStdString(), "Режим передачи при установленном соединении");
  grabs_.emplace_back("manual_send_mode", form_->grab().toImage());

  bool wizardSeen = false;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (TSendDialog* wizard = form_->SendDialog()) {
      wizardSeen = true;
      wizard->reject();
    }
  });
  watcher.start(50);
  const std::string document = Print("Sent at once");
  std::optional<faxsim::RemoteResult> result;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (result = remote_.WaitResult(1)).has_value(); }, 150000))
      << "the remote reported nothing; " << ::testing::PrintToString(boxes_) << " state "
      << CurrentLineRecord->lineState << ", status " << CurrentLineRecord->statusCode << ", prepared "
      << MainWorkBlock.CommandLineDocument << ", current " << CurrentLineBlock.LastFileName << ", start mode "
      << SendRequest.StartMode;
  watcher.stop();
  EXPECT_FALSE(wizardSeen);
  EXPECT_EQ(result->Number("completion"), 0) << result->Text("text");
  const TPages sent = ReadTiffPages(document);
  ExpectPagesOfThePdf(sent);
  EXPECT_EQ(ReadTiffPages(received_), sent) << "the remote received the printed fax";
  EXPECT_TRUE(SwitchRequests.ManualSendMode) << "the mode stays on";
  // The session is over; the connection the user set up stays his (ready to break).
  EXPECT_TRUE(QTest::qWaitFor([] { return !WT_LineBusyWithSession(); }, 30000))
      << "state " << CurrentLineRecord->lineState << ", status " << CurrentLineRecord->statusCode;
  for (const std::string& box : boxes_) ADD_FAILURE() << box;
}

// The naming page's outgoing settings name the printed fax: the printed document's own name from
// the job's title, without its folders, its extension and the text to leave out, then the date in
// the picture the page offers, as its sample shows it.
TEST_F(PrintedJobsOnTheLine, APrintedDocumentIsNamedByTheOutgoingSettingsOfTheNamingPage) {
  std::string sample;
  {
    TParamDialog dialog(*form_, form_.get());
    dialog.Prepare(0);
    dialog.show();
    const auto set = [&](const char* name, bool on) {
      auto* box = dialog.findChild<QCheckBox*>(name);
      ASSERT_NE(box, nullptr) << name;
      if (box->isChecked() != on) QTest::mouseClick(box, Qt::LeftButton);
      EXPECT_EQ(box->isChecked(), on) << name;
    };
    set("cbUseDocName", true);
    set("cbExtractFileName", true);
    set("cbDelFileExt", true);
    set("cbUseDate", true);
    set("cbUseOldID", false);
    dialog.findChild<QLineEdit*>("edDelText")->setText(" copy");
    auto* dates = dialog.findChild<QComboBox*>("cbDateOut");
    dates->setCurrentIndex(dates->findText("MM-dd-yyyy"));
    sample = dialog.findChild<QLabel*>("lbDateOutEx")->text().toStdString();
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted) << ::testing::PrintToString(boxes_);
  }
  ASSERT_FALSE(sample.empty());
  std::string shown;
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, [&] {
    TSendDialog* wizard = form_->SendDialog();
    if (!wizard || !wizard->isVisible() || !shown.empty()) return;
    const auto* box = wizard->findChild<QComboBox*>("cbSendFileName");
    if (!box || box->toolTip().isEmpty()) return;
    shown = box->toolTip().toStdString();
    QTest::mouseClick(wizard->findChild<QPushButton*>("CancelBtn"), Qt::LeftButton);
  });
  user.start(100);
  Print(home_ + "Reports/Quarterly report copy.pdf");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.empty() && !form_->SendDialog(); }, 180000))
      << "prepared " << MainWorkBlock.CommandLineDocument << ", current " << CurrentLineBlock.LastFileName;
  user.stop();
  EXPECT_EQ(shown, data_ + "Out/Quarterly report {" + sample + "}.tif");
}

// A PDF that another program made and a plain text file, chosen in the wizard, go to the fax
// printer, come back into the open wizard as a fax, and sent from there reach the remote as their
// pages; the default printer stays as it was.
class DocumentsChosenInTheWizard : public PrintedJobsOnTheLine, public ::testing::WithParamInterface<bool> {};

TEST_P(DocumentsChosenInTheWizard, AreConvertedOnTheFaxPrinterAndArriveAsTheirPages) {
  const bool text = GetParam();
  const std::string source = text ? text_ : pdf_;
  const std::string before = kx::testing::ToolOutput("LC_ALL=C lpstat -d 2>&1");
  TSendDialog::OpenDocumentDialog = [&](const std::string&, int) { return source; };
  std::string converted;
  bool sent = false;
  QTimer::singleShot(0, [&] {
    TSendDialog* wizard = form_->SendDialog();
    ASSERT_NE(wizard, nullptr);
    const auto* box = wizard->findChild<QComboBox*>("cbSendFileName");
    ASSERT_NE(box, nullptr);
    testing::Click(wizard, "btnOpenFile");
    // The wizard stays open until the fax printer's fax comes back into it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->toolTip().startsWith(QString::fromStdString(data_ + "Out/")); },
                                180000))
        << "chosen " << box->toolTip().toStdString() << ", prepared " << MainWorkBlock.CommandLineDocument
        << ", boxes " << ::testing::PrintToString(boxes_);
    converted = box->toolTip().toStdString();
    grabs_.emplace_back(text ? "wizard_printed_text" : "wizard_printed_pdf", wizard->grab().toImage());
    testing::Click(wizard, "NextBtn");
    testing::Click(wizard, "sbAutoTrans");
    testing::Type(wizard, "cbPhone", "5551234");
    sent = true;
    testing::Click(wizard, "NextBtn");
    if (wizard->isVisible()) wizard->reject();
  });
  QTest::keyClick(form_.get(), Qt::Key_F5);
  TSendDialog::OpenDocumentDialog = {};
  ASSERT_TRUE(sent);
  std::optional<faxsim::RemoteResult> result;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (result = remote_.WaitResult(1)).has_value(); }, 150000))
      << "the remote reported nothing; " << ::testing::PrintToString(boxes_) << " state "
      << CurrentLineRecord->lineState << ", status " << CurrentLineRecord->statusCode;
  EXPECT_EQ(result->Number("completion"), 0) << result->Text("text");
  const TPages fax = ReadTiffPages(converted);
  ExpectPagesOf(fax, text ? textReference_ : reference_, text ? 1 : 0);
  EXPECT_EQ(ReadTiffPages(received_), fax) << "the remote received the converted fax";
  EXPECT_EQ(kx::testing::ToolOutput("LC_ALL=C lpstat -d 2>&1"), before);
  for (const std::string& box : boxes_) ADD_FAILURE() << box;
}

INSTANTIATE_TEST_SUITE_P(Kind, DocumentsChosenInTheWizard, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Text" : "Pdf"; });

}  // namespace
}  // namespace movrafax
