// The command line's start forms and switch texts: text in, settings file change, request flags
// and engine commands out.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "client/common/main_ini.h"
#include "movrafax/line_settings.h"
#include "movrafax/tests/settings_fixture.h"
#include "movrafax/state_records.h"
#include "movrafax/switches.h"

namespace movrafax {
namespace {

namespace fs = std::filesystem;

// The fixture runs a switch text through the queue without a main window: RunNext works on a host
// whose callbacks only record what they are given. What a text did is then read from the settings
// file, the global request flags and line records, and the engine commands collected in commands.
// Those globals outlive a test, so the request flags are reset both before and after each one.
class SwitchesTest : public testing::SettingsFixture {
 protected:
  SwitchesTest() {
    ResetSwitchRequests();
    CurrentLine = 1;
    host.ShowError = [this](const std::string& text) { errors.push_back(text); };
    // The answer comes from printWorks, so a test can make printing fail by clearing it before the
    // run.
    host.PrintFile = [this](const std::string& file) {
      printed.push_back(file);
      return printWorks;
    };
  }
  ~SwitchesTest() override { ResetSwitchRequests(); }

  // Runs the text and every /E: line it queues, as the tick would.
  void Run(const std::string& text, TSwitchSource source = TSwitchSource::User) {
    queue.QueueSwitchLine(text, source);
    // The limit of 100 ends the loop even if a switch file kept queuing itself. Each line that
    // runs adds one to runs, which is not cleared between calls in the same test.
    for (int guard = 0; guard < 100 && queue.RunNext(host); ++guard) ++runs;
  }
  std::string Key(const std::string& section, const std::string& key) {
    // The default tells a key that was never written from one written with an empty value.
    return kx::ReadIniString(section, key, "<absent>");
  }
  // The file is private to its owner by default, since a switch file open to others is refused.
  // The permissions are set explicitly after writing, so the result does not depend on the
  // process's umask.
  std::string File(const std::string& name, const std::string& text, fs::perms perms = fs::perms::owner_read |
                                                                                       fs::perms::owner_write) {
    const std::string path = folder_.path() + name;
    std::ofstream(path) << text;
    fs::permissions(path, perms);
    return path;
  }

  TSwitchHost host;
  TSwitchLineQueue queue;
  std::vector<std::string> errors, printed;
  bool printWorks = true;
  int runs = 0;
};

TEST(StartupParamsTest, StartFormsAreClassified) {
  const std::string tif = "/tmp/kx-no-such-dir/none.tif";
  // The expected values follow the order of these fields. The rows pin down near misses: "/S"
  // alone opens the send dialog, but "/S" with a further word does not; "/>" takes "3" as a page
  // but "abc" as a document; a leading "2" gives mode 2, while a leading "7" leaves mode 1.
  struct Case {
    std::vector<std::string> params;
    int mode;
    bool demo, dialog, last, lastDoc, forward;
    int page;
    std::string document;
    bool switches;
  } cases[] = {
      {{}, 0, false, false, false, false, false, 0, "", false},
      {{"/d"}, 0, true, false, false, false, false, 0, "", true},
      {{"/S"}, 0, false, true, false, false, true, 0, "", true},
      {{"/S", "x"}, 0, false, false, false, false, false, 0, "", true},
      {{"/S1"}, 0, false, false, true, false, false, 0, "", true},
      {{"/s2"}, 0, false, false, false, true, false, 0, "", true},
      {{"/>", "3"}, 0, false, false, false, false, true, 3, "", true},
      {{"/>", "abc"}, 1, false, false, false, false, true, 0, "abc", true},
      {{"report.odt"}, 1, false, false, false, false, false, 0, "report.odt", false},
      {{"2", "job.tif"}, 2, false, false, false, false, false, 0, "job.tif", false},
      {{"7", "doc.kxf"}, 1, false, false, false, false, false, 0, "doc.kxf", false},
      {{"/SA", "/T:555"}, 0, false, false, false, false, false, 0, "", true},
  };
  for (const Case& c : cases) {
    const TStartupParams p = ParseStartupParams(c.params);
    const std::string name = c.params.empty() ? "(none)" : c.params[0];
    EXPECT_EQ(p.StartMode, c.mode) << name;
    EXPECT_EQ(p.DemoMode, c.demo) << name;
    EXPECT_EQ(p.StartWithSendDialog, c.dialog) << name;
    EXPECT_EQ(p.StartSendToLastAbonent, c.last) << name;
    EXPECT_EQ(p.StartSendLastDocument, c.lastDoc) << name;
    EXPECT_EQ(p.ForwardRequest, c.forward) << name;
    EXPECT_EQ(p.ForwardPage, c.page) << name;
    EXPECT_EQ(p.CommandLineDocument, c.document) << name;
    EXPECT_EQ(p.HasSwitches, c.switches) << name;
  }
  EXPECT_TRUE(ParseStartupParams({"report.odt"}).DocumentNeedsPrinting);
  EXPECT_FALSE(ParseStartupParams({"doc.kxf"}).DocumentNeedsPrinting);
}

TEST(StartupParamsTest, AnAbsolutePathIsADocumentNotASwitch) {
  // The path starts with a slash just as a switch does, and the file really exists while it is
  // parsed.
  const std::string file = ::testing::TempDir() + "kx-switch-doc.kxf";
  std::ofstream(file) << "x";
  const TStartupParams p = ParseStartupParams({file});
  EXPECT_EQ(p.StartMode, 1);
  EXPECT_EQ(p.CommandLineDocument, file);
  EXPECT_FALSE(p.HasSwitches);
  // Only the value after the colon is quoted, and only where it holds a space. Without the quotes
  // the " /c.tif" inside the path would look like the start of another switch.
  EXPECT_EQ(JoinSwitchItems({"/F:/a b /c.tif", "/SM"}), "/F:\"/a b /c.tif\" /SM");
  fs::remove(file);
}

TEST_F(SwitchesTest, ALeadingFreeWordRunsNoSwitch) {
  Run("report.odt /A1+ /CLOSE");
  EXPECT_EQ(Key("Receive1", "AutoReceive"), "<absent>");
  EXPECT_FALSE(SwitchRequests.CloseRequest);
  EXPECT_TRUE(commands.empty());
}

TEST_F(SwitchesTest, OnlyNamePartsAreUpperCasedAndQuotesGo) {
  // The mixed case and the space in the name show that an unquoted value keeps both, although the
  // switch names are given in lower case.
  const std::string path = File("My Doc.kxf", "fax");
  Run("/t:\"555 12\" /sm /f:" + path);
  EXPECT_EQ(CurrentLineBlock.LastPhoneNumber, "555 12");
  EXPECT_EQ(CurrentLineBlock.LastFileName, path);
  EXPECT_TRUE(SwitchRequests.SendRequestManual);
  EXPECT_FALSE(SwitchRequests.SendRequestAuto);
  EXPECT_TRUE(printed.empty());
}

TEST_F(SwitchesTest, AnInternalTextDoesNotClose) {
  Run("/* /U /H");
  EXPECT_FALSE(SwitchRequests.CloseRequest);
  EXPECT_TRUE(SwitchRequests.MinimizeRequest) << "the rest of the text still runs";
  Run("/U");
  EXPECT_TRUE(SwitchRequests.CloseRequest);
  EXPECT_EQ(SwitchRequests.CloseMode, 3);
}

TEST_F(SwitchesTest, SwitchTable) {
  // A value of "<absent>" means the switch must leave the key unwritten. That does not always mean
  // no notice: /A1:150 writes no ring count but still sends one, while /SOUND- writes its key and
  // sends none.
  struct Case {
    std::string text;
    std::string section, key, value;  // the key written ("" none)
    size_t notices;
  } cases[] = {
      {"/A1", "Receive1", "AutoReceive", "1", 1},
      {"/auto-", "Receive1", "AutoReceive", "0", 1},
      {"/AA5", "Receive1", "handoffparam", "<absent>", 0},
      {"/AA1", "Receive1", "handoffparam", "17", 1},
      {"/AAD", "Receive1", "handoffparam", "3", 1},
      {"/A1:150", "Receive1", "Rings", "<absent>", 1},
      {"/A1:3", "Receive1", "Rings", "3", 1},
      {"/RINGS:4", "Receive1", "Rings", "4", 1},
      {"/RINGS:x", "Receive1", "Rings", "<absent>", 0},
      {"/RINGS:-1", "Receive1", "Rings", "<absent>", 0},
      {"/RINGS:101", "Receive1", "Rings", "<absent>", 0},
      {"/AON", "Voice1", "AnswerMode", "64", 1},
      {"/GR+", "Voice1", "AnswerMode", "4", 1},
      {"/REC", "Voice1", "AnswerMode", "16", 1},
      {"/CONCL", "Voice1", "AnswerMode", "8192", 1},
      {"/GRFX", "Voice1", "VoiceSend", "4", 1},
      {"/GRVM+", "Voice1", "VoiceSend", "8", 1},
      {"/GR:/tmp/hello.wav", "Voice1", "AnswRepl", "/tmp/hello.wav", 1},
      {"/POLL", "Send1", "PollingOn", "1", 1},
      {"/POLL:/tmp/p.tif", "Send1", "PollingFile", "/tmp/p.tif", 1},
      {"/SOUND-", "Send1", "BeepAfterSend", "0", 0},
      {"/SPEAKCID", "Voice1", "SpeakAon", "1", 1},
      {"/SCRPT:menu.kxs", "Receive1", "ScriptID", "menu.kxs", 1},
      {"/INIT:ATZ", "Modem1", "InitString", "ATZ", 1},
      {"/INIT:ATDT555", "Modem1", "InitString", "<absent>", 0},
      {"/INIT:ATZ;ATX", "Modem1", "InitString", "<absent>", 0},
  };
  // Every row starts from reset records, no collected commands and a deleted key, so neither a
  // mode left in memory nor a value left in the file by an earlier row can satisfy a later one.
  for (const Case& c : cases) {
    ResetStateRecords();
    CurrentLine = 1;
    RingGraph = 0;
    CurrentLineBlock.AltRings = 99;
    commands.clear();
    kx::MainIni->DeleteKey(c.section, c.key);
    Run(c.text);
    EXPECT_EQ(Key(c.section, c.key), c.value) << c.text;
    EXPECT_EQ(commands.size(), c.notices) << c.text;
    for (const std::string& command : commands) EXPECT_EQ(command, "1: /c") << c.text;
  }
}

TEST_F(SwitchesTest, RingsKeepTheTimeTableGraph) {
  kx::MainIni->WriteString("Receive1", "Rings", "2:5;4:0");
  kx::MainIni->WriteInteger("Receive1", "TollSaver", 2);
  // The settings are loaded again because the keys were written straight to the file, behind the
  // records in memory.
  WT_LoadLineSettings();
  Run("/A1:3");
  // The 3 rings asked for plus the TollSaver of 2 make 5, which replaces the leading 2 of the
  // first entry. The rest of that entry and the whole second entry stay as they were.
  EXPECT_EQ(Key("Receive1", "Rings"), "5:5;4:0");
  EXPECT_TRUE(CurrentLineBlock.AutoReceive);
  EXPECT_EQ(Key("Receive1", "AutoReceive"), "1") << "the engine answers by the file";
  EXPECT_TRUE(SwitchRequests.RingsChanged);
}

TEST_F(SwitchesTest, CloseForms) {
  // The character after /U picks the mode. /U2 closes nothing and only sets ReceiveWhenReady, an
  // unknown letter as in /UX still closes but with mode 0, and /CLOSEX is not taken for /CLOSE.
  struct Case {
    std::string text;
    int mode;
    bool close, whenReady;
  } cases[] = {{"/CLOSE", 3, true, false}, {"/U+", 1, true, false}, {"/UD", 1, true, false},
               {"/U-", 2, true, false},    {"/U0", 2, true, false}, {"/U2", 0, false, true},
               {"/U3", 1, true, false},    {"/UX", 0, true, false}, {"/CLOSEX", 0, false, false}};
  for (const Case& c : cases) {
    ResetSwitchRequests();
    Run(c.text);
    EXPECT_EQ(SwitchRequests.CloseMode, c.mode) << c.text;
    EXPECT_EQ(SwitchRequests.CloseRequest, c.close) << c.text;
    EXPECT_EQ(SwitchRequests.ReceiveWhenReady, c.whenReady) << c.text;
  }
}

TEST_F(SwitchesTest, NamePartsMakeTheTitleAndEveryOtherTextEmptiesIt) {
  // The parts are joined by their number, not by their order in the text, and the empty fourth
  // part leaves no trailing space.
  Run("/N1:Ivanov /N3:Petrovich /N2:Ivan /N4:");
  EXPECT_EQ(CurrentLineBlock.Title, "Ivanov Ivan Petrovich");
  Run("/H");
  EXPECT_EQ(CurrentLineBlock.Title, "");
}

TEST_F(SwitchesTest, AnAutomaticSendNeedsANumberAndAPrintedDocumentWaits) {
  const std::string odt = File("letter.odt", "text");
  Run("/SA /F:" + odt);
  EXPECT_FALSE(SwitchRequests.PrintThenSendAuto) << "no number";
  EXPECT_TRUE(printed.empty());
  // An old company is planted so that the check below can tell a cleared field from one that was
  // never set.
  MainWorkBlock.LastCompany = "Old";
  Run("/SA /T:555 /F:" + odt);
  EXPECT_TRUE(SwitchRequests.PrintThenSendAuto);
  EXPECT_EQ(printed, std::vector<std::string>{odt});
  EXPECT_EQ(MainWorkBlock.LastCompany, "") << "no /C: given";
  ResetSwitchRequests();
  printWorks = false;
  // The file's /H would set MinimizeRequest, so that flag staying false proves the file did not
  // run. The company is still stored, so a failed print does not undo /C:.
  const std::string more = File("more.txt", "/H\n");
  Run("/SA /T:555 /C:Acme /F:" + odt + " /E:" + more);
  EXPECT_FALSE(SwitchRequests.PrintThenSendAuto);
  EXPECT_FALSE(SwitchRequests.MinimizeRequest) << "a failed print cancels the /E: file";
  EXPECT_EQ(MainWorkBlock.LastCompany, "Acme");
}

TEST_F(SwitchesTest, SwitchFilesRunOnceAndOnlyWhenPrivate) {
  const std::string self = folder_.path() + "self.txt";
  // The file names itself on its second line. That second /E: is refused with the single error
  // expected below, which is what stops the recursion.
  File("self.txt", "/H\n/E:" + self + "\n");
  Run("/E:" + self);
  EXPECT_TRUE(SwitchRequests.MinimizeRequest);
  EXPECT_EQ(runs, 3) << "the text, then the file's two lines; the file is not read again";
  ASSERT_EQ(errors.size(), 1u);

  ResetSwitchRequests();
  errors.clear();
  // Group write and read by others are granted together, so this case does not show which of the
  // two causes the refusal.
  const std::string shared = File("shared.txt", "/CLOSE\n", fs::perms::owner_read | fs::perms::owner_write |
                                                               fs::perms::group_write | fs::perms::others_read);
  Run("/E:" + shared);
  EXPECT_FALSE(SwitchRequests.CloseRequest);
  EXPECT_EQ(errors.size(), 1u);
}

TEST_F(SwitchesTest, OutsideTextsRunOnlyTheHarmlessSwitches) {
  // /A0 takes automatic answering from this remembered value. The absent Rings key and the empty
  // command list show that /A1:3 was not what switched it on.
  kx::MainIni->WriteBool("History", "LastAutoRecieve", true);
  Run("/A1:3 /INIT:ATZ /CLOSE /TD:555 /H /A0", TSwitchSource::Outside);
  EXPECT_TRUE(SwitchRequests.MinimizeRequest);
  EXPECT_TRUE(CurrentLineBlock.AutoReceive);
  EXPECT_FALSE(SwitchRequests.CloseRequest);
  EXPECT_FALSE(SwitchRequests.DialRequest);
  EXPECT_EQ(Key("Receive1", "Rings"), "<absent>");
  EXPECT_TRUE(commands.empty());
}

TEST_F(SwitchesTest, ProfilesComeFromTheServiceFolderOnly) {
  // A bare name gets the Service folder and the .pfl ending. The request is raised even though no
  // such file exists, and ProfileFileExists carries that fact; a name with a path is refused with
  // an error and raises no request.
  Run("/PFL:night");
  EXPECT_TRUE(SwitchRequests.ProfileRequest);
  EXPECT_EQ(SwitchRequests.ProfileFile, folder_.path() + "Service/night.pfl");
  EXPECT_FALSE(SwitchRequests.ProfileFileExists);
  ResetSwitchRequests();
  Run("/PFL:/etc/passwd");
  EXPECT_FALSE(SwitchRequests.ProfileRequest);
  EXPECT_EQ(errors.size(), 1u);
}

TEST_F(SwitchesTest, AFailedWriteEndsTheSwitchOnTheErrorPaper) {
  // A directory in the file's place makes the write fail whatever rights the test runs with, which
  // read-only permissions would not do for root.
  fs::create_directory(IniPath());  // the settings file cannot be written
  Run("/A1+ /H");
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_TRUE(commands.empty()) << "no engine notice without the write";
  EXPECT_TRUE(SwitchRequests.MinimizeRequest);
  fs::remove(IniPath());
}

}  // namespace
}  // namespace movrafax
