// The send window after its Dial key: while the line is off hook, the key that sends on the
// connected line blinks its caption, and gets it back once the line is on hook again.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <set>
#include <string>

#include "client/common/lang_unit.h"
#include "client/common/tests/widgets_test_support.h"
#include "movrafax/send_wizard/send_dialog.h"
#include "movrafax/tests/main_window_fixture.h"
#include "client/common/tests/widget_input.h"

namespace movrafax {
namespace {

using ManualSendPrompt = testing::TMainWindowFixture;

// The test plays the engine: it writes `lineState` and `statusCode` into the shared record and
// calls the window's tick by hand, so blinking is measured in ticks, not in time.
TEST_F(ManualSendPrompt, TheSendWindowsManualKeyBlinksWhileTheDialledLineIsOffHook) {
  struct TCase {
    const char* language;
    const char* caption;
  };
  std::filesystem::copy_file(std::string(KX_PROGRAM_DIR) + "/English.lng", data_ + "English.lng",
                             std::filesystem::copy_options::overwrite_existing);
  for (const TCase& c : {TCase{"Russian", "Передать без набора номера"}, TCase{"English", "Send without dialling"}}) {
    SCOPED_TRACE(c.language);
    platform::IniFile(data_ + "movrafax.ini").WriteString("User", "Language", c.language);
    form_->ReloadLanguage(false);
    Record()->lineState = 0;
    Record()->statusCode = 0;
    // Captions seen over `ticks` ticks of the main window.
    auto captionsOver = [&](QPushButton* key, int ticks) {
      std::set<std::string> seen;
      for (int i = 0; i < ticks; ++i) {
        // The caption is read after each tick, so a steady key yields a set of one text and a
        // blinking key two, the empty string being its blank phase.
        form_->timerModemTimer();
        seen.insert(key->text().toStdString());
      }
      return seen;
    };
    PressAndDrive(Qt::Key_F5, Qt::AltModifier, [this] { return form_->SendDialog(); }, [&](TSendDialog& w) {
      auto* manual = Find<QPushButton>(w, "bbManualTrans");
      ASSERT_NE(manual, nullptr);
      EXPECT_EQ(manual->text().toStdString(), c.caption);
      // Status 600 alone, before Dial was pressed, must leave the caption steady.
      Record()->statusCode = 600;
      EXPECT_EQ(captionsOver(manual, 15), std::set<std::string>{c.caption}) << "no Dial yet: nothing blinks";

      Record()->statusCode = 0;
      kx::testing::Type(&w, "cbPhone2", "5551234");
      Click(w, "bbDial");
      Record()->lineState = 2;
      Record()->statusCode = 600;
      // Equality of the sets needs both phases within 15 ticks and rejects any third text.
      EXPECT_EQ(captionsOver(manual, 15), (std::set<std::string>{"", c.caption})) << "off hook after Dial: it blinks";
      while (!manual->text().isEmpty()) form_->timerModemTimer();
      // The loop above stops in the blank phase, so the picture shows the key without its caption.
      EXPECT_FALSE(kx::testing::SaveGrab(w, std::string("send_window_manual_prompt_") + c.language).empty());
      Record()->statusCode = 602;
      EXPECT_EQ(captionsOver(manual, 15), (std::set<std::string>{"", c.caption})) << "on the speakerphone too";

      Record()->lineState = 0;
      Record()->statusCode = 0;
      // The line may go on hook during a blank phase; these eight ticks give the window time to
      // restore the caption, and what they collect is ignored.
      captionsOver(manual, 8);
      EXPECT_EQ(manual->text().toStdString(), c.caption) << "on hook: the caption is back";
      EXPECT_EQ(captionsOver(manual, 15), std::set<std::string>{c.caption});
    });
  }
  // These globals outlive the fixture and the last pass leaves them English, so they are put back
  // for later tests in the process.
  kx::LanguageName = "Russian";
  kx::SetLanguageFlags();
  kx::LangIni.reset();
}

}  // namespace
}  // namespace movrafax
