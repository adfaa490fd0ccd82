// The small modal dialogs the editor asks its sections, commands and operations with. Each is
// made once and lives as long as the program; the caller sets a dialog up (its caption label,
// time label, file filter and help topic where one dialog serves several operations), shows it,
// and reads its controls when the user confirmed it.
#pragma once

#include <QDialog>

#include <string>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;

namespace scripted {

class TEditorDialog : public QDialog {
 public:
  TEditorDialog(QWidget* owner, const char* objectName);

  QLabel* CaptionLabel;
  QPushButton* OkBtn;
  QPushButton* CancelBtn;
  QPushButton* HelpBtn;
  std::string HelpTopic;
  // The browse dialog's filter ("Name (*.x)|*.x|...") and default extension.
  std::string Filter;
  std::string DefaultExt = "*.wav";

  void accept() override;

 protected:
  // The dialog's own controls go between the caption label and the buttons.
  QGridLayout* Body() { return body_; }
  // The window caption and texts, and the resets of each show.
  virtual void Prepare();
  // The refusal of the input, empty when it is accepted.
  virtual std::string CheckInput() { return {}; }
  // A file dialog starting in the Service folder; the chosen path goes into the edit.
  void Browse(QLineEdit* edit, bool quoted);
  // A label's text with ":" behind it.
  static QString Colon(const std::string& text);
  void showEvent(QShowEvent* event) override;

 private:
  QGridLayout* body_;
};

// A line edit with a browse button beside it, in row `row` of the body.
struct TFileRow {
  QLabel* label;
  QLineEdit* edit;
  QPushButton* button;
};

class TAddSectionForm : public TEditorDialog {
 public:
  explicit TAddSectionForm(QWidget* owner = nullptr);
  QLineEdit* MenuNameEd;
  QRadioButton* ConstLenRBtn;
  QRadioButton* VarLenRBtn;
  QSpinBox* Edit2;  // with its up-down buttons
  QComboBox* LastCharCBx;
  QLineEdit* Edit3;
  QPushButton* Button1;
  QLabel* NameLabel;
  QLabel* ModeLabel;
  QLabel* LenLabel;
  QLabel* FileLabel;
  bool Accepted = false;
  // "=mode " and the length or the end character.
  std::string ModeText() const;
  void accept() override;
  void reject() override;

 protected:
  void Prepare() override;

 private:
  void ShowLengthChoice();
  int number_ = 0;
};

class TAddCommandForm : public TEditorDialog {
 public:
  explicit TAddCommandForm(QWidget* owner = nullptr);
  QComboBox* SectionsCmb;  // each item: the section's name, its code length and whether variable
  QComboBox* CommandCmb;
  QLabel* SectionLabel;
  QLabel* CodeLabel;
  void AddSection(const std::string& name, int codeLength, bool variableLength);
  void reject() override;

 protected:
  void Prepare() override;
  std::string CheckInput() override;

 private:
  void ShowCodeLabel();
};

class TAddRecVoiceForm : public TEditorDialog {
 public:
  explicit TAddRecVoiceForm(QWidget* owner = nullptr);
  QLineEdit* FileNameEdit;
  QPushButton* Button1;
  QLineEdit* TimeEdit;
  QLabel* FileLabel;
  QLabel* InputTimeLabel;

 protected:
  void Prepare() override;
  std::string CheckInput() override;
};

class TAddSendForm : public TEditorDialog {
 public:
  explicit TAddSendForm(QWidget* owner = nullptr);
  QLineEdit* FileNameEdit;
  QPushButton* Button1;
  QLabel* FileLabel;

 protected:
  void Prepare() override;
  std::string CheckInput() override;
};

class TAddAppendForm : public TEditorDialog {
 public:
  explicit TAddAppendForm(QWidget* owner = nullptr);
  QLineEdit* FileNameEdit;
  QLineEdit* FileNameEdit2;
  QPushButton* Button1;
  QPushButton* Button2;
  QLabel* FileLabel;
  QLabel* FileLabel2;

 protected:
  void Prepare() override;
};

class TAddSayForm : public TEditorDialog {
 public:
  explicit TAddSayForm(QWidget* owner = nullptr);
  QLineEdit* FileNameEdit;  // the text to speak
  QLineEdit* TimeEdit;
  QLabel* TextLabel;
  QLabel* InputTimeLabel;

 protected:
  void Prepare() override;
  std::string CheckInput() override;
};

class TEditNumForm : public TEditorDialog {
 public:
  explicit TEditNumForm(QWidget* owner = nullptr);
  QLineEdit* NumEdit;
  QCheckBox* CheckBox1;  // all messages
  QCheckBox* CheckBox2;  // additional data
  QLabel* NumLabel;

 protected:
  void Prepare() override;

 private:
  void ShowAllChoice();
};

class TAddSendRepForm : public TEditorDialog {
 public:
  explicit TAddSendRepForm(QWidget* owner = nullptr);
  QLineEdit* NumEdit;
  QCheckBox* CheckBox1;
  QLabel* NumLabel;

 protected:
  void Prepare() override;

 private:
  void ShowAllChoice();
};

class TAddWaitForm : public TEditorDialog {
 public:
  explicit TAddWaitForm(QWidget* owner = nullptr);
  QLineEdit* TimeEdit;
  QLineEdit* TimeSgnlEdit;
  QLabel* TimeLabel;
  QLabel* SignalLabel;

 protected:
  void Prepare() override;
};

class TAddPasswordForm : public TEditorDialog {
 public:
  explicit TAddPasswordForm(QWidget* owner = nullptr);
  QComboBox* SectionsCmb;
  QLineEdit* TimeEdit;
  QLabel* SectionLabel;
  QLabel* TimeLabel;

 protected:
  void Prepare() override;
};

class TAddRepInfoForm : public TEditorDialog {
 public:
  explicit TAddRepInfoForm(QWidget* owner = nullptr);
  QGroupBox* GroupBox;
  QCheckBox* CheckBox1;
  QCheckBox* CheckBox2;
  QCheckBox* CheckBox3;
  QCheckBox* CheckBox4;
  // 1, 2, 4 and 8 for the boxes that are on.
  int Kinds() const;

 protected:
  void Prepare() override;
  std::string CheckInput() override;
};

class TAddSetProtectedForm : public TEditorDialog {
 public:
  explicit TAddSetProtectedForm(QWidget* owner = nullptr);
  QLineEdit* NumEdit;
  QLabel* NumLabel;

 protected:
  void Prepare() override;
};

class TAddSpeakerphoneForm : public TEditorDialog {
 public:
  explicit TAddSpeakerphoneForm(QWidget* owner = nullptr);
  QLineEdit* TimeEdit;
  QSlider* TrackBar1;  // speaker volume
  QSlider* TrackBar2;  // microphone sensitivity
  QLabel* TimeLabel;
  QLabel* VolumeLabel;
  QLabel* MicrophoneLabel;

 protected:
  void Prepare() override;
};

class TAddPlayDTMFForm : public TEditorDialog {
 public:
  explicit TAddPlayDTMFForm(QWidget* owner = nullptr);
  QLineEdit* DTMFEdit;
  QCheckBox* CheckBox1;
  QLabel* DTMFLabel;

 protected:
  void Prepare() override;
  std::string CheckInput() override;
};

class TAddRumModemCmdForm : public TEditorDialog {
 public:
  explicit TAddRumModemCmdForm(QWidget* owner = nullptr);
  QLineEdit* CommandEdit;
  QLineEdit* TimeWaitEdit;
  QLabel* CommandLabel;
  QLabel* TimeLabel;

 protected:
  void Prepare() override;
  std::string CheckInput() override;
};

class TAddSetVarForm : public TEditorDialog {
 public:
  explicit TAddSetVarForm(QWidget* owner = nullptr);
  QComboBox* VarCmb;
  QLineEdit* ValueEdit;
  QLabel* VarLabel;
  QLabel* ValueLabel;

 protected:
  void Prepare() override;
};

class TAddSetOptionsForm : public TEditorDialog {
 public:
  explicit TAddSetOptionsForm(QWidget* owner = nullptr);
  QCheckBox* SendFaxCBx;
  QCheckBox* RecFaxCBx;
  QCheckBox* BreakCBx;
  QCheckBox* ForwardCBx;
  QCheckBox* SilenceCBx;
  QCheckBox* AbortPlayCBx;

 protected:
  void Prepare() override;
};

class TAddIfElseForm : public TEditorDialog {
 public:
  explicit TAddIfElseForm(QWidget* owner = nullptr);
  QComboBox* IfCmb;
  QCheckBox* AddElseCBx;
  QLabel* IfLabel;

 protected:
  void Prepare() override;
};

// The dialogs of one run, made in this order at start.
struct TEditorDialogs {
  explicit TEditorDialogs(QWidget* owner);
  TAddSectionForm AddSectionForm;
  TAddCommandForm AddCommandForm;
  TAddRecVoiceForm AddRecVoiceForm;
  TAddSendForm AddSendForm;
  TEditNumForm EditNumForm;
  TAddWaitForm AddWaitForm;
  TAddPasswordForm AddPasswordForm;
  TAddRepInfoForm AddRepInfoForm;
  TAddSendRepForm AddSendRepForm;
  TAddSetProtectedForm AddSetProtectedForm;
  TAddSpeakerphoneForm AddSpeakerphoneForm;
  TAddPlayDTMFForm AddPlayDTMFForm;
  TAddRumModemCmdForm AddRumModemCmdForm;
  TAddSetVarForm AddSetVarForm;
  TAddSetOptionsForm AddSetOptionsForm;
  TAddAppendForm AddAppendForm;
  TAddIfElseForm AddIfElseForm;
  TAddSayForm AddSayForm;
};

}  // namespace scripted
