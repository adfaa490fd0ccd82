// A page of the settings dialog for how the current line answers: its controls under their own
// object names, its load from movrafax.ini (read again at each load, so that keys the engine wrote
// are current), its save into the dialog's one batch against the values it loaded, and its rules.
// The dialog owns the pages, shows them in its stack and calls them at load, texts and save.
#pragma once

#include <functional>
#include <initializer_list>
#include <span>
#include <string>

#include "movrafax/settings/pages/settings_page.h"

class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QVBoxLayout;

namespace movrafax {

// What a page's rules need of the rest of the dialog.
struct TPageContext {
  std::function<bool()> voiceOn;       // the modem's voice functions are used
  std::function<bool()> throughTapi;   // the line works through the telephony layer
  std::function<bool()> noVoiceModem;  // the chip box shows its first entry, the modem without voice
  std::function<bool()> voiceSwitchedOff;  // "Не использовать голосовые функции модема" is ticked
  std::function<bool()> callerIdKind;  // the European Caller ID rather than the exchange's АОН
  std::function<bool()> answersFirstRing;  // the line answers on the first ring or tells rings apart
  // The dialog loads its pages: a rule that depends on another page waits for the rules run that
  // follows the load before it unticks anything.
  std::function<bool()> dialogLoading;
  // A page's choice changed what other pages offer: every page's rules run again.
  std::function<void()> rulesChanged;
};

// A context function that was not given counts false.
inline bool Holds(const std::function<bool()>& condition) { return condition && condition(); }

// LoadPage runs the page's rules after the values are in; SavePage puts every value against the
// one it loaded; PageSaved makes what was stored what was loaded, and gives the main window's copy
// of the values it holds the new ones, so that it never writes a stale one back.
class TLinePage : public TSettingsPage {
 public:
  TLinePage(const char* name, const TPageContext& context, QWidget* parent);

  void PageSaved() override = 0;
  // The user or a detection chose another chip (ModemFeatureFlags already its flags); the rules
  // run after.
  virtual void ChipChanged() {}
  // The captions of the page's controls in the program's language.
  void DefNames() override;

  // The open dialog of a file kind (2 a fax, 5 a sound, 8 a script), starting at and returning
  // into `name`; true when a file was chosen. Tests put their own in place.
  static std::function<bool(int kind, std::string& name)> SelectFile;

  // Vertical level bars show their maximum at the top: the position runs the other way.
  static void SetLevel(QSlider* bar, int value);
  // No choice of the group made: a stored value that fits none keeps none ticked.
  static void ClearChoices(std::initializer_list<QRadioButton*> choices);
  static int Level(const QSlider* bar);

 protected:
  virtual std::span<const TControlText> Texts() const = 0;

  QVBoxLayout* pageLayout() const { return layout_; }
  QCheckBox* AddCheck(const char* name, QVBoxLayout* into = nullptr);
  // "<label> [spin] <unit>" on one row; the labels are "lb_<name>" and "lb_<name>_unit".
  QSpinBox* AddSpinRow(const char* name, int min, int max, int step = 1, QVBoxLayout* into = nullptr);
  // "<label> [bar] <value label>"; the bar is vertical and shows its maximum at the top, so its
  // position is max + min - value. The value label is "lb<name>Val".
  QSlider* AddLevelRow(const char* name, int min, int max, QVBoxLayout* into = nullptr);
  // A browse button "..." named `name` after `edit` of the page's layout: a file of `kind` chosen
  // goes into the edit. The button is enabled with the edit.
  QPushButton* AddBrowse(QLineEdit* edit, int kind, const char* name);
  // A group box `name` at the end of `into`, its children laid out in a column (or a row).
  QGroupBox* AddGroup(const char* name, QVBoxLayout* into, bool horizontal = false);

  const TPageContext& context_;
  bool loading_ = false;

 private:
  QVBoxLayout* layout_;
};

// The language text of a built-in text under its key.
QString PageText(const char* text, const char* key, int section);

}  // namespace movrafax
