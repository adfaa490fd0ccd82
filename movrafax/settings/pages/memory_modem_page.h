// The stand-alone page of a modem with its own message memory (shMdm4): what the modem does on
// its own while the computer is off, its greeting and memory-full messages, the remote-access
// code, how the engine loads the stored messages, and the commands that send the parameters to
// the modem or clear its memory.
#pragma once

#include "movrafax/settings/pages/line_page.h"

class QLineEdit;
class QPushButton;

namespace movrafax {

// The remote-access code every modem of this kind comes with: remote access needs another one.
inline constexpr const char* kDefaultUsrPassword = "7351";

// The characters a remote-access code may hold (lower-case letters upper-cased); `removed` tells
// whether anything was dropped.
std::string CleanUsrPassword(std::string_view text, bool* removed);

class TMemoryModemPage : public TLinePage {
 public:
  TMemoryModemPage(const TPageContext& context, QWidget* parent);

  void LoadPage() override;
  bool SavePage(TSettingsBatch& batch) override;
  void PageSaved() override;
  void UpdateRules() override { UpdateUSRControls(); }

  void UpdateUSRControls();
  void edUSRPasswordChange();
  // Tag 1: store the page, then " /u:1"; tag 4: after the question, " /u:4".
  void btnUSRClearMemClick(int tag);
  // A greeting longer than the modem's memory takes (15 s) is warned of; it stays chosen.
  void CheckUSRGreetingLength(const std::string& file);

  uint32_t OptionWord() const;

 protected:
  std::span<const TControlText> Texts() const override;

 private:
  void WriteUSRParam(TSettingsBatch& batch) const;

  uint32_t loadedOption_ = 0;
  int32_t loadedMaxRing_ = 3;
  std::string loadedPassword_;
  std::string loadedOutgoing_, loadedFullMessage_;
  bool cleaning_ = false;
  QCheckBox* cbUSRMesAuto = nullptr;
  QSpinBox* seUSRMaxRing = nullptr;
  QCheckBox* cbUSR_A_VOICE = nullptr;
  QCheckBox* cbUSR_A_FAX = nullptr;
  QCheckBox* cbUSR_A_OUTGOING = nullptr;
  QLineEdit* edUSR_A_OUTGOING = nullptr;
  QCheckBox* cbUSR_A_FULLMESS = nullptr;
  QLineEdit* edUSR_A_FULLMESS = nullptr;
  QCheckBox* cbUSR_A_MONITOR = nullptr;
  QCheckBox* cbUSR_A_REMOTE = nullptr;
  QLineEdit* edUSRPassword = nullptr;
  QCheckBox* cbUSRTollSaver = nullptr;
  QWidget* gbUSRPar = nullptr;
  QCheckBox* cbUSR_A_AUTOSET = nullptr;
  QCheckBox* cbUSR_A_QuickLoad = nullptr;
  QCheckBox* cbUSR_A_SPEAKLOAD = nullptr;
};

}  // namespace movrafax
