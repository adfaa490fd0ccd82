// TDistRingParDlg: the answer of one distinctive ring type (A to D) of the current line: rings,
// greeting, recording, the remote-control script and a name for the type. The values live in the
// "...Temp<L>" keys, kept while the override is off; with the override on they are copied to the
// keys the engine reads for a call of that type, and with it off those keys are removed.
#pragma once

#include <QDialog>

#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace movrafax {

class TDistRingParDlg : public QDialog {
 public:
  explicit TDistRingParDlg(QWidget* parent = nullptr);

  // Loads type `ringIndex` (0-3) without showing the dialog; Execute shows it and saves on OK.
  void Prepare(int ringIndex, bool voiceDisabled, bool overrideAllowed);
  bool Execute(int ringIndex, bool voiceDisabled, bool overrideAllowed);
  // The Temp keys, then the engine keys from them; false (shown) when the file was not written.
  bool Save();

  void cbNewDistRingParClick();
  void cbDRReplClick();
  void cbDRRecordClick();
  void cbDRScriptClick();
  void edDRScriptChange();
  // "..." of the greeting and of the script: the file dialog of voice files, of scripts.
  void btnDRReplClick();
  void btnDRScriptClick();
  // "Редактировать": the script editor, on the script when it exists.
  void btnDRCallScriptEdClick();

 private:
  void FormCreate();
  std::string Letter() const { return std::string(1, static_cast<char>('A' + ringIndex_)); }

  int ringIndex_ = 0;
  bool voiceDisabled_ = false;
  bool loaded_ = false;
  bool aliasChanged_ = false;
  int32_t ringGraph_ = 0;
  QLineEdit* edAlias = nullptr;
  QCheckBox* cbNewDistRingPar = nullptr;
  QSpinBox* edRings = nullptr;
  QSpinBox* edRingsAlt = nullptr;
  QCheckBox* cbDRRepl = nullptr;
  QLineEdit* edDRRepl = nullptr;
  QPushButton* btnDRRepl = nullptr;
  QCheckBox* cbDRFax = nullptr;
  QCheckBox* cbDRRecord = nullptr;
  QSpinBox* seDRRecTime = nullptr;
  QCheckBox* cbDRScript = nullptr;
  QLineEdit* edDRScript = nullptr;
  QPushButton* btnDRScript = nullptr;
  QPushButton* btnDRCallScriptEd = nullptr;
  QCheckBox* cbDRDirectToScript = nullptr;
};

}  // namespace movrafax
