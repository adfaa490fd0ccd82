// "Определение номера звонящего — Отображение и озвучивание" (shAON5): the caller's window, the
// number spoken through the sound card, and how the digits of a number are grouped when shown.
#pragma once

#include <functional>
#include <string>

#include "movrafax/settings/pages/line_page.h"

class QLineEdit;

namespace movrafax {

// The grouping of a long-distance number when none is stored.
inline constexpr const char* kDefaultLongDistanceGroups = "322";

class TAonDisplayPage : public TLinePage {
 public:
  TAonDisplayPage(const TPageContext& context, QWidget* parent);

  void LoadPage() override;
  bool SavePage(TSettingsBatch& batch) override;
  void PageSaved() override;
  void UpdateRules() override;

  std::string LocalGroups() const;
  void SetGroups(const std::string& local, const std::string& longDistance);
  // Asked when a grouping the user typed cannot be one: both groupings back to their defaults.
  std::function<void()> resetGroups;
  // The list filter chosen on its page: 0 none, 1 black list, 2 white list.
  std::function<int()> filterMode;
  void edDGroup1Change(QLineEdit* edit);

 protected:
  std::span<const TControlText> Texts() const override;

 private:
  struct TValues {
    bool ShowPanel = true;
    int32_t SpeakAon = 1, SpeakTimes = 1;
    bool OnlyAllowed = false, OnlyNoWav = true;
    std::string Group1, Group2 = kDefaultLongDistanceGroups;
    int32_t ShowInterval = 60, ShowStyle = 1;
  };
  TValues Current() const;

  TValues loaded_;
  QCheckBox* cbShowAONPanel = nullptr;
  QCheckBox* cbSpeakAON = nullptr;
  QSpinBox* seSpeakAON = nullptr;
  QCheckBox* cbSpeakOnlyAllowed = nullptr;
  QCheckBox* cbSpeakOnlyNoWav = nullptr;
  QLineEdit* edDGroup1 = nullptr;
  QLineEdit* edDGroup2 = nullptr;
  QSpinBox* seShowAonInt = nullptr;
  QCheckBox* cbRaisedCID = nullptr;
};

}  // namespace movrafax
