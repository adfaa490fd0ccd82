// The test run: its plain rules and tick against a scripted record, and the window following a
// line record that the test writes as the engine would, with an engine window of the test's own
// so that the commands the editor sends can be read back from the record.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include "platform/shm/shared_memory.h"
#include "scripted/my_gauge.h"
#include "scripted/tests/editor_fixture.h"

namespace scripted::testing {
namespace {

using Lines_ = std::vector<std::string>;

TEST(TestRunRules, TheLineChooserListsTheLinesOfTheMask) {
  auto name = [](int line) { return "L" + std::to_string(line); };
  TLineChoice choice = ChooseLines(4, 5, 3, name);
  ASSERT_EQ(choice.items.size(), 2u);
  EXPECT_EQ(choice.items[0].line, 1);
  EXPECT_EQ(choice.items[1].line, 3);
  EXPECT_EQ(choice.selected, 1);
  EXPECT_EQ(ChooseLines(4, 5, 2, name).selected, 0);  // line 2 is not listed: the one before it
  EXPECT_EQ(ChooseLines(4, -1, 9, name).selected, 3);  // beyond every line: the last
}

TEST(TestRunRules, WhenTheEmulatedAnswerReachesTheScriptAndWhenStoppingBreaksTheCall) {
  EXPECT_FALSE(AnswerReachesScript(32, true, false));
  EXPECT_TRUE(AnswerReachesScript(4, false, false));
  EXPECT_TRUE(AnswerReachesScript(0x10, false, false));
  EXPECT_FALSE(AnswerReachesScript(0x40, false, false));
  EXPECT_TRUE(AnswerReachesScript(0x40, true, false));
  EXPECT_TRUE(AnswerReachesScript(32, false, true));
  EXPECT_FALSE(StopSendsBreak(""));
  EXPECT_FALSE(StopSendsBreak("f%d.kxf"));
  EXPECT_FALSE(StopSendsBreak("факс"));
  EXPECT_TRUE(StopSendsBreak("Fax"));
  EXPECT_TRUE(StopSendsBreak("1.kxf"));
  EXPECT_TRUE(StopSendsBreak("Факс"));
  for (int32_t state : {0, 1, 4, -1}) EXPECT_TRUE(LineIdle(state)) << state;
  for (int32_t state : {2, 3, 6, 7, 8}) EXPECT_FALSE(LineIdle(state)) << state;
}

TEST(TestRunRules, TheRecordIsReadAsTheEngineWroteIt) {
  LineRecord record{};
  record.lineState = kLineStateScript;
  SetRecordText(record.scriptFile, platform::Utf8ToCp1251("/data/Service/Меню.kxa"));
  SetRecordText(record.scriptSection, "START");
  SetRecordText(record.scriptCommand, "1");
  SetRecordText(record.dtmfReceived, "1");
  record.voiceProgress = 7;
  record.scriptLine = 5;
  const TRecordView v = ReadRecordView(record);
  EXPECT_EQ(v.scriptFile, "/data/Service/Меню.kxa");
  EXPECT_EQ(v.section, "START");
  EXPECT_EQ(v.command, "1");
  EXPECT_EQ(v.voiceSeconds, 7);
  EXPECT_EQ(v.operationLine, 5);
  // A field filled to its end is read no further.
  std::memset(record.scriptSection, 'A', sizeof record.scriptSection);
  EXPECT_EQ(ReadRecordView(record).section.size(), sizeof record.scriptSection);
}

class FakeView : public TTestRunView {
 public:
  void ShowScript(const std::string& file) override { log.push_back("show " + file); }
  void SetEmulationEnabled(bool enabled) override { emulation = enabled; }
  void SetKeypadEnabled(bool enabled) override { keypad = enabled; }
  void ShowProgress(int32_t s, const std::string& d) override {
    seconds = s;
    dtmf = d;
  }
  void BeginMarks() override {}
  void EndMarks(bool changed) override { log.push_back(changed ? "end changed" : "end"); }
  void RecolourLine(int line) override { log.push_back("recolour " + std::to_string(line)); }
  void MarkLine(int line, int textClass) override {
    log.push_back("mark " + std::to_string(line) + " class " + std::to_string(textClass));
  }
  void ShowNode(int node) override { log.push_back("node " + std::to_string(node)); }
  Lines_ Take() { return std::exchange(log, {}); }

  Lines_ log;
  bool emulation = false, keypad = false;
  int32_t seconds = -1;
  std::string dtmf;
};

TEST(TestRunTick, FollowsTheCallThroughSectionCommandAndOperation) {
  TScriptTree tree;
  TSMenuItem start;
  start.name = "Start";
  start.kind = kNodeSection;
  start.line = 1;
  tree.AddSection(start);
  TSMenuItem one;
  one.name = "1";
  one.kind = kNodeCommand;
  one.line = 3;
  tree.AddCommand(0, one);
  TSMenuItem menu;
  menu.name = "Menu";
  menu.kind = kNodeSection;
  menu.line = 6;
  tree.AddSection(menu);
  tree.SetImage(1, kImageCommand);

  FakeView view;
  TTestRunTick tick;
  TRecordView r;
  r.lineState = kLineStateWaiting;
  r.scriptFile = "/s/a.kxa";
  tick.Tick(&r, true, "/s/A.KXA", tree, view);  // the same file, another case: not loaded again
  EXPECT_TRUE(view.emulation);
  EXPECT_EQ(tick.Calls(), 0);
  EXPECT_EQ(view.Take(), (Lines_{"end"}));

  r.lineState = kLineStateScript;
  r.section = "START";
  r.voiceSeconds = 3;
  r.dtmf = "MODE";
  tick.Tick(&r, true, "/s/a.kxa", tree, view);
  EXPECT_FALSE(view.emulation);
  EXPECT_EQ(tick.Calls(), 1);
  EXPECT_FALSE(view.keypad);  // from the next tick on
  EXPECT_EQ(view.seconds, 3);
  EXPECT_EQ(view.dtmf, "MODE");
  EXPECT_EQ(view.Take(), (Lines_{"node 0", "mark 1 class 5", "end changed"}));
  EXPECT_EQ(tree.Image(0), kImageRunning);

  r.command = "1";
  r.operationLine = 5;
  tick.Tick(&r, true, "/s/a.kxa", tree, view);
  EXPECT_TRUE(view.keypad);
  EXPECT_EQ(view.Take(), (Lines_{"recolour 1", "node 1", "mark 3 class 5", "mark 4 class 6", "end changed"}));
  EXPECT_EQ(tree.Image(0), 0);
  EXPECT_EQ(tree.Image(1), kImageRunning);
  // Nothing moved: nothing is painted.
  tick.Tick(&r, true, "/s/a.kxa", tree, view);
  EXPECT_EQ(view.Take(), (Lines_{"end"}));
  r.operationLine = 6;
  tick.Tick(&r, true, "/s/a.kxa", tree, view);
  EXPECT_EQ(view.Take(), (Lines_{"recolour 4", "mark 5 class 6", "end changed"}));
  // A section the tree does not know changes nothing.
  r.command.clear();
  r.section = "Nowhere";
  tick.Tick(&r, true, "/s/a.kxa", tree, view);
  EXPECT_EQ(view.Take(), (Lines_{"end"}));

  // The call ends: the marks go, the keypad is off.
  r.lineState = kLineStateWaiting;
  tick.Tick(&r, true, "/s/a.kxa", tree, view);
  EXPECT_FALSE(view.keypad);
  EXPECT_EQ(tick.Calls(), 0);
  EXPECT_EQ(view.Take(), (Lines_{"recolour 3", "recolour 5", "end changed"}));
  EXPECT_EQ(tree.Image(1), kImageCommand);
  EXPECT_EQ(tick.HighlightedNode(), -1);

  // Another script: the window shows it.
  r.scriptFile = "/s/b.kxa";
  tick.Tick(&r, true, "/s/a.kxa", tree, view);
  EXPECT_EQ(view.Take().front(), "show /s/b.kxa");
}

// --- The window on a line record of the test's ------------------------------------------------

class TestRunWindow : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    ASSERT_TRUE(mapping_.Create(LineRecordName(1, false), sizeof(LineRecord)));
    record_ = static_cast<LineRecord*>(mapping_.data());
    engine_ = platform::CreateWindow("TEngineStub", "engine", [](platform::WindowId w, uint32_t m, uint64_t wp,
                                                                  int64_t lp) { return platform::DefWindowProc(w, m, wp, lp); });
    ASSERT_NE(engine_, 0u);  // without it the editor would start the engine
    record_->engineWindow = engine_;
    record_->lineState = kLineStateWaiting;
    script_ = WriteScript(Service("work.kxa"), {"; answering", "[Start]", "=mode 1 \"hello.wav\"", "=1",
                                                "play \"one.wav\"", "wait_cmd 5 220", "[Menu]", "=mode 2", "=22",
                                                "handoff"});
    kx::MainIni->WriteString("Receive1", "ScriptID", "work.kxa");
    kx::MainIni->WriteString("Voice1", "AnswerMode", "4");
    kx::MainIni->WriteString("Receive", "RecFile", "Fax");
  }
  void TearDown() override {
    EditorTest::TearDown();
    platform::DestroyWindow(engine_);
  }
  TEditorStart Mine() {
    TEditorStart start;
    start.file = WriteScript(Service("Мой.kxa"), {"; mine", "[Start]", "=1", "play \"a.wav\""});
    return start;
  }
  std::string Waiting() const { return record_->engineCommandText; }
  void Take() {
    record_->engineCommandText[0] = 0;
    record_->commandPending = 0;
  }
  void Engine(int32_t state, const char* section, const char* command, int line, int seconds) {
    record_->lineState = state;
    SetRecordText(record_->scriptSection, section);
    SetRecordText(record_->scriptCommand, command);
    SetRecordText(record_->dtmfReceived, command);
    record_->scriptLine = line;
    record_->voiceProgress = seconds;
  }
  QColor Background(int line) const {
    return form_->RichEdit->FormatAt(form_->RichEdit->LineIndex(line) + 1).background().color();
  }

  platform::SharedMemory mapping_;
  LineRecord* record_ = nullptr;
  platform::WindowId engine_ = 0;
  std::string script_;
};

TEST_F(TestRunWindow, WithoutAWorkingScriptOrAnEngineTheRunStaysOff) {
  TScriptEdMainForm& form = Form();
  kx::MainIni->WriteString("Receive1", "ScriptID", "missing.kxa");
  form.AcRunTestExecute();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "Не установлен рабочий сценарий");
  EXPECT_FALSE(form.TestRunOn());
  EXPECT_EQ(form.CurrentFile, Service("Сценарий 1.kxa"));
  kx::ProgramPath = folder_.path() + "/";
  form.AcRunTestExecute();
  EXPECT_EQ(boxes_.back().text, "Файл " + folder_.path() + "/kxdrv32 не найден");
  EXPECT_FALSE(form.TestRunOn());
}

TEST_F(TestRunWindow, FollowsTheEngineAndSendsItsKeys) {
  TScriptEdMainForm& form = Form(Mine());
  form.show();
  form.AcRunTestExecute();
  ASSERT_TRUE(form.TestRunOn());
  EXPECT_EQ(form.windowTitle(), "MovraFax: Редактор сценариев (отладка) - []");
  EXPECT_TRUE(form.RichEdit->isReadOnly());
  EXPECT_EQ(form.RichEdit->TextLength(), 0);
  EXPECT_TRUE(form.CommandBar->isHidden());
  for (QAction* off : {form.AcSave, form.AcSaveAs, form.AcNew, form.AcOpen, form.AcAddSection, form.AcAddCommand,
                       form.OperationAction(TOperation::SendVoice), form.OperationAction(TOperation::IfElse),
                       form.OperationAction(TOperation::HandOff)})
    EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
  // The engine was told to run.
  EXPECT_EQ(record_->commandPending, 1);
  Take();

  // The engine answers: the script it runs shows, its section is marked.
  SetRecordText(record_->scriptFile, script_);
  Engine(kLineStateScript, "START", "", 0, 0);
  Settle(250);
  EXPECT_EQ(form.CurrentFile, script_);
  EXPECT_EQ(form.RichEdit->GetLine(4), "play \"one.wav\"");
  EXPECT_EQ(Background(1), QColor(255, 0, 0));
  EXPECT_EQ(form.RealDTMFPanel->text(), "");
  EXPECT_TRUE(form.DigitButtons[2]->isEnabled());
  EXPECT_FALSE(form.AcEmulation->isEnabled());

  // Command 1 runs its play: the command and the operation are marked, the gauge counts.
  Engine(kLineStateScript, "START", "1", 5, 4);
  Settle(250);
  EXPECT_EQ(Background(1), QColor(255, 255, 255));
  EXPECT_EQ(Background(3), QColor(255, 0, 0));
  EXPECT_EQ(Background(4), QColor(0, 0, 255));
  EXPECT_EQ(form.Gauge->Progress(), 4);
  EXPECT_EQ(form.RealDTMFPanel->text(), "1");
  EXPECT_EQ(form.Tree.Image(1), kImageRunning);
  kx::testing::SaveGrab(form, "scripted_test_run_ru");
  EXPECT_FALSE(form.AcSave->isEnabled());
  EXPECT_FALSE(form.OperationAction(TOperation::SendVoice)->isEnabled());

  // "2" twice on the keypad before the engine takes the first: both reach it, in order.
  form.DigitButtons[2]->click();
  form.DigitButtons[2]->click();
  EXPECT_EQ(Waiting(), "/y:22");
  EXPECT_EQ(form.DTMFEdit->text(), "22");
  Take();
  // Typed into the field: a key a caller has goes; a letter types nothing.
  form.DTMFEdit->setFocus();
  QTest::keyClick(form.DTMFEdit, Qt::Key_A);
  QTest::keyClick(form.DTMFEdit, Qt::Key_NumberSign, Qt::ShiftModifier);
  EXPECT_EQ(Waiting(), "/y:#");
  EXPECT_EQ(form.DTMFEdit->text(), "22#");
  Take();

  // The call ends: the marks go, the emulated answer is allowed again.
  Engine(kLineStateWaiting, "START", "", 0, 0);
  Settle(250);
  EXPECT_TRUE(form.AcEmulation->isEnabled());
  EXPECT_EQ(Background(3), QColor(255, 255, 255));
  EXPECT_FALSE(form.DigitButtons[2]->isEnabled());
  form.AcEmulationExecute();
  EXPECT_EQ(Waiting(), "/q");
  Take();

  // Off: "/b" by the RecFile rule, the edited script back, everything enabled again.
  form.AcRunTestExecute();
  EXPECT_FALSE(form.TestRunOn());
  EXPECT_EQ(Waiting(), "/b");
  EXPECT_EQ(form.CurrentFile, Service("Мой.kxa"));
  EXPECT_EQ(form.RichEdit->GetLine(3), "play \"a.wav\"");
  EXPECT_FALSE(form.CommandBar->isHidden());
  EXPECT_TRUE(form.OperationAction(TOperation::SendVoice)->isEnabled());
  EXPECT_EQ(form.windowTitle(), "MovraFax: Редактор сценариев - [Мой.kxa]");
}

TEST_F(TestRunWindow, TheEmulatedAnswerWithoutAnAnswerModeForTheScriptSendsNothing) {
  TScriptEdMainForm& form = Form(Mine());
  kx::MainIni->WriteString("Voice1", "AnswerMode", "32");
  form.AcRunTestExecute();
  Take();
  Settle(250);
  ASSERT_TRUE(form.AcEmulation->isEnabled());
  bool tip = false;
  WhenModal([&tip](QWidget* modal) {
    tip = true;
    modal->close();
  });
  form.AcEmulationExecute();  // the warning tip of kxopen: no answer in a test, nothing sent
  EXPECT_TRUE(tip);
  EXPECT_EQ(Waiting(), "");
  // Making the file the working script.
  kx::MainIni->WriteString("Receive", "RecFile", "fax");
  form.AcRunTestExecute();
  EXPECT_EQ(Waiting(), "");  // a lower-case RecFile sends no break
  form.AcChangeScriptExecute();
  EXPECT_EQ(kx::ReadIniString("Receive1", "ScriptID", ""), form.CurrentFile);
  EXPECT_TRUE(form.WorkingScriptChanged);
}

}  // namespace
}  // namespace scripted::testing
