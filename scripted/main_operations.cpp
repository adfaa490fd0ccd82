// The 31 operation actions: each sets up its dialog, and on OK writes its lines above the
// caret's line (comment, announcement, operation).
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTextCursor>
#include <QTreeWidget>

#include "scripted/editor_boxes.h"
#include "scripted/editor_dialogs.h"
#include "scripted/main_form.h"
#include "scripted/rich_edit.h"

namespace scripted {

namespace {

using O = TOperation;

std::string Str(const QLineEdit* edit) { return edit->text().toStdString(); }

// A file dialog's filter of a language text and its patterns.
std::string Filter(const std::string& name, const char* patterns) { return name + " " + patterns; }

// The same key is looked up in one of two language sections, picked by the header. The header is
// wrapped in a std::string because == on two char pointers would compare addresses, not text. With
// the default text the result is "Звуковые сообщения (*.wav)|*.wav": what the user sees, a bar,
// then the pattern.
std::string SoundFilter(const char* header) {
  return Filter(std::string(header) == "[scripted]" ? Text("Звуковые сообщения", "cOpenDialogFilter2", "[scripted]")
                                                    : Text("Звуковые сообщения", "cOpenDialogFilter2", "[movrafax]"),
                "(*.wav)|*.wav");
}
// Only the name, without a pattern: callers append " (*.*)|*.*" themselves, and a bar in front
// when it follows another filter.
std::string AllFiles() { return Text("Все файлы", "cOpenDialogFilter3", "[movrafax]"); }
std::string FaxFilter() {
  return Filter(Text("Факсимильные сообщения", "cOpenDialogFilter1", "[movrafax]"),
                "(*.kxf, *.tif, *.qfx)|*.kxf;*.tif;*.qfx");
}
// Two name and pattern pairs in one string, programs first and all files second, joined by a
// further bar.
std::string ProgramFilter() {
  return Text("Программы", "cExecuteFile", "[scripted]") + " (*.exe)|*.exe|" + AllFiles() + " (*.*)|*.*";
}

}  // namespace

// Runs in three stages: the switch shows the operation's dialog and collects its fields in `in`,
// BuildOperationLines turns them into script lines, and the tail inserts those above the caret's
// line. The text is untouched until the dialog has been accepted, so a new operation needs only a
// case that fills `in` and sets `confirmed`.
void TScriptEdMainForm::AddOperation(TOperation operation) {
  if (TestRunOn()) return;
  CaretMark = RichEdit->SelStart();
  // These three do nothing in a script without tree items. Password, for one, fills its section
  // list from the tree.
  if ((operation == O::Password || operation == O::SetVar || operation == O::SetOptions) && Tree.Empty()) return;
  TEditorDialogs& d = *Dialogs;
  const TOperationInfo& info = OperationInfo(operation);
  const QString ownCaption = QString::fromStdString(Text(info.caption));
  TOperationInput in;
  // An empty topic or a null caption leaves the dialog's present one in place. The test is isNull,
  // so callers pass QString() for "keep it"; an empty but non-null string would blank the caption.
  auto show = [&](TEditorDialog& dialog, const std::string& topic, const QString& caption) {
    if (!topic.empty()) dialog.HelpTopic = topic;
    if (!caption.isNull()) dialog.CaptionLabel->setText(caption);
    return dialog.exec() == QDialog::Accepted;
  };
  // Several operations share this one form, so filter, extension, label and preset time are set on
  // every call; otherwise the previous operation's values would show. `in` is filled only after
  // OK.
  auto recVoice = [&](const std::string& filter, const char* ext, const QString& caption, const QString& timeLabel,
                      const char* time, const char* topic) {
    TAddRecVoiceForm& f = d.AddRecVoiceForm;
    f.Filter = filter;
    f.DefaultExt = ext;
    f.InputTimeLabel->setText(timeLabel);
    f.TimeEdit->setText(time);
    if (!show(f, topic, caption)) return false;
    in.file = Str(f.FileNameEdit);
    in.time = Str(f.TimeEdit);
    return true;
  };
  // Serves the operations that need just one file name, also those that send nothing, such as
  // RecFax, Exec and Delete.
  auto send = [&](const std::string& filter, const char* ext, const char* topic) {
    TAddSendForm& f = d.AddSendForm;
    f.Filter = filter;
    f.DefaultExt = ext;
    if (!show(f, topic, ownCaption)) return false;
    in.file = Str(f.FileNameEdit);
    return true;
  };
  // With countFixed the number is locked at 1 and CheckBox1 is cleared and disabled; otherwise 1
  // is just the preset and both can be changed. The enabled states are set both ways because the
  // form is shared between the two kinds. The flag handed on comes from CheckBox2.
  auto editNum = [&](bool countFixed, const char* topic) {
    TEditNumForm& f = d.EditNumForm;
    f.CheckBox1->setEnabled(!countFixed);
    if (countFixed) f.CheckBox1->setChecked(false);
    f.NumEdit->setText("1");
    f.NumEdit->setEnabled(!countFixed);
    if (!show(f, topic, ownCaption)) return false;
    in.number = Str(f.NumEdit);
    in.flag = f.CheckBox2->isChecked();
    return true;
  };
  const QString beep = Tx("Введите длительность сигнала:", "cBeepDuration", "[scripted]");

  // Starts true for the operations without a dialog, SendSched and HandOff, which go straight on
  // to the insertion.
  bool confirmed = true;
  switch (operation) {
    case O::SendVoice:
      confirmed = recVoice(SoundFilter("[scripted]"), "*.wav", ownCaption, beep, "", "scr_play");
      break;
    case O::RecVoice:
      confirmed = recVoice(SoundFilter("[movrafax]") + "|" + AllFiles() + " (*.*)|*.*", "*.wav", ownCaption,
                           QString::fromStdString(Text("Время записи", "cInputRecTime", "[scripted]") + ":"), "60",
                           "scr_record");
      break;
    case O::RecFax: confirmed = send(FaxFilter(), "*.kxf", "scr_receive"); break;
    case O::SendFax: confirmed = send(FaxFilter(), "*.kxf", "scr_send"); break;
    case O::Say: {
      TAddSayForm& f = d.AddSayForm;
      f.TimeEdit->clear();
      confirmed = show(f, "scr_say", ownCaption);
      // Read even after a cancel, here and in the cases below; that has no effect, because `in` is
      // dropped at the check after the switch.
      in.file = Str(f.FileNameEdit);
      in.time = Str(f.TimeEdit);
      break;
    }
    case O::SayFile:
      confirmed = recVoice(Filter(Text("Текстовые файлы", "cOpenDialogFilter11", "[movrafax]"), "(*.txt,*.mix)|*.txt;*.mix"),
                           "*.txt", Tx("Проговаривание текста", "AcAddSayCaption", "[scripted]"), beep, "",
                           "scr_say_file");
      break;
    case O::SendLastRecVoice: confirmed = editNum(false, "scr_play_back"); break;
    case O::SendPrevRecVoice: confirmed = editNum(true, "scr_play_prev"); break;
    case O::SendRepPrevVoice: confirmed = editNum(true, "scr_play_agn"); break;
    case O::SendNextRecVoice: confirmed = editNum(true, "scr_play_next"); break;
    case O::SendNewRecVoice: confirmed = editNum(false, "scr_play_new"); break;
    case O::SendRepIn:
    case O::SendRepOut: {
      TAddSendRepForm& f = d.AddSendRepForm;
      // Both operations use one form; the help topic and the caption tell the user which of them
      // is being added.
      confirmed = show(f, operation == O::SendRepIn ? "scr_send_rep_in" : "scr_send_rep_out", ownCaption);
      in.number = Str(f.NumEdit);
      break;
    }
    case O::SendRepInfo:
      confirmed = show(d.AddRepInfoForm, "", QString());
      in.infoKinds = d.AddRepInfoForm.Kinds();
      break;
    case O::SendSched:
    case O::HandOff: break;
    case O::Exec: confirmed = send(ProgramFilter(), "*.exe", "scr_exec"); break;
    case O::ExecAndWait:
      confirmed = recVoice(ProgramFilter(), "*.exe", Tx("Запуск программы", "AcAddExecCaption", "[scripted]"),
                           Tx("Введите время ожидания:", "cInputWaitTime", "[scripted]"), "1000", "scr_execandwait");
      break;
    case O::SendMail:
      confirmed = recVoice(AllFiles() + " (*.*)|*.*", "*.*", ownCaption,
                           QString::fromStdString(Text("Максимальный размер файла", "cMaxMailSize", "[scripted]") + ":"),
                           "", "scr_send_email");
      break;
    case O::Append: {
      TAddAppendForm& f = d.AddAppendForm;
      f.Filter = SoundFilter("[movrafax]");
      f.DefaultExt = "*.wav";
      confirmed = show(f, "", ownCaption);
      in.file = Str(f.FileNameEdit);
      in.file2 = Str(f.FileNameEdit2);
      break;
    }
    case O::Delete: confirmed = send(AllFiles() + " (*.*)|*.*", "*.*", "scr_delete"); break;
    case O::Speakerphone: {
      TAddSpeakerphoneForm& f = d.AddSpeakerphoneForm;
      confirmed = show(f, "", QString());
      in.time = Str(f.TimeEdit);
      in.volume = f.TrackBar1->value();
      in.microphone = f.TrackBar2->value();
      break;
    }
    case O::PlayDTMF:
      confirmed = show(d.AddPlayDTMFForm, "", QString());
      in.file = Str(d.AddPlayDTMFForm.DTMFEdit);
      in.flag = d.AddPlayDTMFForm.CheckBox1->isChecked();
      break;
    case O::RunModemCMD:
      confirmed = show(d.AddRumModemCmdForm, "", QString());
      in.file = Str(d.AddRumModemCmdForm.CommandEdit);
      in.time = Str(d.AddRumModemCmdForm.TimeWaitEdit);
      break;
    case O::WaitCmd:
      confirmed = show(d.AddWaitForm, "", QString());
      in.time = Str(d.AddWaitForm.TimeEdit);
      in.number = Str(d.AddWaitForm.TimeSgnlEdit);
      break;
    case O::IfElse:
      confirmed = show(d.AddIfElseForm, "", QString());
      in.file = d.AddIfElseForm.IfCmb->currentText().toStdString();
      in.flag = d.AddIfElseForm.AddElseCBx->isChecked();
      break;
    case O::SetOptions: {
      TAddSetOptionsForm& f = d.AddSetOptionsForm;
      confirmed = show(f, "", QString());
      // The position in this array is the index in in.options, so the order must stay in step with
      // the code that builds the line.
      const QCheckBox* boxes[6] = {f.SendFaxCBx, f.RecFaxCBx, f.BreakCBx, f.ForwardCBx, f.SilenceCBx, f.AbortPlayCBx};
      for (int i = 0; i < 6; ++i) in.options[i] = boxes[i]->isChecked();
      break;
    }
    case O::Password: {
      TAddPasswordForm& f = d.AddPasswordForm;
      f.SectionsCmb->clear();
      // The tree widget's items carry their index in Tree as user data; -1 stands for no selection
      // and matches no item below.
      const int selected = MenuTree->currentItem() ? MenuTree->currentItem()->data(0, Qt::UserRole).toInt() : -1;
      int preselect = 0;
      for (int i = 0; i < Tree.Count(); ++i) {
        if (!Tree.IsSection(i)) continue;
        // The list holds sections only, so its indexes differ from the tree's. The count before
        // adding is the index the section is about to get: with sections at tree items 0 and 3 and
        // item 3 selected, the count is 1, so entry 1 is preselected. A selected item that is no
        // section leaves entry 0.
        if (i == selected) preselect = f.SectionsCmb->count();
        f.SectionsCmb->addItem(QString::fromStdString(Tree.Item(i).name));
      }
      f.SectionsCmb->setCurrentIndex(preselect);
      confirmed = show(f, "", QString());
      in.file = f.SectionsCmb->currentText().toStdString();
      in.time = Str(f.TimeEdit);
      break;
    }
    case O::SetVar:
      d.AddSetVarForm.VarCmb->setCurrentIndex(0);
      confirmed = show(d.AddSetVarForm, "", QString());
      in.file = d.AddSetVarForm.VarCmb->currentText().toStdString();
      in.file2 = Str(d.AddSetVarForm.ValueEdit);
      break;
    case O::SetGreeting: confirmed = send(SoundFilter("[scripted]"), "*.wav", "scr_set_greeting"); break;
    case O::SetProtected:
      confirmed = show(d.AddSetProtectedForm, "", ownCaption);
      in.time = Str(d.AddSetProtectedForm.NumEdit);
      break;
  }
  if (!confirmed) return;

  const std::vector<std::string> lines =
      InsertedLines(BuildOperationLines(operation, in), Options().addComment, Options().addPlayCommand);
  // Line and column are taken before the insertion, which shifts the text behind them.
  const int line = RichEdit->LineFromChar(RichEdit->SelStart());
  const int column = RichEdit->SelStart() - RichEdit->LineIndex(line);
  // One edit step for all the lines, its colouring joined to it.
  SetTextEvents(false);
  QTextCursor step(RichEdit->document());
  step.beginEditBlock();
  for (size_t k = 0; k < lines.size(); ++k) RichEdit->InsertLine(line + static_cast<int>(k), lines[k]);
  step.endEditBlock();
  SetTextEvents(true);
  CaretMark = RichEdit->LineIndex(line);
  // Puts the caret back in its old column on the line it was on, now lower by the number of
  // inserted lines.
  PutCaretAtLine(line + static_cast<int>(lines.size()), column);
  // Called by hand because the text events were off during the insertion.
  MemoChange();
  RichEdit->setFocus();
}

}  // namespace scripted
