// "Редакторы" (shFol2): the picture program and the text editor the programs start for a
// document. Where none is chosen, the desktop's default programs for TIFF pictures and for text.
#pragma once

#include <string>

#include "movrafax/desktop_defaults.h"
#include "movrafax/settings/pages/settings_page.h"

class QLineEdit;

namespace movrafax {

// The program the desktop opens TIFF pictures with (xdg-mime's default for image/tiff), or empty.
std::string DefaultTiffProgram();
// The program of a command line (its first word) exists and may run: a path, or a name in PATH.
bool ProgramFound(const std::string& command);

class TPageEditors : public TSettingsPage {
  Q_OBJECT

 public:
  explicit TPageEditors(QWidget* parent);
  void DefNames() override;
  void LoadPage() override;
  bool SavePage(TSettingsBatch& batch) override;
  void PageSaved() override;
  // Says so when the program in the edit cannot be found.
  void CheckProgram(QLineEdit* edit);

 private:
  std::string loadedExtProg_, loadedNotePad_;
  QLineEdit* edExtProg = nullptr;
  QLineEdit* edRed = nullptr;
};

}  // namespace movrafax
