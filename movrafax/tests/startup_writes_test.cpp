// What every start of the main window writes for the other programs, on a settings file that an
// older version left: its stale keys go, and the log book, the message manager and the header
// line find the values they read.
#include <gtest/gtest.h>

#include <string>

#include "client/common/date_time.h"
#include "client/common/lang_unit.h"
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

}  // namespace
}  // namespace movrafax
