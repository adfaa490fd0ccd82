// What every start of the main window writes for the other programs, on a settings file that an
// older version left: its stale keys go, and the log book, the message manager and the header
// line find the values they read.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/common/date_time.h"
#include "client/common/lang_unit.h"
#include "client/common/paths.h"
#include "client/common/product_names.h"
#include "client/common/tests/private_cups.h"
#include "movrafax/startup_steps.h"
#include "movrafax/tests/main_window_fixture.h"
#include "platform/ini/ini.h"

namespace movrafax {
namespace {

class StartupWrites : public testing::TMainWindowFixture {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(data_);
    platform::IniFile(data_ + "movrafax.ini").Update([](platform::IniEditor& e) {
      e.WriteString("Server", "Server", "office");
      e.WriteString("Snoop1", "SnoopSpeakAon", "0");
      e.WriteString("View", "BtnAlign", "2");
    });
    TMainWindowFixture::SetUp();
  }
  std::string Setting(const std::string& section, const std::string& key) const {
    return platform::IniFile(data_ + "movrafax.ini").ReadString(section, key, "\x01");
  }
};

// The first start after an update from an older version (the setup marked NewVersion, and no
// start of this version has written its program's version yet) forgets the window colour the old
// version kept, so that the new skin's colour shows; later starts keep the user's colour.
TEST_F(StartupWrites, TheFirstStartAfterAnUpdateTakesTheSkinsColourInsteadOfTheOldOne) {
  constexpr int32_t kOldColour = 0x123456;
  struct TCase {
    const char* what;
    bool newVersion;
    bool versionWritten;
    bool kept;
  };
  for (const TCase& c : {TCase{"after the update", true, false, false}, TCase{"a later start", true, true, true},
                         TCase{"no update", false, false, true}}) {
    SCOPED_TRACE(c.what);
    form_->close();
    form_.reset();
    platform::IniFile(data_ + "movrafax.ini").Update([&](platform::IniEditor& e) {
      e.WriteString("History", "FormColor", std::to_string(kOldColour));
      if (c.newVersion) e.WriteString("History", "NewVersion", "1");
      else e.DeleteKey("History", "NewVersion");
      if (!c.versionWritten) e.DeleteKey("History", "movrafax.exe");
    });
    form_ = std::make_unique<TKXForm1>();
    ASSERT_TRUE(form_->FormCreate({}));
    form_->show();
    const QColor old(0x56, 0x34, 0x12);  // the stored value is red, green, blue from the low byte up
    EXPECT_EQ(Setting("History", "FormColor") == std::to_string(kOldColour), c.kept) << Setting("History", "FormColor");
    EXPECT_EQ(form_->palette().color(QPalette::Window) == old, c.kept);
    EXPECT_NE(Setting("History", "movrafax.exe"), "\x01") << "the next start is no longer the first after the update";
  }
}

TEST_F(StartupWrites, TheStartWritesWhatTheOtherProgramsRead) {
  struct TCase {
    const char* section;
    const char* key;
    std::string value;
  };
  const kx::TFormatSettings& formats = kx::UserFormats();
  // The archive's name in the language of the start: the log book names its archive files so.
  const std::string archive = kx::LanguageName == "Russian" ? "Архив" : "Archive";
  for (const TCase& c : {TCase{"Report", "ArcName", archive}, TCase{"History", "Version", "6.1"},
                         TCase{"User", "NLines", "1"}, TCase{"User", "Client", "0"}, TCase{"View", "BtnAlign", "0"},
                         TCase{"Send", "HeaderDateFormat", formats.ShortDateFormat},
                         TCase{"Send", "HeaderTimeFormat", formats.TimeFormat}, TCase{"Snoop1", "SpeakAon", "0"},
                         TCase{"Snoop1", "SnoopSpeakAon", "\x01"}, TCase{"Server", "Server", "\x01"}})
    EXPECT_EQ(Setting(c.section, c.key), c.value) << c.section << " " << c.key;
  // The versions of the suite's programs, as the about box of each reads them.
  for (const char* program : {"movrafax.exe", "kxmanager.exe", "logbook.exe", "phonedesk.exe", "scripted.exe"}) {
    const std::string version = Setting("History", program);
    EXPECT_NE(version, "\x01") << program;
    EXPECT_FALSE(version.empty()) << program;
  }
  EXPECT_NE(Setting("History", "ProductVersion"), "\x01");
}

// A print server of the test's own, running before the window's first start asks it anything.
class FaxPrinterOffer : public StartupWrites {
 protected:
  kx::testing::TPrivateCups cups_{folder_.path()};
};

// A start without the fax printer's queue says so on the splash and offers to install it; Yes
// hands the install to the privileged helper. With the queue on the print server nothing is asked.
TEST_F(FaxPrinterOffer, AStartWithoutTheFaxPrinterOffersToInstallIt) {
  EXPECT_EQ(FaxPrinterInstallCommand(),
            (std::vector<std::string>{"pkexec", kx::ProgramPath + "kxelevation", "printer-reinstall"}));
  EXPECT_TRUE(std::filesystem::exists(kx::ProgramPath + "kxelevation"));
  std::filesystem::copy_file(std::string(KX_PROGRAM_DIR) + "/English.lng", data_ + "English.lng",
                             std::filesystem::copy_options::overwrite_existing);
  struct TCase {
    const char* what;
    const char* language;
    bool queue;
    int answer;
    const char* splash;
    const char* question;
    int installs;
  };
  const char* russian = "Виртуальный принтер MovraFax не установлен. Установить?";
  const char* splashRu = "Установка \"виртуального принтера\"...";
  const TCase cases[] = {
      {"yes", "Russian", false, kx::mrYes, splashRu, russian, 1},
      {"yes in English", "English", false, kx::mrYes, "Installing the \"virtual printer\"",
       "The virtual printer MovraFax is not installed. Install it?", 1},
      {"no", "Russian", false, kx::mrNo, splashRu, russian, 0},
      {"a start after the no", "Russian", false, kx::mrYes, nullptr, nullptr, 0},
      {"with the queue", "Russian", true, kx::mrYes, nullptr, nullptr, 0},
  };
  ASSERT_TRUE(cups_.Running()) << cups_.Log();
  cups_.AddFileQueue("Office");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    form_->close();
    form_.reset();
    if (c.queue) {
      cups_.AddFileQueue(std::string(kx::kFaxPrinterQueue));
      platform::IniFile(data_ + "movrafax.ini").WriteString("History", "AskPrinterInstall", "1");
    }
    platform::IniFile(data_ + "movrafax.ini").WriteString("User", "Language", c.language);
    int installs = 0;
    FaxPrinterInstaller = [&] { ++installs; };
    std::vector<std::string> splash;
    boxes_.clear();
    answer_ = c.answer;
    form_ = std::make_unique<TKXForm1>();
    form_->OnSplashText = [&](const std::string& text) { splash.push_back(text); };
    ASSERT_TRUE(form_->FormCreate({}));
    FaxPrinterInstaller = {};
    EXPECT_EQ(boxes_, c.question ? std::vector<std::string>{c.question} : std::vector<std::string>{});
    EXPECT_EQ(installs, c.installs);
    const bool declined = c.what == std::string("no") || c.what == std::string("a start after the no");
    EXPECT_EQ(Setting("History", "AskPrinterInstall") == "0", declined) << "No is kept";
    EXPECT_EQ(std::count(splash.begin(), splash.end(), c.splash ? c.splash : splashRu), c.splash ? 1 : 0)
        << ::testing::PrintToString(splash);
    form_->show();
  }
  kx::LanguageName = "Russian";
  kx::SetLanguageFlags();
  kx::LangIni.reset();
}

}  // namespace
}  // namespace movrafax
