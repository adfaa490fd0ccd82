// What the settings dialog needs of the main window: the apply path after a successful save (the
// model written, " /c" to the current line's engine). The main window is the host; tests and the
// stand-alone runs use the line host, which sends the apply command alone.
#pragma once

#include <string>

namespace movrafax {

class TSettingsHost {
 public:
  virtual ~TSettingsHost() = default;
  // Called once the settings are stored, by OK and by Apply; never after a failed save.
  virtual void ApplySettings() = 0;
  // The page (its object name) the dialog opens on; empty: the one shown last.
  virtual std::string SettingsStartPage() const { return {}; }
};

// " /c" to the current line, after opening a language the dialog chose.
class TLineSettingsHost : public TSettingsHost {
 public:
  void ApplySettings() override;
};

}  // namespace movrafax
