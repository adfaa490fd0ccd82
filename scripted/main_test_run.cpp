// The editor window's side of the test run: switching it on and off, the tick that follows the
// engine, the emulated answer, the touch-tone keypad and the line's working script.
#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "client/common/engine_command.h"
#include "client/common/lang_unit.h"
#include "client/common/library_calls.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/text_utils.h"
#include "platform/paths/data_folders.h"
#include "scripted/editor_boxes.h"
#include "scripted/main_form.h"
#include "scripted/my_gauge.h"
#include "scripted/rich_edit.h"
#include "scripted/script_colouring.h"
#include "scripted/text_classes.h"

namespace scripted {

namespace {

// The caption is also the text sent to the engine when the button is clicked. Both arrays and
// DigitButtons share one index, so they must keep the same order: entry 14 is "*" with the object
// name DS.
constexpr const char* kKeyCaptions[16] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "*", "#"};
constexpr const char* kKeyNames[16] = {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7",
                                       "D8", "D9", "DA", "DB", "DC", "DD", "DS", "DR"};

std::string EnginePath() { return kx::ProgramPath + "kxdrv32"; }

// The working script as the engine finds it: a bare name lies in the Service folder.
std::string ScriptPath(const std::string& name) {
  // A name with a slash is taken as a path and returned unchanged. An empty name stays empty, so
  // the caller can tell that no script is set instead of getting the folder's path.
  if (name.empty() || name.find('/') != std::string::npos) return name;
  return platform::SubfolderFilePath(kx::DataPath, platform::kServiceFolderName, name);
}

// Keys typed into the keypad's field go to the engine as they are typed.
class TKeypadTyping : public QObject {
 public:
  TKeypadTyping(QLineEdit* edit, std::function<void(const std::string&)> send)
      : QObject(edit), edit_(edit), send_(std::move(send)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != edit_ || event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Checks the key itself and so doesn't depend on the order of the field's event filters. The
    // letters A to D are not sent from typing; they have only their buttons.
    if (KeyAllowed(TKeyFilterKind::Keypad, key->key(), key->modifiers()) && text.size() == 1 &&
        QString("0123456789*#").contains(text))
      send_(text.toStdString());
    // The event is passed on, so the typed character still reaches the field.
    return false;
  }

 private:
  QLineEdit* edit_;
  std::function<void(const std::string&)> send_;
};

}  // namespace

// Everything is created disabled, and SetKeypadEnabled switches it on during a run. Panel3 must
// already have its vertical layout, as the cast near the end is unchecked. Hiding the bar last
// matters: its hidden state is what TestRunOn reads.
void TScriptEdMainForm::CreateDtmfBar() {
  DTMFBar = new QWidget(Panel3);
  DTMFBar->setObjectName("DTMFBar");
  auto* bar = new QHBoxLayout(DTMFBar);
  bar->setContentsMargins(2, 2, 2, 2);
  bar->setSpacing(1);
  for (int i = 0; i < 16; ++i) {
    auto* button = new QToolButton(DTMFBar);
    button->setObjectName(kKeyNames[i]);
    button->setText(kKeyCaptions[i]);
    button->setFixedSize(22, 22);
    button->setEnabled(false);
    bar->addWidget(button);
    DigitButtons[i] = button;
    connect(button, &QToolButton::clicked, this, [this, i] { DigitClick(kKeyCaptions[i]); });
  }
  DTMFEdit = new QLineEdit(DTMFBar);
  DTMFEdit->setObjectName("DTMFEdit");
  DTMFEdit->setFixedWidth(72);
  DTMFEdit->setEnabled(false);
  InstallKeyFilter(DTMFEdit, TKeyFilterKind::Keypad);
  DTMFEdit->installEventFilter(new TKeypadTyping(DTMFEdit, [this](const std::string& key) { SendEngineKeys(key); }));
  bar->addWidget(DTMFEdit);
  Panel4 = new QWidget(DTMFBar);
  Panel4->setObjectName("Panel4");
  Panel4->setFixedSize(144, 21);
  Gauge = new TMyGauge(Panel4);
  Gauge->SetBorder(false);
  Gauge->SetForeColor(Qt::blue);
  Gauge->SetMinValue(0);
  Gauge->SetMaxValue(60);
  Gauge->setGeometry(0, 0, 144, 21);
  bar->addWidget(Panel4);
  RealDTMFPanel = new QLabel(DTMFBar);
  RealDTMFPanel->setObjectName("RealDTMFPanel");
  // Room for the longest code word the engine shows there (DEFAULT).
  RealDTMFPanel->setMinimumWidth(RealDTMFPanel->fontMetrics().horizontalAdvance("DEFAULT") + 10);
  RealDTMFPanel->setFrameShape(QFrame::StyledPanel);
  bar->addWidget(RealDTMFPanel, 1);
  static_cast<QVBoxLayout*>(Panel3->layout())->addWidget(DTMFBar);
  DTMFBar->hide();
}

// The bar's own hidden flag serves as the run's state. isHidden, unlike isVisible, does not depend
// on whether the parent window is shown, so a hidden editor window doesn't look like an ended run.
bool TScriptEdMainForm::TestRunOn() const { return !DTMFBar->isHidden(); }

void TScriptEdMainForm::SetTestRunActionsEnabled(bool enabled) {
  // Saving and every insert stay off while the text shown is the engine's working script.
  for (QAction* action : {AcOpen, AcNew, AcCut, AcCopy, AcPaste, AcAddSection, AcAddCommand, AcFind, AcReplace,
                          AcSaveAs, AcChangeScript, AcSave, AcDeleteTreeItem})
    action->setEnabled(enabled);
  for (QAction* action : OperationActions) action->setEnabled(enabled);
  LinesCbx->setEnabled(enabled);
  // The loop has just enabled AcSave along with the rest; it may stay on only when there are
  // changes to save.
  if (enabled) AcSave->setEnabled(!Saved);
}

// Switches the run on or off, depending on TestRunOn. Showing or hiding DTMFBar flips that state
// midway, so the checks at the end already see the new one.
void TScriptEdMainForm::AcRunTestExecute() {
  // A click flips the mark of a checkable action by itself. This puts it back to the real state,
  // so that the early returns below leave it right.
  AcRunTest->setChecked(TestRunOn());
  if (!kx::FileExists(EnginePath())) {
    ShowFileNotFound(EnginePath());
    return;
  }
  if (!TestRunOn()) {
    if (!Saved && !CheckUnsaved(false)) return;
    // The user's own file is put aside for the length of the run and restored at its end, or at
    // once if the line has no usable script. CurrentFile then stays empty until ShowScript sets it
    // to the engine's script.
    RememberedFile = CurrentFile;
    CurrentFile.clear();
    const std::string script = ScriptPath(kx::ReadIniString("Receive" + std::to_string(ILine), "ScriptID", ""));
    if (script.empty() || !kx::FileExists(script)) {
      ShowError(Text("Не установлен рабочий сценарий", "msgNoScript", "[scripted]"));
      CurrentFile = RememberedFile;
      return;
    }
    DTMFEdit->clear();
    TestRunTick.Reset();
    DTMFBar->show();
    AcRunTest->setChecked(true);
    RichEdit->setReadOnly(true);
    Timer.start();
    SetTestRunActionsEnabled(false);
    // Remembered so that the end of the run brings the command bar back only if it was shown
    // before.
    RememberedCommandBar = mmiCommandBar->isChecked();
    if (RememberedCommandBar) ShowCommandBar(false);
    mmiCommandBar->setEnabled(false);
    pmiCommandBar->setEnabled(false);
    CaptionSuffix = " (" + Text("отладка", "cDebug", "[scripted]") + ")";
    SetCaption();
    LoadScriptFile(CurrentFile, -1, -1, -1);
  } else {
    CurrentFile = RememberedFile;
    DTMFBar->hide();
    AcRunTest->setChecked(false);
    RichEdit->setReadOnly(false);
    Timer.stop();
    SetTestRunActionsEnabled(true);
    if (RememberedCommandBar) ShowCommandBar(true);
    mmiCommandBar->setEnabled(true);
    pmiCommandBar->setEnabled(true);
    CaptionSuffix.clear();
    // Caret and scroll position are read from the working script before it is replaced, so that
    // the user's script opens at the same place. With the selection ending at 57 in a line that
    // starts at 50, the column is 7.
    int start = 0, end = 0;
    RichEdit->GetSel(start, end);
    const int line = RichEdit->LineFromChar(end);
    const int column = end - RichEdit->LineIndex(line);
    const int firstVisible = RichEdit->FirstVisibleLine();
    SetCaption();
    // The script shown before the run was a new one under the default name, with no file to load.
    // Saved is set first, so that the text left over from the run doesn't count as unsaved work.
    if (!kx::FileExists(CurrentFile) && CurrentFile == DefaultScriptName(kx::DataPath)) {
      Saved = true;
      AcNewExecute();
    } else {
      LoadScriptFile(CurrentFile, firstVisible, column, line);
    }
  }
  // After a change of the working script, file, section and command in the line's record are made
  // empty strings before the engine gets its command.
  if (WorkingScriptChanged) {
    if (LineRecord* record = ChosenRecord()) {
      record->scriptFile[0] = 0;
      record->scriptSection[0] = 0;
      record->scriptCommand[0] = 0;
    }
  }
  if (TestRunOn())
    SendEngineCommand("");
  else if (StopSendsBreak(kx::ReadIniString("Receive", "RecFile", "")))
    SendEngineCommand(" /b");
}

// Mapping is tried again on each tick until every line has its record. The tick then works on a
// view read once from the record and reports back through the TTestRunView methods below. Without
// a record, or with an editable text, it does nothing.
void TScriptEdMainForm::TimerTimer() {
  const bool serviceWide = kx::IsServiceMode(kx::WinVersion, kx::MainIni.get());
  if (!LineRecords.AllMapped(NLines)) LineRecords.MapMissing(NLines, serviceWide);
  const LineRecord* record = ChosenRecord();
  if (!record || !RichEdit->isReadOnly()) return;
  const TRecordView view = ReadRecordView(*record);
  TestRunTick.Tick(&view, TestRunOn(), CurrentFile, Tree, *this);
}

// CurrentFile is set before loading because the next tick is given it as the script on show.
void TScriptEdMainForm::ShowScript(const std::string& file) {
  CurrentFile = file;
  SetCaption();
  LoadScriptFile(file, -1, -1, -1);
}

void TScriptEdMainForm::SetEmulationEnabled(bool enabled) { AcEmulation->setEnabled(enabled); }

void TScriptEdMainForm::SetKeypadEnabled(bool enabled) {
  for (QToolButton* button : DigitButtons) button->setEnabled(enabled);
  DTMFEdit->setEnabled(enabled);
}

void TScriptEdMainForm::ShowProgress(int32_t seconds, const std::string& dtmf) {
  Gauge->SetProgress(seconds);
  const QString code = QString::fromStdString(dtmf);
  // Set only on a change, since this is called again and again during the run.
  if (RealDTMFPanel->text() != code) RealDTMFPanel->setText(code);
}

// Turns the text events off so that the colouring up to EndMarks isn't taken for an edit by the
// user. Each call needs its EndMarks.
void TScriptEdMainForm::BeginMarks() { SetTextEvents(false); }

// RecolourLine and MarkLine switch redrawing off, and only `changed` switches it on again here. It
// must therefore be true whenever one of them has touched a line.
void TScriptEdMainForm::EndMarks(bool changed) {
  SetTextEvents(true);
  if (changed) {
    RichEdit->SetRedraw(true);
    SyncTreeView();
  }
}

void TScriptEdMainForm::RecolourLine(int line) {
  const QTextBlock block = RichEdit->document()->findBlockByNumber(line);
  if (!block.isValid()) return;
  RichEdit->SetRedraw(false);
  TColouring how;
  how.highlight = Options().syntaxHighLight;
  // A block's length counts its separator, hence the minus one: nine characters at position 40
  // give a length of 10 and an end of 49. Lines count from 0, and one that no longer exists was
  // skipped above.
  ColourScript(*RichEdit, nullptr, block.position(), block.position() + block.length() - 1, TextClasses(), how);
}

// textClass indexes the class table unchecked, so the caller must pass a valid one. The caret
// moves to the start of the marked line.
void TScriptEdMainForm::MarkLine(int line, int textClass) {
  const QTextBlock block = RichEdit->document()->findBlockByNumber(line);
  if (!block.isValid()) return;
  RichEdit->SetRedraw(false);
  RichEdit->ApplyFormat(block.position(), block.position() + block.length() - 1, TextClasses()[textClass]);
  RichEdit->SetSelStart(block.position());
}

void TScriptEdMainForm::ShowNode(int node) {
  SyncTreeView();
  // A node outside the present tree items, such as -1, is not scrolled to.
  if (node >= 0 && node < static_cast<int>(treeItems_.size()))
    MenuTree->scrollToItem(treeItems_[node], QAbstractItemView::PositionAtTop);
}

// Goes by the chosen line's answer settings: if they let a call reach the script, the engine gets
// " /q", provided the run is on and the record is mapped. Otherwise a tip in the middle of the
// window explains why not, and its result 2 opens the help topic.
void TScriptEdMainForm::AcEmulationExecute() {
  const std::string redefine = kx::ResolvePathNoCase(kx::DataPath, "redefine.ini");
  const bool redefineFilled = kx::GetFileSizeByName(redefine) > 0;
  const int32_t answerMode = kx::ReadIniInteger("Voice" + std::to_string(ILine), "AnswerMode", 32);
  const bool directToScript = kx::ReadIniBool("Receive" + std::to_string(ILine), "DirectToScript", false);
  if (AnswerReachesScript(answerMode, redefineFilled, directToScript)) {
    if (ChosenRecord() && TestRunOn()) SendEngineCommand(" /q");
    DTMFEdit->clear();
    return;
  }
  const QRect frame = geometry();
  const std::string text = Text("Не включен ни один из параметров автоматического ответа, при котором возможен переход в режим дистанционного управления автоответчиком", "cNeedOn", "[scripted]");
  if (kx::CallShowWarningTipEx(0, frame.left() + frame.width() / 2, frame.top() + frame.height() / 2, text) == 2)
    OpenHelpTopic("198");
}

void TScriptEdMainForm::DigitClick(const QString& key) {
  SendEngineKeys(key.toStdString());
  // Setting the text raises no key event, so TKeypadTyping doesn't send the key a second time.
  DTMFEdit->setText(DTMFEdit->text() + key);
  DTMFEdit->setCursorPosition(static_cast<int>(DTMFEdit->text().size()));
}

void TScriptEdMainForm::AcChangeScriptExecute() {
  const std::string section = "Receive" + std::to_string(ILine);
  // Read before the new name is written, as the comparison below needs the old one.
  // AcRunTestExecute acts on the result at its next switch.
  const std::string old = kx::ReadIniString(section, "ScriptID", "");
  if (kx::MainIni) kx::MainIni->WriteString(section, "ScriptID", CurrentFile);
  WorkingScriptChanged = !kx::SameText(old, CurrentFile);
}

namespace {

// An engine window that has gone is cleared, so that the command starts the engine again.
void ForgetGoneEngine(LineRecord* record) {
  if (!record) return;
  const auto window = RecordWord(record, offsetof(LineRecord, engineWindow));
  // The window id is loaded once, so the test for 0 and the window check use the same value. 0
  // means that no engine window is recorded.
  if (const int32_t id = window.load(); id != 0 && !platform::IsWindow(static_cast<platform::WindowId>(id)))
    window.store(0);
}

}  // namespace

void TScriptEdMainForm::SendEngineCommand(const std::string& text) {
  // Mapping comes first, because ChosenRecord may have nothing to return before it; then a stale
  // engine window is cleared, and only then is the command sent.
  LineRecords.MapMissing(NLines, kx::IsServiceMode(kx::WinVersion, kx::MainIni.get()));
  ForgetGoneEngine(ChosenRecord());
  std::string error;
  // The kx:: is needed: inside the class the bare name would find this method.
  kx::SendEngineCommand(ILine, text, kx::ProgramPath, kx::IsRussian, kx::LangIni.get(), &error);
  if (!error.empty()) ShowError(error);
}

// Takes the same steps in the same order as SendEngineCommand, for both keypad clicks and typed
// keys.
void TScriptEdMainForm::SendEngineKeys(const std::string& keys) {
  LineRecords.MapMissing(NLines, kx::IsServiceMode(kx::WinVersion, kx::MainIni.get()));
  ForgetGoneEngine(ChosenRecord());
  std::string error;
  kx::SendEngineKeys(ILine, keys, kx::ProgramPath, kx::IsRussian, kx::LangIni.get(), &error);
  if (!error.empty()) ShowError(error);
}

}  // namespace scripted
