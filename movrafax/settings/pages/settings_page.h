// A page of the settings dialog that owns its values: it loads them from movrafax.ini, puts them
// into the dialog's one save batch, and sets its own texts. The dialog asks each page in turn; a
// page that refuses its values keeps the dialog open on itself.
#pragma once

#include <QWidget>

#include <span>
#include <string>

#include "movrafax/settings/param_texts.h"
#include "movrafax/settings/settings_batch.h"

class QBoxLayout;
class QComboBox;
class QLabel;
class QSpinBox;

namespace movrafax {

class TSettingsPage : public QWidget {
  Q_OBJECT

 public:
  TSettingsPage(const char* objectName, QWidget* parent);

  virtual void DefNames() {}
  // The enabling rules that follow other pages (voice functions, the way to the modem).
  virtual void UpdateRules() {}
  virtual void LoadPage() = 0;
  // False when a value cannot be stored; the page has said why.
  virtual bool SavePage(TSettingsBatch& batch) = 0;
  // After the batch reached the file.
  virtual void PageSaved() {}
  // The keys written whenever the dialog closes, also after Cancel and in the default-job mode.
  virtual void WriteCloseKeys(TSettingsBatch&) {}
  // The dialog was closed without storing: what the page showed at once is taken back.
  virtual void PageCancelled() {}

 protected:
  // Captions by object name, as the dialog's own table.
  void ApplyTexts(std::span<const TControlText> texts);

  template <typename T>
  T* Add(QBoxLayout* layout, const char* name) {
    auto* control = new T(this);
    control->setObjectName(name);
    AddWidget(layout, control);
    return control;
  }
  // A spin or combo box with its caption label "lb_<name>" before it.
  QSpinBox* AddSpin(QBoxLayout* layout, const char* name, int min, int max, int step = 1);
  QComboBox* AddCombo(QBoxLayout* layout, const char* name);

 private:
  static void AddWidget(QBoxLayout* layout, QWidget* control);
};

// Captions by object name to the controls below `root`: buttons, labels, group boxes and the tabs
// of sub-pages.
void ApplyControlTexts(QWidget* root, std::span<const TControlText> texts);

// A spin box "<name>" of `owner` and its caption label "lb_<name>", for a row to lay out.
QSpinBox* NewCaptionedSpin(QWidget* owner, const char* name, int min, int max, int step, QLabel** caption);
// A spin or combo box with its caption label "lb_<name>" before it, in a row of `layout`.
QSpinBox* AddSpinRow(QBoxLayout* layout, QWidget* owner, const char* name, int min, int max, int step = 1);
QComboBox* AddComboRow(QBoxLayout* layout, QWidget* owner, const char* name);

// The text of a page's error, "Error in \"<routine>\": <message>", logged to error.log and shown.
// The error's text appended to error.log of the data folder, in the file's code page (CP1251),
// and shown.
void LogAndShowError(const std::string& text);
void ShowPageError(const std::string& routine, const std::string& message);

}  // namespace movrafax
