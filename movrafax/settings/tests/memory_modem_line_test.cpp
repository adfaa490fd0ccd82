// The message-memory modem page on the real engine, whose modem keeps messages and greetings in a
// memory of its own: with a remote-access code of the user's and the greeting stored on the page,
// "Передать параметры в модем" puts the greeting into the modem's memory; clearing the memory
// answered No sends the modem nothing.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <string>
#include <vector>

#include "kxdrv32/voice/modem_voice_formats.h"
#include "movrafax/settings/tests/engine_on_modemsim.h"

namespace movrafax {
namespace {

constexpr uint32_t kMemoryModem = 0x80000000u;
constexpr uint32_t kStandAlone = 0x1;
constexpr int kGreetingPage = 0;

class MemoryModemOnTheLine : public testing::EngineOnModemsim {
 protected:
  // The modem's greeting page as it holds it, decoded from its GSM packets: `seconds` of it.
  std::vector<int16_t> StoredGreeting(double seconds) {
    const std::vector<uint8_t> image = Sim().MemoryImage();
    voice::ModemVoiceCodec codec;
    voice::InitModemVoiceCodec(&codec, voice::kVoiceGsmUsrPlain);
    std::vector<int16_t> out;
    int16_t samples[voice::kMaxSamplesPerVoiceByte];
    const size_t start = static_cast<size_t>(kGreetingPage) * modemsim::ModemSim::kMemoryPageBytes;
    // A packet holds 40 ms.
    const size_t bytes = static_cast<size_t>(seconds / 0.04) * voice::kGsmUsrPlainBytes;
    for (size_t i = 0; i < bytes && start + i < image.size(); ++i) {
      const int n = voice::DecodeModemVoiceByte(&codec, image[start + i], samples);
      out.insert(out.end(), samples, samples + n);
    }
    return out;
  }
  static double Rms(const std::vector<int16_t>& samples) {
    double sum = 0;
    for (int16_t s : samples) sum += static_cast<double>(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
  }
  bool ClearSent() {
    for (const std::string& command : Sim().Commands())
      if (command.find("+MEM") != std::string::npos) return true;
    return Sim().MemoryCleared();
  }
};

TEST_F(MemoryModemOnTheLine, TheGreetingStoredOnThePageIsInTheModemsMemory) {
  ASSERT_NO_FATAL_FAILURE(Plug("usr-voice"));
  const std::string greeting = Tone("greeting", 2);
  Sim().SetMemoryImage({}, 4, 0);
  ASSERT_NO_FATAL_FAILURE(WriteLineSettings(
      16, 2,
      {{"ModemFeatures1", "USROption", std::to_string(kMemoryModem | kStandAlone)},
       {"ModemFeatures1", "USRPassword", "7351"},
       {"Voice1", "AnswRepl", greeting}}));
  ASSERT_NO_FATAL_FAILURE(StartEngine());

  WT_LoadLineSettings();
  // The engine found the modem's memory when it set the line up.
  PerLineGui(CurrentLine)->USROption = kMemoryModem | kStandAlone;
  TParamDialog dialog(host_);
  dialog.Prepare(0);
  dialog.show();
  for (size_t i = 0; i < dialog.Nodes().size(); ++i)
    if (dialog.Nodes()[i].page == "shMdm4") dialog.SelectNode(static_cast<int>(i));
  ASSERT_EQ(dialog.ActivePage()->objectName(), "shMdm4");
  auto* code = C<QLineEdit>(dialog, "edUSRPassword");
  code->selectAll();
  QTest::keyClicks(code, "2468");
  C<QCheckBox>(dialog, "cbUSR_A_REMOTE")->setChecked(true);
  C<QCheckBox>(dialog, "cbUSR_A_VOICE")->setChecked(true);
  C<QCheckBox>(dialog, "cbUSR_A_OUTGOING")->setChecked(true);
  EXPECT_EQ(C<QLineEdit>(dialog, "edUSR_A_OUTGOING")->text().toStdString(), greeting);

  QTest::mouseClick(C<QPushButton>(dialog, "btnUSRSend"), Qt::LeftButton);
  ASSERT_TRUE(testing::Pump([&] { return Sim().MemoryGreetingStores(kGreetingPage) == 1; }, std::chrono::seconds(60)));
  ASSERT_TRUE(WaitLineState(1));
  // The modem holds the tone: 1.5 s of the greeting, as its GSM packets decode.
  EXPECT_GT(Rms(StoredGreeting(1.5)), 1000);
  // The remote-access code went to the modem as stored, never the one every modem comes with.
  const std::vector<std::string> commands = Sim().Commands();
  EXPECT_NE(std::find_if(commands.begin(), commands.end(), [](const std::string& c) { return c.find("2468") != std::string::npos; }),
            commands.end());
  EXPECT_EQ(std::find_if(commands.begin(), commands.end(), [](const std::string& c) { return c.find("7351") != std::string::npos; }),
            commands.end());

  // Clearing answered No: nothing reaches the modem. The parameters sent once more after it
  // arrive, so the No was not just slower.
  answer_ = kx::mrNo;
  QTest::mouseClick(C<QPushButton>(dialog, "btnUSRClearMem"), Qt::LeftButton);
  QTest::mouseClick(C<QPushButton>(dialog, "btnUSRSend"), Qt::LeftButton);
  ASSERT_TRUE(testing::Pump([&] { return Sim().MemoryGreetingStores(kGreetingPage) == 2; }, std::chrono::seconds(60)));
  EXPECT_FALSE(ClearSent());
  ASSERT_EQ(boxes_.size(), 1u) << "the question only";
  dialog.reject();
}

}  // namespace
}  // namespace movrafax
