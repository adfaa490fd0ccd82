// Call registration on the real engine: the telephone beside the modem is lifted and a number is
// dialled on it (the modem's reports of the handset and the tone digits); the log book records the number as the dial rules typed
// on the settings page end it, and a dialog that never showed that page leaves the rules' file as
// it was.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTest>

#include <cstring>
#include <string>

#include "client/common/record_file.h"
#include "shared_records/logbook_record.h"
#include "movrafax/settings/tests/engine_on_modemsim.h"
#include "platform/codepage/codepage.h"

namespace movrafax {
namespace {

constexpr int kWatchAndRecordBoth = 0x909;
constexpr uint32_t kDialRulesBit = 0x400000;

class CallRegistrationOnTheLine : public testing::EngineOnModemsim {
 protected:
  std::string Rules() {
    std::string bytes;
    EXPECT_TRUE(kx::ReadWholeFile(data_ + "Service/DialRules.ini", bytes));
    return bytes;
  }
};

TEST_F(CallRegistrationOnTheLine, TheDialledNumberIsLoggedAsTheDialRulesEndIt) {
  ASSERT_NO_FATAL_FAILURE(Plug("v253-voice"));
  ASSERT_NO_FATAL_FAILURE(WriteLineSettings(144, 7,
                                            {{"Receive1", "Rings", "4"},
                                             {"Snoop1", "SnoopMode", std::to_string(kWatchAndRecordBoth)},
                                             {"Snoop1", "MaxRingPause", "3"},
                                             {"Snoop1", "OutPause", "1"},
                                             {"Snoop1", "CutNumber", "1"}}));
  // A long-distance number is eleven digits: what is dialled after them is no part of it.
  ASSERT_NO_FATAL_FAILURE(InTheDialog("shSnoop2", [](TParamDialog& d) {
    C<QCheckBox>(d, "cbSNOOP_DialRules")->setChecked(true);
    auto* memo = C<QPlainTextEdit>(d, "MemoSNOOP_DialRules");
    memo->setFocus();
    QTest::keyClicks(memo, "8??????????  ; ");
    memo->insertPlainText("междугородный");  // pasted: the key simulation types ASCII only
  }));
  const std::string expected = platform::Utf8ToCp1251("8??????????  ; междугородный") + "\r\n";
  EXPECT_EQ(Rules(), expected);
  EXPECT_NE(std::stoul(Key("Snoop1", "SnoopMode")) & kDialRulesBit, 0u);
  // The dialog once more, its dial rules page never shown: the file stays byte for byte.
  ASSERT_NO_FATAL_FAILURE(InTheDialog(nullptr, [](TParamDialog&) {}));
  EXPECT_EQ(Rules(), expected);

  ASSERT_NO_FATAL_FAILURE(StartEngine());
  ASSERT_TRUE(Sim().WaitForCommand("ATS1?", 30000)) << "the line watches the telephone";
  Script("at 300 handset up\n"
         "at 800 handset dial 8495123456799 120\n"
         "at 5000 handset down\n");
  ASSERT_TRUE(testing::Pump([&] { return !Records().empty(); }, std::chrono::seconds(60)));
  const std::vector<TLogRecord> records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_NE(records[0].Flags & kLogFlagOutgoing, 0);
  EXPECT_EQ(platform::Cp1251ToUtf8(std::string(records[0].Phone, strnlen(records[0].Phone, sizeof records[0].Phone))),
            "84951234567");
  for (const std::string& box : boxes_) ADD_FAILURE() << "message box: " << box;
}

}  // namespace
}  // namespace movrafax
