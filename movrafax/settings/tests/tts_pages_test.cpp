// The speech pages: the voices of the speech library, the first voice's settings written where
// none are stored, a voice with a halved volume range, and the phrases.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "client/common/lang_unit.h"
#include "client/common/paths.h"
#include "client/common/tests/widgets_test_support.h"
#include "movrafax/settings/pages/line_page.h"
#include "movrafax/settings/pages/tts_page.h"
#include "movrafax/settings/tests/page_fixture.h"

namespace movrafax {
namespace {

// Builds a voice record for the tests that supply their own list. The record starts zeroed and at
// most size - 1 characters are copied, so a longer name is cut but still ends in a null. The
// highest volume is taken unsigned so that a caller can set the top bit; the cast keeps the bits
// in the signed field. Generation 5 is what the tests later expect under the Version key.
TtsVoiceRecord Voice(const char* name, int volume, uint32_t highestVolume) {
  TtsVoiceRecord r{};
  r.generation = 5;
  std::strncpy(r.name, name, sizeof r.name - 1);
  r.volume = volume;
  r.lowestVolume = 0;
  r.highestVolume = static_cast<int32_t>(highestVolume);
  r.rate = 0;
  r.lowestRate = -10;
  r.highestRate = 10;
  r.pitch = 50;
  r.lowestPitch = 0;
  r.highestPitch = 100;
  return r;
}

class TtsPagesTest : public testing::PagesFixture {
 protected:
  // ListVoices is static and outlives the fixture, so it is cleared after each test; otherwise the
  // next test would get this one's voices. A test that needs its own list sets it before Open.
  ~TtsPagesTest() override { TTTSPage::ListVoices = nullptr; }
};

TEST_F(TtsPagesTest, TheFirstShowWritesTheFirstVoiceWhereNothingIsStored) {
  TTTSPage::ListVoices = [] { return std::vector<TtsVoiceRecord>{Voice("Anna", 80, 100), Voice("Boris", 60, 100)}; };
  // Only Rate is stored, and 3 differs from the record's default of 0, so the checks below can
  // tell a kept value from a filled one.
  Open("[TTS1]\nRate=3\n");
  EXPECT_FALSE(Has("TTS1", "Name")) << "nothing before the page is shown";
  // A fatal failure inside a helper returns from that helper only; the wrapper makes it end the
  // test as well.
  ASSERT_NO_FATAL_FAILURE(Show("shTTS0"));
  EXPECT_EQ(C<QComboBox>("cbTTS")->count(), 2);
  EXPECT_EQ(Key("TTS1", "Name"), "Anna");
  EXPECT_EQ(Key("TTS1", "Volume"), "80");
  EXPECT_EQ(Key("TTS1", "Rate"), "3") << "a stored value stays";
  EXPECT_EQ(Key("TTS1", "Version"), "5");
  // Another voice chosen takes its own defaults.
  C<QComboBox>("cbTTS")->setCurrentIndex(1);
  // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
  // emits it by hand.
  Q_EMIT C<QComboBox>("cbTTS")->activated(1);
  EXPECT_EQ(TLinePage::Level(C<QSlider>("tbTTSVolume")), 60);
  EXPECT_FALSE(C<QRadioButton>("rbTextAsVoice")->isEnabled());
  C<QCheckBox>("cbTTSModem")->setChecked(true);
  EXPECT_TRUE(C<QRadioButton>("rbTextAsVoice")->isEnabled());
  EXPECT_TRUE(ModemTTSEnabled);
  C<QCheckBox>("cbTTSModem")->setChecked(false);
  EXPECT_FALSE(ModemTTSEnabled);
  dialog_->accept();
  EXPECT_EQ(Key("TTS1", "Name"), "Boris");
  EXPECT_EQ(Key("TTS1", "Volume"), "60");
  EXPECT_EQ(EngineLine()->settings.ttsVolume, 60);
}

// With the top bit set, 0x80000000 | 200 shifts right to 0x40000000 | 100. The stored 100
// therefore shows as 50, and a slider set to 40 is stored as 80.
TEST_F(TtsPagesTest, AHalvedVolumeRangeShowsHalfAndStoresDouble) {
  TTTSPage::ListVoices = [] { return std::vector<TtsVoiceRecord>{Voice("Anna", 100, 0x80000000u | 200)}; };
  Open("[TTS1]\nName=Anna\nVolume=100\n");
  ASSERT_NO_FATAL_FAILURE(Show("shTTS0"));
  auto* volume = C<QSlider>("tbTTSVolume");
  // The maximum shifted right as an unsigned number, the top bit with it; doubled back when stored.
  EXPECT_EQ(volume->maximum(), static_cast<int>((0x80000000u | 200) >> 1));
  EXPECT_EQ(TLinePage::Level(volume), 50);
  TLinePage::SetLevel(volume, 40);
  dialog_->accept();
  EXPECT_EQ(Key("TTS1", "Volume"), "80");
  // The maximum is stored unhalved and as a signed number: -2147483448.
  EXPECT_EQ(Key("TTS1", "VolumeMax"), std::to_string(static_cast<int32_t>(0x80000000u | 200)));
}

// Anna is installed but must not replace the stored name: the box has no selection, and accepting
// the dialog keeps both Gone and 33.
TEST_F(TtsPagesTest, AVoiceNoLongerInstalledLeavesTheSettingsAlone) {
  TTTSPage::ListVoices = [] { return std::vector<TtsVoiceRecord>{Voice("Anna", 80, 100)}; };
  Open("[TTS1]\nName=Gone\nVolume=33\n");
  ASSERT_NO_FATAL_FAILURE(Show("shTTS0"));
  EXPECT_EQ(C<QComboBox>("cbTTS")->currentIndex(), -1);
  EXPECT_FALSE(C<QPushButton>("bbPlayTestTTS")->isEnabled());
  dialog_->accept();
  EXPECT_EQ(Key("TTS1", "Name"), "Gone");
  EXPECT_EQ(Key("TTS1", "Volume"), "33");
}

TEST_F(TtsPagesTest, DefaultChangesTheEditsOnly) {
  Open("[TTS1]\nnumber=телефон\n");
  EXPECT_EQ(C<QLineEdit>("edTTSNumber")->text(), "телефон");
  C<QPushButton>("DefaultBtn")->click();
  EXPECT_EQ(C<QLineEdit>("edTTSNumber")->text(), "номер");
  EXPECT_EQ(Key("TTS1", "number"), "телефон");
  dialog_->accept();
  EXPECT_EQ(Key("TTS1", "number"), "номер");
}

// A new user gets the voice and the spoken texts of the language the user works in.
TEST_F(TtsPagesTest, TheVoiceAndTheSpokenTextsFollowTheUsersLanguage) {
  // The wanted voices are not first in the list, so falling back to the first one, Afrikaans,
  // would fail both passes.
  TTTSPage::ListVoices = [] {
    return std::vector<TtsVoiceRecord>{Voice("Afrikaans", 80, 100), Voice("English (Great Britain)", 70, 100),
                                       Voice("Russian", 60, 100)};
  };
  const struct {
    const char* language;
    const char* voice;
    const char* number;
    const char* noNumber;
    // The edit holds the text with its %d placeholder as it stands, not a number.
    const char* newFaxes;
  } languages[] = {{"Russian", "Russian", "номер", "не определён", "новых факсов %d"},
                   {"English", "English (Great Britain)", "number", "not identified", "new faxes: %d"}};
  for (const auto& l : languages) {
    SCOPED_TRACE(l.language);
    kx::LanguageName = l.language;
    kx::SetLanguageFlags();
    if (l.language == std::string("English")) kx::OpenLanguageFile(std::string(KX_PROGRAM_DIR) + "/English.lng");
    Open("");
    ASSERT_NO_FATAL_FAILURE(Show("shTTS0"));
    EXPECT_EQ(C<QComboBox>("cbTTS")->currentText().toStdString(), l.voice);
    EXPECT_EQ(Key("TTS1", "Name"), l.voice);
    kx::testing::SaveGrab(*dialog_, std::string("tts_voice_") + l.language);
    ASSERT_NO_FATAL_FAILURE(Show("shTTS1"));
    EXPECT_EQ(C<QLineEdit>("edTTSNumber")->text().toStdString(), l.number);
    EXPECT_EQ(C<QLineEdit>("edNotDefine")->text().toStdString(), l.noNumber);
    EXPECT_EQ(C<QLineEdit>("edNewfaxin")->text().toStdString(), l.newFaxes);
    kx::testing::SaveGrab(*dialog_, std::string("tts_phrases_") + l.language);
    dialog_->reject();
  }
  // The language is global state, so Russian is set again and the English file dropped for the
  // tests that follow.
  kx::LanguageName = "Russian";
  kx::SetLanguageFlags();
  kx::LangIni.reset();
}

// The speech library's own list: the voices espeak-ng has.
TEST_F(TtsPagesTest, TheLibraryListsTheVoicesOfEspeak) {
  // The pointer closes the pipe with pclose at scope end. Error output is discarded, so without
  // the program nothing is read and the test is skipped.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen("espeak-ng --voices 2>/dev/null", "r"), pclose);
  std::string listed;
  if (pipe) {
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe.get())) listed.append(buffer, n);
  }
  if (listed.empty()) GTEST_SKIP() << "espeak-ng is not installed";
  // The destructor puts the program path back on every return, including one from a failed ASSERT
  // below.
  struct ProgramPathKept {
    std::string kept = kx::ProgramPath;
    ~ProgramPathKept() { kx::ProgramPath = kept; }
  } restore;
  kx::ProgramPath = KX_PROGRAM_DIR;
  const std::vector<TtsVoiceRecord> voices = TTTSPage::LibraryVoices();
  ASSERT_FALSE(voices.empty());
  for (const TtsVoiceRecord& voice : voices) {
    const std::string name(voice.name);
    // Only the first word is looked up: "English (Great Britain)" is searched as "English". A name
    // without a space is searched whole, since find then gives npos.
    EXPECT_NE(listed.find(name.substr(0, name.find(' '))), std::string::npos) << name;
  }
  // The page lists them and writes the first voice's defaults at its first show.
  Open("");
  ASSERT_NO_FATAL_FAILURE(Show("shTTS0"));
  EXPECT_EQ(C<QComboBox>("cbTTS")->count(), static_cast<int>(voices.size()));
  // The first voice of the user's language when espeak-ng has one.
  size_t first = 0;
  // rfind from position 0 tests for a prefix. Without a Russian voice, first stays 0 and the first
  // voice of the list is expected.
  for (size_t i = 0; i < voices.size(); ++i)
    if (std::string(voices[i].name).rfind("Russian", 0) == 0) {
      first = i;
      break;
    }
  EXPECT_EQ(Key("TTS1", "Name"), C<QComboBox>("cbTTS")->itemText(static_cast<int>(first)).toStdString());
  EXPECT_EQ(Key("TTS1", "Volume"), std::to_string(voices[first].volume));
  EXPECT_EQ(Key("TTS1", "Version"), "5");
}

}  // namespace
}  // namespace movrafax
