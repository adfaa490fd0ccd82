// "Горячие клавиши" (shSCut): the key combinations the engine watches on the desktop for three
// actions. A combination is the keys held while "Применить" of its action is clicked; it is
// stored at once, not on OK. Keys are the virtual-key codes of the hot keys' table, which the
// engine watches (platform/keys).
#pragma once

#include <stdint.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "movrafax/settings/pages/settings_page.h"

class QLabel;
class QPushButton;

namespace movrafax {

// The codes held, ascending, as stored: the first three, a modifier first, two keys made three;
// empty with fewer than two keys.
std::vector<int32_t> CombinationOf(const std::set<int32_t>& held);
// The label of an action's stored combination: "Нет" without one.
std::string HotKeyText(const std::string& baseKey);

class TPageHotKeys : public TSettingsPage {
  Q_OBJECT

 public:
  explicit TPageHotKeys(QWidget* parent);
  ~TPageHotKeys() override;
  void DefNames() override;
  void LoadPage() override { ShowHotKeys(); }
  bool SavePage(TSettingsBatch&) override { return true; }

  void ShowHotKeys();
  // Tags 0 to 2 record the held keys for action 0 to 2; tags 3 to 5 clear them.
  void bbApplyShortCut1Click(int tag);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::set<int32_t> held_;
  std::array<QLabel*, 3> values_{};
};

}  // namespace movrafax
