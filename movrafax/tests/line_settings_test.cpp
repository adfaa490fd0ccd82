/*
 * Exercises the code that moves fax line settings between the ini file and global records such as
 * CurrentLineBlock, RingGraph and Settings. The fixture-based tests seed the ini through
 * kx::MainIni, run the loaders, then compare both the records in memory and the text left in the
 * file, because a value may be corrected in one and not the other. Defaults for absent keys are
 * held back by a load until WriteAbsentDefaults stores them together. Message boxes and line
 * commands are captured in boxes and commands, and answer supplies the reply to a box.
 */
#include "movrafax/line_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "client/common/main_ini.h"
#include "movrafax/program_settings.h"
#include "platform/ini/ini.h"
#include "movrafax/tests/settings_fixture.h"

namespace movrafax {
namespace {

using testing::SettingsFixture;

// The text form is rings:graph;altRings:altGraph, so "3:7;5:0" yields rings 3, graph 7 and
// alternative rings 5. The parser has no output for the number after the second colon.
TEST(RingValue, ParsesAndBuildsEveryForm) {
  struct Case {
    const char* text;
    int32_t rings, alt, graph;
  };
  // A part that is missing or not a number falls back by itself to 2 rings, 99 alternative rings
  // or graph 0. In "6:2;y" the unreadable y costs only the alternative count, which becomes 99,
  // while 6 and 2 are kept.
  const Case cases[] = {
      {"3", 3, 99, 0},       {"3:7;5:0", 3, 5, 7}, {"x", 2, 99, 0},  {"4:9", 4, 99, 9},
      {"4:x", 4, 99, 0},     {":;:", 2, 99, 0},    {"6:2;y", 6, 99, 2}, {"1:3;8", 1, 8, 3},
  };
  for (const Case& c : cases) {
    // No case expects -7, so an output the parser leaves unset fails the test.
    int32_t rings = -7, alt = -7, graph = -7;
    WT_ParseRings(c.text, rings, alt, graph);
    EXPECT_EQ(rings, c.rings) << c.text;
    EXPECT_EQ(alt, c.alt) << c.text;
    EXPECT_EQ(graph, c.graph) << c.text;
  }
  EXPECT_EQ(WT_MakeRings(3, 99, 0), "3");
  // Without a positive graph only the ring count is written; the alternative count 5 is dropped
  // from the text.
  EXPECT_EQ(WT_MakeRings(3, 5, -1), "3");
  EXPECT_EQ(WT_MakeRings(3, 5, 7), "3:7;5:0");
}

class LineSettingsTest : public SettingsFixture {
 protected:
  // Tests that change the file after this first load call WT_LoadLineSettings alone, so the values
  // they check must be picked up by that second step.
  void Load() {
    WT_ReadParam();
    WT_LoadLineSettings();
  }
};

TEST_F(LineSettingsTest, AnEmptyFileLoadsTheDefaultsAndWritesThemInOneStep) {
  std::filesystem::create_directories(folder_.path() + "Out");
  std::filesystem::create_directories(folder_.path() + "In");
  Load();
  const TCurrentLineBlock& b = CurrentLineBlock;
  struct Case {
    const char* name;
    int64_t actual, expected;
  };
  // The name is only a label for the failure message and not always the ini key: FaxClass, for
  // example, is stored as Class.
  const Case numbers[] = {
      {"ChannelsNum", b.ChannelsNum, 1},     {"ComPort", b.ComPort, 0},          {"FaxClass", b.FaxClass, 1},
      {"MaxSendRate", b.MaxSendRate, 0},     {"MinSendRate", b.MinSendRate, 4},  {"MinRecRate", b.MinRecRate, 4},
      {"WaitConnect", b.WaitConnect, 30},    {"FullPage", b.FullPage, 1},        {"Fine", b.Fine, 1},
      {"WaitAnswer", b.WaitAnswer, 50},      {"AutoDial", b.AutoDial, 1},        {"FirstPage", b.FirstPage, 1},
      {"LastPage", b.LastPage, 0},           {"SendOptions", b.SendOptions, 6},  {"AnswerDetect", b.AnswerDetect, 3},
      {"Rings", b.Rings, 2},                 {"AltRings", b.AltRings, 99},       {"RingGraph", RingGraph, 0},
      {"AutoRecTo", b.AutoRecTo, 1},         {"AutoCorrection", b.AutoCorrection, 2},
      {"AutoReceive", b.AutoReceive, 0},     {"RecFormat", b.RecFormat, 2},      {"AnswerMode", b.AnswerMode, 0x7815},
      {"VoiceSend", b.VoiceSend, 0x5804},    {"RLevel", b.RLevel, 51},           {"VoicePlayDirect", b.VoicePlayDirect, 10},
      {"WQuality", b.WQuality, 1},           {"ModemChip", b.ModemChip, -1},     {"UseVoiceFunctions", b.UseVoiceFunctions, 1},
      {"TimeMen", b.TimeMen, 50},            {"NHBell", b.NHBell, 6},            {"DownerAnalisTime", b.DownerAnalisTime, 15},
      {"WavFormat", b.WavFormat, 2},         {"RecTime", RecTime, 30},           {"AonFrequency", AonFrequency, 425},
      {"AonManual", AonManual, 1},           {"SilenceVolume", SilenceVolume, 150}, {"ShortHeader", ShortHeader, 0x10},
      {"G3ExEnableIn", G3ExEnableIn, 768},   {"NoNumberTranslation", NoNumberTranslation, 0},
      {"RepeatDial", Settings.RepeatDial, 10}, {"SoundMask", Settings.EventSoundMask, 0x03FFFDFD},
      {"DelayReset", Settings.DelayReset, 60}, {"ServiceMode", Settings.ServiceMode, 0},
  };
  for (const Case& c : numbers) EXPECT_EQ(c.actual, c.expected) << c.name;
  EXPECT_EQ(b.Company, "");
  EXPECT_EQ(b.InitString, "");
  EXPECT_EQ(b.SendPath, folder_.path() + "Out/");
  EXPECT_EQ(b.RecPath, folder_.path() + "In/");
  EXPECT_TRUE(commands.empty());
  EXPECT_TRUE(boxes.empty());

  // Loading has queued the defaults without storing them. The count has a lower bound rather than
  // an exact value, and it must fall to zero after one write.
  ASSERT_GT(AbsentDefaultCount(), 50u);
  ASSERT_TRUE(WriteAbsentDefaults());
  EXPECT_EQ(AbsentDefaultCount(), 0u);
  kx::TIniFile& ini = *kx::MainIni;
  EXPECT_EQ(ini.ReadString("Modem1", "Class", ""), "1");
  EXPECT_EQ(ini.ReadString("Receive1", "Rings", ""), "2");
  // Numbers are stored in decimal: 0x7815 is 30741.
  EXPECT_EQ(ini.ReadString("Voice1", "AnswerMode", ""), "30741");
  EXPECT_EQ(ini.ReadString("Send", "Fine", ""), "1");
  EXPECT_EQ(ini.ReadString("Voice1", "SpVolumeH", ""), "75");
  EXPECT_EQ(ini.ReadString("Send", "SendPath", ""), folder_.path() + "Out/");
}

// The load queues Class=1 because the key is absent, then the key appears in the file before the
// queue is written. WriteAbsentDefaults must therefore respect what the file holds at that moment,
// not what the load saw.
TEST_F(LineSettingsTest, AKeyAnotherProgramWroteMeanwhileIsNotOverwrittenByItsDefault) {
  Load();
  kx::MainIni->WriteString("Modem1", "Class", "2");
  ASSERT_TRUE(WriteAbsentDefaults());
  EXPECT_EQ(kx::MainIni->ReadString("Modem1", "Class", ""), "2");
}

TEST_F(LineSettingsTest, ImpossibleValuesAreRepairedAndWrittenPossibleOnesKept) {
  struct Case {
    const char* section;
    const char* key;
    const char* stored;
    const char* afterLoad;
  };
  // Each row gives the stored text and the text expected after loading. A repaired value goes back
  // to the file during the load: MaxRecRate 50 becomes 0, whereas MaxSendRate 101 and MinRecRate
  // 115 are accepted as they are.
  const Case cases[] = {
      {"Modem1", "Class", "7", "1"},           {"Modem1", "Direction", "3", "0"},
      {"Modem1", "MinSendRate", "0", "4"},     {"Modem1", "MaxSendRate", "101", "101"},
      {"Modem1", "MaxRecRate", "50", "0"},     {"Modem1", "MinRecRate", "115", "115"},
      {"Receive1", "AutoCorrection", "5", "2"},
  };
  for (const Case& c : cases) kx::MainIni->WriteString(c.section, c.key, c.stored);
  kx::MainIni->WriteString("Voice2", "Dummy", "x");
  Load();
  for (const Case& c : cases) EXPECT_EQ(kx::MainIni->ReadString(c.section, c.key, "?"), c.afterLoad) << c.key;
  EXPECT_EQ(CurrentLineBlock.FaxClass, 1);
  EXPECT_EQ(CurrentLineBlock.MaxSendRate, 101);
  // WriteAbsentDefaults is not called in this test, so the load alone has to supply these two
  // volumes.
  EXPECT_EQ(kx::MainIni->ReadString("Voice1", "SpVolumeH", ""), "75");
  EXPECT_EQ(kx::MainIni->ReadString("Voice1", "SpVolumeM", ""), "50");

  // Class -1 is accepted although 7 is not, so a range check on this key must let it through.
  kx::MainIni->WriteString("Modem1", "Class", "-1");
  WT_LoadLineSettings();
  EXPECT_EQ(CurrentLineBlock.FaxClass, -1);
  EXPECT_EQ(kx::MainIni->ReadString("Modem1", "Class", ""), "-1");
}

TEST_F(LineSettingsTest, AVoiceModemGetsItsVoiceBitsOnlyWithVoiceFunctionsOn) {
  kx::MainIni->WriteString("Voice1", "AnswerMode", "4");
  kx::MainIni->WriteString("Voice1", "VoiceSend", "36");  // 0x24: bit 0x20 is the engine's own
  kx::MainIni->WriteString("Voice1", "ModemChip", "70");
  kx::MainIni->WriteString("Voice1", "UseKXFunctions", "0");
  Load();
  EXPECT_EQ(CurrentLineBlock.AnswerMode, 4);
  EXPECT_TRUE(commands.empty());

  // The chip number stays 70; only the switch changes. Loading now adds 0x1800 to both masks: 36
  // is 0x24, which becomes 0x1804 for AnswerMode after losing 0x20, and 0x1824 for VoiceSend.
  kx::MainIni->WriteString("Voice1", "UseKXFunctions", "1");
  kx::MainIni->WriteString("Voice1", "AnswerMode", "36");
  WT_LoadLineSettings();
  EXPECT_EQ(CurrentLineBlock.AnswerMode, 0x1804);  // 0x20 is never kept in the answer mode
  EXPECT_EQ(CurrentLineBlock.VoiceSend, 0x1824);
  EXPECT_EQ(kx::MainIni->ReadString("Voice1", "AnswerMode", ""), "6148");
  EXPECT_EQ(commands, std::vector<std::string>{"1: /c"});
}

TEST_F(LineSettingsTest, ASecondSaveOfUnchangedValuesLeavesTheFileAlone) {
  std::filesystem::create_directories(folder_.path() + "Out");
  std::filesystem::create_directories(folder_.path() + "In");
  Load();
  ASSERT_TRUE(WriteAbsentDefaults());
  // The first save may still change the file, so the reference contents and time are taken after
  // it.
  ASSERT_TRUE(WT_WriteParam());
  const std::string contents = Ini();
  const auto time = IniTime();
  // The pause lets a needless rewrite show up as a different file time.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(WT_WriteParam());
  EXPECT_EQ(IniTime(), time);
  EXPECT_EQ(Ini(), contents);

  // Three separate variables end up in one key: rings 4, graph 3 and alternative rings 1 give
  // "4:3;1:0". The changed time also shows that the comparison above can detect a write.
  CurrentLineBlock.Rings = 4;
  RingGraph = 3;
  CurrentLineBlock.AltRings = 1;
  ASSERT_TRUE(WT_WriteParam());
  EXPECT_NE(IniTime(), time);
  EXPECT_EQ(kx::MainIni->ReadString("Receive1", "Rings", ""), "4:3;1:0");
}

TEST_F(LineSettingsTest, AMissingVoiceFileIsReplacedInMemoryOnlyUnlessTheFileIsNew) {
  std::filesystem::create_directories(folder_.path() + "Service");
  std::ofstream(folder_.path() + "Service/final1.wav") << "RIFF";
  kx::MainIni->WriteString("Voice1", "ConcludingRepl", "/media/usb/gone.wav");
  // The presence of ResetSpeed marks the file as not new, so the user's path survives in the ini
  // while the caller gets the default recording.
  kx::MainIni->WriteString("MovraDrv1", "ResetSpeed", "1");
  EXPECT_EQ(WT_LoadVoiceReply(1, "ConcludingRepl", "final1.wav"), folder_.path() + "Service/final1.wav");
  EXPECT_EQ(kx::MainIni->ReadString("Voice1", "ConcludingRepl", ""), "/media/usb/gone.wav");
  // No default file either: empty, still not written.
  EXPECT_EQ(WT_LoadVoiceReply(1, "IntroFaxRepl", "intro1.wav"), "");

  kx::MainIni->WriteString("Voice1", "ConcludingRepl", "/media/usb/gone.wav ");
  // With ResetSpeed gone the file counts as new, and the same missing recording is now replaced in
  // the ini too.
  ASSERT_TRUE(platform::IniFile(IniPath()).DeleteKey("MovraDrv1", "ResetSpeed"));
  EXPECT_EQ(WT_LoadVoiceReply(1, "ConcludingRepl", "final1.wav"), folder_.path() + "Service/final1.wav");
  EXPECT_EQ(kx::MainIni->ReadString("Voice1", "ConcludingRepl", ""), folder_.path() + "Service/final1.wav");
}

TEST_F(LineSettingsTest, AMissingSendFolderIsCorrectedOnlyWhenTheUserSaysYes) {
  kx::MainIni->WriteString("Send", "SendPath", "/media/usb/out");
  answer = kx::mrNo;
  Load();
  EXPECT_EQ(CurrentLineBlock.SendPath, "/media/usb/out");
  EXPECT_EQ(kx::MainIni->ReadString("Send", "SendPath", ""), "/media/usb/out");
  ASSERT_EQ(boxes.size(), 1u);  // an empty receive folder is filled in without a question
  // The question shows the folder with a closing slash, although the stored value, kept unchanged
  // after No, has none.
  EXPECT_NE(boxes[0].find("/media/usb/out/"), std::string::npos);

  boxes.clear();
  answer = kx::mrYes;
  WT_LoadLineSettings();
  EXPECT_EQ(CurrentLineBlock.SendPath, folder_.path() + "Out/");
  EXPECT_EQ(kx::MainIni->ReadString("Send", "SendPath", ""), folder_.path() + "Out/");
}

// The case of the first letter carries the demo state: F when on, f when off. The number 0000042
// is preserved and the extension becomes lower case. RecFile sits in the unnumbered Receive
// section, while the Demo flag belongs to the given line.
TEST_F(LineSettingsTest, DemoModeSpellsTheNextReceivedFileName) {
  kx::MainIni->WriteString("Receive", "RecFile", "f0000042.TIF");
  WT_SetDemoMode(2, true);
  EXPECT_EQ(kx::MainIni->ReadString("Receive", "RecFile", ""), "F0000042.tif");
  EXPECT_EQ(kx::MainIni->ReadString("MovraDrv2", "Demo", ""), "1");
  WT_SetDemoMode(2, false);
  EXPECT_EQ(kx::MainIni->ReadString("Receive", "RecFile", ""), "f0000042.tif");
  EXPECT_EQ(kx::MainIni->ReadString("MovraDrv2", "Demo", ""), "0");
}

TEST(LineSections, CarryTheCurrentLineNumber) {
  ResetStateRecords();
  CurrentLine = 12;
  EXPECT_EQ(WT_ModemSection(), "Modem12");
  EXPECT_EQ(WT_ModemFeaturesSection(), "ModemFeatures12");
  EXPECT_EQ(WT_TTSSection(), "TTS12");
  // Line numbers start at 1 and end at 32; a number outside that range gives a null pointer, which
  // callers must not dereference.
  EXPECT_EQ(PerLineGui(0), nullptr);
  EXPECT_EQ(PerLineGui(33), nullptr);
  EXPECT_NE(PerLineGui(32), nullptr);
  ResetStateRecords();
}

}  // namespace
}  // namespace movrafax
