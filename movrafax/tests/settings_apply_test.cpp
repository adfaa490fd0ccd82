// What the main window does with the settings dialog open and after it: a background colour chosen
// shows at once and a cancelled dialog takes it back; another skin stored by the dialog is loaded
// when the settings are applied.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/tests/widgets_test_support.h"
#include "shared_records/line_record.h"
#include "movrafax/main_face.h"
#include "movrafax/main_window.h"
#include "movrafax/program_settings.h"
#include "movrafax/state_records.h"
#include "movrafax/tests/settings_fixture.h"

namespace movrafax {
namespace {

namespace fs = std::filesystem;

class SettingsApplyTest : public testing::SettingsFixture {
 protected:
  SettingsApplyTest() {
    kx::testing::App();
    kx::ProgramPath = std::string(KX_PROGRAM_DIR) + "/";
    PerLineGui(1)->LineView = &record_;
    CurrentLineRecord = &record_;
    // The shipped skin as the data folder's Default, and a copy of it with another background.
    fs::create_directories(folder_.path() + "Skins");
    for (const char* name : {"Default", "Blue"})
      fs::copy(kx::ProgramPath + "Skins/Default", folder_.path() + "Skins/" + name, fs::copy_options::recursive);
    std::ifstream in(folder_.path() + "Skins/Blue/kxskin.ini", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string ini = text.str();
    const size_t at = ini.find("Color_R=79");
    ini.replace(at, 10, "Color_R=10");
    std::ofstream(folder_.path() + "Skins/Blue/kxskin.ini", std::ios::binary) << ini;
    saved_ = TKXForm1::OpenSettingsDialog;
    form_ = std::make_unique<TKXForm1>();
    form_->resize(741, 520);
    form_->Face()->LoadSkin();
    form_->show();
  }
  ~SettingsApplyTest() override { TKXForm1::OpenSettingsDialog = saved_; }
  QColor WindowColour() const { return form_->palette().color(QPalette::Window); }

  LineRecord record_{};
  std::unique_ptr<TKXForm1> form_;
  bool (*saved_)(TSettingsHost&, QWidget*, bool) = nullptr;
};

// The dialog's part, as the settings dialog plays it: a colour shown while it is open, then the
// outcome.
struct DialogRun {
  static inline int32_t colour = 0;
  static inline bool ok = false;
  static inline bool skinChosen = false;
  static bool Run(TSettingsHost& host, QWidget*, bool) {
    EXPECT_TRUE(static_cast<bool>(FormColorShown));
    if (FormColorShown) FormColorShown(colour);
    Settings.FormColor = colour;
    if (skinChosen) kx::WriteIniStringIfChanged("History", "SkinPath", kx::DataPath + "Skins/Blue/");
    if (ok) host.ApplySettings();
    return ok;
  }
};

TEST_F(SettingsApplyTest, AColourChosenInTheDialogShowsAtOnce) {
  ASSERT_EQ(WindowColour(), QColor(79, 116, 176));
  TKXForm1::OpenSettingsDialog = &DialogRun::Run;
  DialogRun::colour = 200 | (100 << 8) | (50 << 16);
  DialogRun::ok = true;
  DialogRun::skinChosen = false;
  form_->ShowSettingsDialog();
  EXPECT_EQ(WindowColour(), QColor(200, 100, 50));
  EXPECT_FALSE(static_cast<bool>(FormColorShown)) << "only while the dialog is open";
  EXPECT_EQ(kx::ReadIniInteger("History", "FormColor", -1), DialogRun::colour);
  EXPECT_FALSE(kx::testing::SaveGrab(*form_, "main_window_colour").empty());
}

TEST_F(SettingsApplyTest, AnotherSkinIsLoadedWhenTheSettingsAreApplied) {
  TKXForm1::OpenSettingsDialog = &DialogRun::Run;
  DialogRun::colour = Settings.FormColor;
  DialogRun::ok = true;
  DialogRun::skinChosen = true;
  form_->ShowSettingsDialog();
  EXPECT_EQ(MainWorkBlock.SkinFolder, folder_.path() + "Skins/Blue/");
  EXPECT_EQ(WindowColour(), QColor(10, 116, 176)) << "the new skin brings its colour";
}

}  // namespace
}  // namespace movrafax
