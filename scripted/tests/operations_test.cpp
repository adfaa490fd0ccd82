// Each of the 31 operation actions driven through its dialog by keys, as a user fills it in: the
// lines it inserts above the caret's line with the comment and the announcement on and off, the
// key filters of its fields, and every inserted line read by the engine's own script compiler and
// by the editor's checker.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "kxdrv32/voice/script_engine.h"
#include "kxdrv32/voice/script_text.h"
#include "scripted/editor_dialogs.h"
#include "scripted/script_checker.h"
#include "scripted/tests/editor_fixture.h"

namespace scripted::testing {
namespace {

using Lines_ = std::vector<std::string>;

// The child is looked up by class and object name together, so a widget of the right name but
// another class counts as missing and is reported by its name.
template <class T>
T* Find(QWidget* modal, const char* name) {
  T* child = modal->findChild<T*>(name);
  EXPECT_NE(child, nullptr) << name;
  return child;
}

// Sends the text as single key events, so each character passes the field's own key filter and the
// field may end up with less than was sent: "5x" typed into TimeEdit leaves 5, as the SendVoice
// case expects. QTest::keyClick takes a plain char, so Cyrillic letters go as an unknown key that
// carries the letter as its text.
void Type(QWidget* modal, const char* name, const QString& keys) {
  auto* edit = Find<QLineEdit>(modal, name);
  edit->setFocus();
  // What stands there is selected first, as a user replaces it.
  edit->selectAll();
  for (const QChar c : keys) {
    if (c.unicode() < 0x80)
      QTest::keyClick(edit, c.toLatin1());
    else
      QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}
// A box set as asked, by a key when it must change (the dialogs keep their state between uses).
void Check(QWidget* modal, const char* name, bool on) {
  auto* box = Find<QCheckBox>(modal, name);
  if (box->isChecked() != on) QTest::keyClick(box, Qt::Key_Space);
}
void Tick(QWidget* modal, const char* name) { Check(modal, name, true); }
// Presses the button without waiting for the dialog to close. A dialog that refuses its fields is
// still open afterwards, which the refusal test relies on.
void Ok(QWidget* modal) { QTest::keyClick(Find<QPushButton>(modal, "OkBtn"), Qt::Key_Space); }

// One action with what it should write. The comment is kept without its "; " and an empty
// announcement means that none is expected; operation_lines holds the operation alone, because the
// test puts the other two in front of it. Insert reads only the operation and the fill function,
// so a case used for its effect alone may leave the rest empty.
struct Case {
  TOperation operation;
  std::function<void(QWidget*)> fill;  // none: no dialog
  Lines_ operation_lines;
  std::string comment;
  std::string announcement;
};

class Operations : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    // The prompts and files the operations name, so that the checker finds them.
    for (const char* name : {"RecVoi.wav", "SendFax.wav", "LastVoi.wav", "PrevVoi.wav", "RepVoi.wav", "NextVoi.wav",
                             "NewVoi.wav", "Exec.wav", "NewMenu.wav", "hello.wav", "a.wav", "b.wav", "text.txt",
                             "report.txt", "fax.kxf", "greet.wav", "old.wav", "prog.sh"})
      std::ofstream(Service(name)) << "x";
    WriteScript(Service("ops.kxa"), {"; test", "[Start]", "=mode 1", "=1", "handoff", "[Menu]", "=mode 1", "=2"});
    Form();
    files_.push_back(Service("ops.kxa"));
    form_->AcOpenExecute();
  }

  // The lines the action inserted with the caret on line 4 ("handoff").
  Lines_ Insert(const Case& c) {
    // The caret goes three characters into the line, not to its start, so an action that inserted
    // at the caret would split the line and fail the check of atCaret below.
    form_->RichEdit->SetSelStart(form_->RichEdit->LineIndex(4) + 3);
    // Read anew on every call, since a test that inserts several times finds the first line of the
    // previous insertion here and no longer "handoff".
    const std::string atCaret = form_->RichEdit->GetLine(4);
    const int before = form_->RichEdit->LinesCount();
    // Must be set before trigger(): the modal dialog runs inside that call, which returns only
    // once the dialog is closed. The case is captured by reference and outlives the call.
    if (c.fill) WhenModal([&c](QWidget* modal) { c.fill(modal); });
    form_->OperationAction(c.operation)->trigger();
    Lines_ inserted;
    const int added = form_->RichEdit->LinesCount() - before;
    for (int i = 0; i < added; ++i) inserted.push_back(form_->RichEdit->GetLine(4 + i));
    EXPECT_EQ(form_->RichEdit->GetLine(4 + added), atCaret);
    // The caret stays on its line.
    EXPECT_EQ(form_->RichEdit->LineFromChar(form_->RichEdit->SelStart()), 4 + added);
    return inserted;
  }
};

// Builds the table of actions. Names typed into a dialog are expected back as typed, while the fax
// cases pick their file through Button1 and so expect the full path, which needs the service
// folder. Each fill runs twice in the main test and dialogs keep their state, so a fill sets every
// box its expected line depends on.
std::vector<Case> Cases(const std::string& service) {
  using O = TOperation;
  return {
      {O::SendVoice, [](QWidget* m) { Type(m, "FileNameEdit", "hello.wav"); Type(m, "TimeEdit", "5x"); Ok(m); },
       {"play \"hello.wav\" 5"}, "воспроизвести сообщение", ""},
      {O::RecVoice, [](QWidget* m) { Type(m, "FileNameEdit", "msg.wav"); Ok(m); }, {"record \"msg.wav\" 60"},
       "записать сообщения с указанным именем", "play \"RecVoi.wav\""},
      {O::RecFax, [](QWidget* m) { QTest::keyClick(Find<QPushButton>(m, "Button1"), Qt::Key_Space); Ok(m); },
       {"receive \"" + service + "fax.kxf\""}, "принять факс", ""},
      {O::SendFax, [](QWidget* m) { QTest::keyClick(Find<QPushButton>(m, "Button1"), Qt::Key_Space); Ok(m); },
       {"send \"" + service + "fax.kxf\""}, "отправить факс", "play \"SendFax.wav\""},
      {O::Say, [](QWidget* m) { Type(m, "FileNameEdit", "Добрый день"); Ok(m); }, {"say \"Добрый день\" "},
       "Проговорить текст", ""},
      {O::SayFile, [](QWidget* m) { Type(m, "FileNameEdit", "text.txt"); Type(m, "TimeEdit", "3"); Ok(m); },
       {"say_file \"text.txt\" 3"}, "Проговорить файл", ""},
      {O::SendLastRecVoice, [](QWidget* m) {
         // With CheckBox1 ticked the count is 0, meaning all messages, so it is cleared before 3
         // is typed. CheckBox2 adds the second number: play_back 3 1 with it ticked, and no second
         // number in the cases that clear it.
         Check(m, "CheckBox1", false);
         Type(m, "NumEdit", "3");
         Tick(m, "CheckBox2");
         Ok(m);
       },
       {"play_back 3 1"}, "воспроизвести 3 последних сообщений", "play \"LastVoi.wav\""},
      {O::SendPrevRecVoice, [](QWidget* m) {
         // This operation has a fixed count. The field and the box for all messages are both
         // disabled, and the 1 in play_prev 1 comes from the dialog itself.
         EXPECT_FALSE(Find<QLineEdit>(m, "NumEdit")->isEnabled());
         EXPECT_FALSE(Find<QCheckBox>(m, "CheckBox1")->isEnabled());
         Check(m, "CheckBox2", false);
         Ok(m);
       },
       {"play_prev 1"}, "воспроизвести предыдущее сообщение", "play \"PrevVoi.wav\""},
      {O::SendRepPrevVoice, [](QWidget* m) { Tick(m, "CheckBox2"); Ok(m); }, {"play_agn 1 1"},
       "повтор прослушанного сообщения", "play \"RepVoi.wav\""},
      {O::SendNextRecVoice, [](QWidget* m) { Check(m, "CheckBox2", false); Ok(m); }, {"play_next 1"}, "воспроизвести следующее сообщение",
       "play \"NextVoi.wav\""},
      {O::SendNewRecVoice, [](QWidget* m) {
         Tick(m, "CheckBox1");
         Check(m, "CheckBox2", false);
         // Ticking the box for all messages locks the count field, and the line gets 0 for the
         // count.
         EXPECT_FALSE(Find<QLineEdit>(m, "NumEdit")->isEnabled());
         Ok(m);
       },
       {"play_new 0"}, "воспроизвести все сообщения в порядке поступления", "play \"NewVoi.wav\""},
      {O::SendRepIn, [](QWidget* m) { Check(m, "CheckBox1", false); Type(m, "NumEdit", "5"); Ok(m); }, {"send_rep_in 5"},
       "передать отчет о 5 последних входящих сессиях по факсу", ""},
      {O::SendRepOut, [](QWidget* m) { Tick(m, "CheckBox1"); Ok(m); }, {"send_rep_out 0"},
       "передать отчет об исходящих сессиях по факсу", ""},
      {O::SendRepInfo, [](QWidget* m) {
         // The boxes add up to one number. The third and fourth alone give 12, the bits 4 and 8,
         // so the first two are cleared lest a tick kept from an earlier use change the sum.
         Check(m, "CheckBox1", false);
         Check(m, "CheckBox2", false);
         Tick(m, "CheckBox3");
         Tick(m, "CheckBox4");
         Ok(m);
       }, {"play_rep_info 12"},
       "воспроизвести информации о состоянии автоответчика", ""},
      {O::SendSched, nullptr, {"send_sched"}, "передать отчет о расписании по факсу", ""},
      {O::WaitCmd, [](QWidget* m) { Ok(m); }, {"wait_cmd 25 220"}, "ожидать новых команд 25 с", ""},
      {O::IfElse, [](QWidget* m) {
         // The condition box is editable. Its present text is selected so that the typed condition
         // replaces it, and the key events sent to the combo box are passed on to its line edit.
         auto* condition = Find<QComboBox>(m, "IfCmb");
         condition->lineEdit()->selectAll();
         QTest::keyClicks(condition, "FileExist(\"a.wav\")");
         Tick(m, "AddElseCBx");
         Ok(m);
       },
       {"if FileExist(\"a.wav\")", "", "else", "", "endif"}, "Проверить условие", ""},
      {O::SetOptions, [](QWidget* m) {
         // The line names every option with _On or _Off, not just those switched on, so all six
         // boxes have to be brought to a known state.
         for (const char* box : {"RecFaxCBx", "BreakCBx", "ForwardCBx", "SilenceCBx"}) Check(m, box, false);
         Tick(m, "SendFaxCBx");
         Tick(m, "AbortPlayCBx");
         Ok(m);
       },
       {"set_option SendFax_On RecFax_Off BreakIfFaxError_Off Forwarding_Off SilenceRecognition_Off AbortPlay_On "},
       "установить опции дистанционного управления", ""},
      {O::Password, [](QWidget* m) {
         auto* sections = Find<QComboBox>(m, "SectionsCmb");
         EXPECT_EQ(sections->count(), 2);
         sections->setFocus();
         // Starting from the first entry, one Down key must reach the second, [Menu]; the goto
         // line then shows that the list follows the order of the sections in the script.
         sections->setCurrentIndex(0);
         QTest::keyClick(sections, Qt::Key_Down);
         Type(m, "TimeEdit", "10");
         Ok(m);
       },
       {"goto \"Menu\" 10"}, "перейти в секцию", "play \"NewMenu.wav\""},
      {O::SetVar, [](QWidget* m) {
         auto* variables = Find<QComboBox>(m, "VarCmb");
         // Checked on both passes, so the dialog must open on %1 again even after %EmailSubj was
         // chosen the time before.
         EXPECT_EQ(variables->currentText(), "%1");
         variables->setCurrentIndex(variables->findText("%EmailSubj"));
         Type(m, "ValueEdit", "Hello");
         Ok(m);
       },
       {"set_var %EmailSubj Hello"}, "установить значение переменной", ""},
      {O::SetGreeting, [](QWidget* m) { Type(m, "FileNameEdit", "\"greet.wav\""); Ok(m); },
       {"set_greeting \"greet.wav\""}, "установить вступительную реплику автоответчика", ""},
      {O::SetProtected, [](QWidget* m) {
         // The number is back at 0 on the second pass too, although 7 was entered on the first.
         EXPECT_EQ(Find<QLineEdit>(m, "NumEdit")->text(), "0");
         Type(m, "NumEdit", "7");
         Ok(m);
       },
       {"set_protected 7"}, "получить доступ к защищенным сообщениям", ""},
      {O::Speakerphone, [](QWidget* m) {
         auto* volume = Find<QSlider>(m, "TrackBar1");
         volume->setFocus();
         // The slider is first put at a known value, so that the one key after it ends at the same
         // place wherever the slider stood when the dialog opened.
         volume->setValue(50);
         QTest::keyClick(volume, Qt::Key_PageUp);
         Ok(m);
       },
       {"speakerphone 100 60 50"}, "включить спикерфон", ""},
      {O::PlayDTMF, [](QWidget* m) {
         auto* digits = Find<QLineEdit>(m, "DTMFEdit");
         digits->clear();
         // The letter is dropped by the field's filter and the 3 arrives as a key of the numeric
         // keypad, which leaves "123".
         QTest::keyClicks(digits, "1a2");
         QTest::keyClick(digits, Qt::Key_3, Qt::KeypadModifier);
         Tick(m, "CheckBox1");
         Ok(m);
       },
       {"play_dtmf \"123\" 1"}, "воспроизведение тональных сигналов (DTMF кодов)", ""},
      {O::RunModemCMD, [](QWidget* m) { Type(m, "CommandEdit", "ATI3"); Ok(m); }, {"run_modem_cmd \"ATI3\" 220"},
       "передать команду модему", ""},
      {O::HandOff, nullptr, {"handoff"}, "передать вызов", ""},
      {O::Exec, [](QWidget* m) { Type(m, "FileNameEdit", "\"prog.sh\""); Ok(m); }, {"exec \"prog.sh\""},
       "запустить программу", "play \"Exec.wav\""},
      {O::ExecAndWait, [](QWidget* m) { Type(m, "FileNameEdit", "prog.sh"); Ok(m); },
       {"exec_and_wait 1000 \"prog.sh\""}, "запустить программу и ждать завершения её работы", "play \"Exec.wav\""},
      {O::SendMail, [](QWidget* m) { Type(m, "FileNameEdit", "report.txt"); Type(m, "TimeEdit", "100"); Ok(m); },
       {"send_email \"report.txt\" 100"}, "отправить по электронной почте", ""},
      {O::Append, [](QWidget* m) { Type(m, "FileNameEdit", "a.wav"); Type(m, "FileNameEdit2", "b.wav"); Ok(m); },
       {"append \"a.wav\" \"b.wav\""}, "добавить звуковой файл", ""},
      {O::Delete, [](QWidget* m) { Type(m, "FileNameEdit", "\"old.wav\""); Ok(m); }, {"delete \"old.wav\""},
       "удалить файл", ""},
  };
}

// Runs the whole table twice on one growing script, first with comment and announcement, then
// without, and afterwards hands the bare operation lines to the engine's compiler and to the
// checker. An action that inserts something else therefore fails here by its name before the
// compiled script is looked at.
TEST_F(Operations, EachActionInsertsItsLinesWithAndWithoutCommentAndAnnouncement) {
  const std::vector<Case> cases = Cases(data_ + "Service/");
  ASSERT_EQ(cases.size(), static_cast<size_t>(kOperationCount));
  Lines_ all;
  for (bool extras : {true, false}) {
    Options().addComment = extras;
    Options().addPlayCommand = extras;
    for (const Case& c : cases) {
      SCOPED_TRACE(OperationInfo(c.operation).action + std::string(extras ? " with extras" : ""));
      // Both fax dialogs ask for a file through Button1, so the name to pick is supplied before
      // the action is triggered, once for each use.
      if (c.operation == TOperation::RecFax || c.operation == TOperation::SendFax) files_.push_back(Service("fax.kxf"));
      // The expected order is comment, announcement, operation. RecVoice with extras gives three
      // lines: its "; " comment, play "RecVoi.wav" and record "msg.wav" 60.
      Lines_ expected;
      if (extras) expected.push_back("; " + c.comment);
      if (extras && !c.announcement.empty()) expected.push_back(c.announcement);
      expected.insert(expected.end(), c.operation_lines.begin(), c.operation_lines.end());
      const Lines_ inserted = Insert(c);
      EXPECT_EQ(inserted, expected);
      // Only the second pass is collected, so the script built below holds each operation once and
      // no announcements.
      if (!extras) all.insert(all.end(), inserted.begin(), inserted.end());
    }
  }
  // The text of the first box is read only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(boxes_.empty()) << boxes_.front().text;

  // The engine's compiler takes every operation line, and a script of them all.
  std::string script = "[Start]\r\n=mode 1\r\n=1\r\n";
  int n = 3;
  for (const std::string& line : all) {
    script += line + "\r\n";
    ++n;
    if (line.empty()) continue;
    voice::ScriptOp op{};
    // The test's strings are UTF-8 while the engine reads Windows-1251, which matters for the
    // Cyrillic text of the say line.
    EXPECT_TRUE(voice::CompileScriptLine(nullptr, platform::Utf8ToCp1251(line), n, op)) << line;
  }
  // Without this section the collected goto "Menu" would have no target in the script.
  script += "[Menu]\r\n=mode 1\r\n=2\r\nhandoff\r\n";
  const std::string path = Service("all.kxa");
  // Binary mode keeps the "\r\n" pairs as written, and the temporary stream is closed at the end
  // of the statement, so the file is complete before the engine opens it.
  std::ofstream(path, std::ios::binary) << platform::Utf8ToCp1251(script);
  std::string reason;
  EXPECT_EQ(voice::CheckScriptFile(path, &reason), 0) << reason;
  // The editor's checker finds nothing either.
  TErrorList errors;
  // The checker takes the UTF-8 text directly, not the file. The files it looks for are those
  // SetUp created.
  CheckScript(script, errors, TCheckContext{data_});
  for (const std::string& entry : errors) ADD_FAILURE() << entry;
}

// The checker's rules are its own: where it and the engine read a line apart.
TEST(CheckerAndEngine, DisagreeWhereTheCheckerIsStricterOrLooser) {
  struct Case {
    const char* line;
    bool checkerRefuses;
    bool engineRefuses;
  } cases[] = {
      {"play_dtmf \"12#*\" 1", true, false},  // the dialog lets "#" and "*" through, the checker wants digits
      {"play_agnpos", true, false},           // verbs the checker does not know
      {"info \"x\"", true, false},
      {"copy \"a\" \"b\"", true, false},
      {"send fax.kxf", true, false},          // the checker wants a file name in quotes
      {"plya \"a\"", true, true},
  };
  for (const Case& c : cases) {
    TErrorList errors;
    // The checker reads a whole script, so the line is set in a small section after three header
    // lines; the engine compiles the same line alone, with the matching number 4.
    CheckScript(std::string("[Start]\r\n=mode 1\r\n=1\r\n") + c.line + "\r\n", errors, TCheckContext{"/nonexistent/"});
    EXPECT_EQ(!errors.empty(), c.checkerRefuses) << c.line;
    voice::ScriptOp op{};
    EXPECT_EQ(!voice::CompileScriptLine(nullptr, c.line, 4, op), c.engineRefuses) << c.line;
  }
}

// The wording of the comment follows the boxes in the dialog, not just the action. The options are
// not set here, so the test also relies on comment and announcement being on from the start.
TEST_F(Operations, AllMessagesAndTheCountGiveTheirOwnComments) {
  using O = TOperation;
  const Case back{O::SendLastRecVoice, [](QWidget* m) { Tick(m, "CheckBox1"); Ok(m); }, {}, "", ""};
  EXPECT_EQ(Insert(back), (Lines_{"; воспроизвести все сообщения в порядке обратном их поступлению",
                                  "play \"LastVoi.wav\"", "play_back 0"}));
  const Case in{O::SendRepIn, [](QWidget* m) {
                  Tick(m, "CheckBox1");
                  // Ticking the box writes 0 into the count field, and the same 0 ends up in
                  // send_rep_in 0.
                  EXPECT_EQ(Find<QLineEdit>(m, "NumEdit")->text(), "0");
                  Ok(m);
                },
                {}, "", ""};
  EXPECT_EQ(Insert(in), (Lines_{"; передать отчет о входящих сессиях по факсу", "send_rep_in 0"}));
  // Without the else box one blank line stands between if and endif, against two blank lines
  // around else in the table's case. Entry 0 of the list is the bare FileExist( ) pattern.
  const Case ifOnly{O::IfElse, [](QWidget* m) {
                      Find<QComboBox>(m, "IfCmb")->setCurrentIndex(0);
                      Check(m, "AddElseCBx", false);
                      Ok(m);
                    },
                    {}, "", ""};
  EXPECT_EQ(Insert(ifOnly), (Lines_{"; Проверить условие", "if FileExist( )", "", "endif"}));
}

TEST_F(Operations, RefusalsKeepTheDialogOpenAndCancelWritesNothing) {
  using O = TOperation;
  const int before = form_->RichEdit->LinesCount();
  struct Refusal {
    TOperation operation;
    std::string message;
  };
  for (const Refusal& r : {Refusal{O::SendVoice, "Укажите имя файла"}, Refusal{O::SendFax, "Укажите имя файла"},
                           Refusal{O::SendRepInfo, "Укажите хотя бы один вид сообщения"},
                           Refusal{O::PlayDTMF, "DTMF-последовательность не может быть пустой"},
                           Refusal{O::RunModemCMD, "Следует указать команду"}, Refusal{O::Say, "Недопустимый параметр"}}) {
    SCOPED_TRACE(OperationInfo(r.operation).action);
    // Emptied for each operation, so that the single box expected below belongs to this one.
    boxes_.clear();
    // OK is pressed on untouched fields and must leave the dialog visible. Cancel then has to
    // close it, or trigger() would not return.
    WhenModal([](QWidget* m) {
      Ok(m);
      EXPECT_TRUE(m->isVisible());
      QTest::keyClick(Find<QPushButton>(m, "CancelBtn"), Qt::Key_Space);
    });
    form_->OperationAction(r.operation)->trigger();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, r.message);
    EXPECT_EQ(boxes_[0].kind, bkError);
  }
  // Compared once after all six operations, so a line written by any of them shows up here.
  EXPECT_EQ(form_->RichEdit->LinesCount(), before);
}

TEST_F(Operations, TheKeyFiltersRefuseLetters) {
  QLineEdit numeric, dtmf;
  InstallKeyFilter(&numeric, TKeyFilterKind::Numeric);
  InstallKeyFilter(&dtmf, TKeyFilterKind::Dtmf);
  // Of "1a2Z" only 1 and 2 pass. A 3 with Shift is refused although it is a digit key, the
  // keypad's 4 is taken, and Backspace must get through for the text to go from 124 to 12.
  QTest::keyClicks(&numeric, "1a2Z");
  QTest::keyClick(&numeric, Qt::Key_3, Qt::ShiftModifier);
  QTest::keyClick(&numeric, Qt::Key_4, Qt::KeypadModifier);
  EXPECT_EQ(numeric.text(), "124");
  QTest::keyClick(&numeric, Qt::Key_Backspace);
  EXPECT_EQ(numeric.text(), "12");
  QTest::keyClicks(&dtmf, "9b");
  // This filter allows "!" and "*" typed with Shift but not "$", so 9, "!" and "*" remain.
  QTest::keyClick(&dtmf, Qt::Key_Exclam, Qt::ShiftModifier);
  QTest::keyClick(&dtmf, Qt::Key_Asterisk, Qt::ShiftModifier);
  QTest::keyClick(&dtmf, Qt::Key_Dollar, Qt::ShiftModifier);
  EXPECT_EQ(dtmf.text(), "9!*");
  // The keypad of the test run has no "!".
  EXPECT_FALSE(KeyAllowed(TKeyFilterKind::Keypad, Qt::Key_Exclam, Qt::ShiftModifier));
  EXPECT_TRUE(KeyAllowed(TKeyFilterKind::Keypad, Qt::Key_NumberSign, Qt::ShiftModifier));
  EXPECT_FALSE(KeyAllowed(TKeyFilterKind::Keypad, Qt::Key_A, Qt::ShiftModifier));
  EXPECT_FALSE(KeyAllowed(TKeyFilterKind::Numeric, Qt::Key_5, Qt::ControlModifier));
}

TEST_F(Operations, JumpsAndVariablesNeedASectionTree) {
  // Emptying the text also empties the section tree, which the next line makes sure of before the
  // actions are tried.
  form_->RichEdit->clear();
  ASSERT_TRUE(form_->Tree.Empty());
  for (TOperation op : {TOperation::Password, TOperation::SetVar, TOperation::SetOptions}) {
    form_->OperationAction(op)->trigger();  // no dialog comes up: nothing waits for one
    EXPECT_EQ(form_->RichEdit->TextLength(), 0);
  }
}

}  // namespace
}  // namespace scripted::testing
