#include "kxdrv32/core/settings/settings_writers.h"

#include <gtest/gtest.h>

#include "shared_records/line_record.h"
#include "kxdrv32/core/settings/engine_settings.h"
#include "kxdrv32/core/settings/settings_file.h"
#include "kxdrv32/core/tests/engine_fixture.h"

namespace {

using kxtest::EngineTest;

struct Posted {
  WindowId window;
  uint32_t message;
  intptr_t wParam, lParam;
};
std::vector<Posted> gPosted;
std::string gCaption;

class WritersTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    gPosted.clear();
    gCaption = "MovraFax & Voice - line 1";
    gWindowCalls.captionStartsWith = [](WindowId, std::string_view prefix) {
      return gCaption.rfind(prefix, 0) == 0;
    };
    gWindowCalls.post = [](WindowId w, uint32_t m, intptr_t wp, intptr_t lp) {
      gPosted.push_back({w, m, wp, lp});
      return true;
    };
    ctx_ = OneLine();
    ctx_->statusRecord = &record_;
    record_.mainWindow = 77;
    gEngine.settings.title = "MovraFax & Voice";
  }
  void TearDown() override {
    gWindowCalls = WindowCalls{};
    gLineSetup = LineSetupCalls{};
    EngineTest::TearDown();
  }
  std::string Key(const char* section, const char* key) {
    return ProfileString(SettingsFilePath(), section, key, "<none>", 255);
  }
  LineContext* ctx_ = nullptr;
  LineRecord record_{};
};

struct LimitCase {
  uint32_t cidCount;
  const char* cidText;
  uint32_t drCount;
  const char* drText;
  const char* cidExpected;
  const char* drExpected;
};

TEST_F(WritersTest, ModemLimitationsKeepTheTextOnlyWhereItCounts) {
  const LimitCase cases[] = {
      {1, "FSK", 1, "ABCD", "1", "1,ABCD"},
      {2, "FSK", 0, "ABCD", "2,FSK", "0"},
      {3, "", 2, "", "3", "2"},
  };
  for (const LimitCase& c : cases) {
    SaveModemLimitations(ctx_, c.cidCount, c.cidText, c.drCount, c.drText);
    EXPECT_EQ(Key("MovraDrv1", "CallerIdLimitations"), c.cidExpected);
    EXPECT_EQ(Key("MovraDrv1", "DistinctiveRingLimitations"), c.drExpected);
  }
  ctx_->enableFaxClass = 7;
  SaveEnableFaxClass(ctx_);
  EXPECT_EQ(Key("MovraDrv1", "EnableFaxClass"), "7");
}

TEST_F(WritersTest, WindowPlacementAndMessageNamesAreWritten) {
  WriteIni("[User]\r\nLanguage=ENGLISH\r\n");
  ctx_->settings.x = 11, ctx_->settings.tdY = -3;
  ctx_->settings.recPath = Path("In/");
  ctx_->settings.recFile = "f0000004.tif";
  ctx_->settings.wavFile = "v0000001.wav";
  Touch("In/f0000004.tif");
  gEngine.settings.inpFileNameFormat = 0x80;
  gEngine.wavRecordNumber = 12;
  SaveWindowPlacement(ctx_);
  EXPECT_EQ(Key("MovraDrv1", "X"), "11");
  EXPECT_EQ(Key("MovraDrv1", "tdY"), "-3");
  EXPECT_EQ(Key("Receive", "RecFile"), "f0000005.tif");
  EXPECT_EQ(Key("Receive", "WavFile"), "v0000001.wav");
  EXPECT_EQ(Key("Receive", "RecordNumber"), "5");
  EXPECT_EQ(Key("Receive", "WavRecordNumber"), "12");
  EXPECT_EQ(Key("User", "Language"), "ENGLISH");  // the rest of the file stays
}

TEST_F(WritersTest, AutoReceiveIsWrittenPostedAndApplied) {
  static int applied = 0;
  applied = 0;
  gLineSetup.postCommand = [](LineContext*, int command) { applied = command; };
  ctx_->settings.autoReceive = 1;
  SaveAutoReceive(ctx_);
  EXPECT_EQ(Key("Receive1", "AutoReceive"), "1");
  ASSERT_EQ(gPosted.size(), 1u);
  EXPECT_EQ(gPosted[0].window, 77u);
  EXPECT_EQ(gPosted[0].message, WM_ENGINE_SETTING_CHANGED);
  EXPECT_EQ(gPosted[0].wParam, 2);
  EXPECT_EQ(gPosted[0].lParam, 1);
  EXPECT_EQ(applied, kCommandApplySettings);
}

TEST_F(WritersTest, CommonContextWritesNoAutoReceive) {
  ctx_->lineNumber = 0;
  SaveAutoReceive(ctx_);
  EXPECT_FALSE(std::filesystem::exists(SettingsFilePath()));
  EXPECT_TRUE(gPosted.empty());
}

TEST_F(WritersTest, StaleMainWindowIsForgottenAndNotPosted) {
  gCaption = "Some other window";
  ctx_->settings.answRepl[0] = "hello.wav";
  SaveAnswerReply(ctx_);
  EXPECT_EQ(Key("Voice1", "AnswRepl"), "hello.wav");
  EXPECT_TRUE(gPosted.empty());
  EXPECT_EQ(record_.mainWindow, 0u);
}

TEST_F(WritersTest, ServiceNoticesGoThroughTheLineRecord) {
  gEngine.displayFlags = 3;
  ctx_->settings.autoReceive = 1;
  SaveAutoReceive(ctx_);
  EXPECT_EQ(record_.pendingNotice, kNoticeAutoReceive);
  EXPECT_EQ(record_.statusMirror[kMirrorAutoReceive], 1);
  SaveAnswerReply(ctx_);
  EXPECT_EQ(record_.pendingNotice, kNoticeAnswerReply);
  EXPECT_TRUE(gPosted.empty());
}

TEST_F(WritersTest, ModemMemoryKeys) {
  gEngineClock.fullTime = [] { return 123456u; };
  SaveModemResetTime(ctx_);
  EXPECT_EQ(ctx_->settings.usResetTime, 123456);
  EXPECT_EQ(Key("ModemFeatures1", "USResetTime"), "123456");
  SaveUsrOption(ctx_, 0x80000200u);
  EXPECT_EQ(Key("ModemFeatures1", "USROption"), "2147484160");
  // Read back whole: bit 31 is the modem's memory.
  ReloadLineSettings(ctx_);
  EXPECT_EQ(static_cast<uint32_t>(ctx_->settings.usrOption), 0x80000200u);
}

}  // namespace
