#include "movrafax/front_panel.h"

#include <algorithm>

#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "movrafax/line_settings.h"
#include "movrafax/modem_list.h"
#include "movrafax/settings_store.h"
#include "movrafax/state_records.h"
#include "platform/telephony/telephony.h"

namespace movrafax {

using kx::lsMovraFax;

std::vector<std::string> PhoneHistory;
std::vector<TCallingCard> CallingCards;
uint32_t SelectedCard = 0;

void LoadPhoneHistory() {
  PhoneHistory.clear();
  for (size_t i = 1; i <= kPhoneHistorySize; ++i) {
    const std::string number = kx::ReadIniString("History", "OldPhone" + std::to_string(i), "");
    if (!number.empty()) PhoneHistory.push_back(CutText(number, kShortTextChars));
  }
}

void SavePhoneHistory() {
  for (size_t i = 1; i <= kPhoneHistorySize; ++i)
    SaveString("History", "OldPhone" + std::to_string(i), i <= PhoneHistory.size() ? PhoneHistory[i - 1] : "");
}

void AddToPhoneHistory(const std::string& number) {
  if (number.empty()) return;
  const auto found = std::find(PhoneHistory.begin(), PhoneHistory.end(), number);
  if (found != PhoneHistory.end()) PhoneHistory.erase(found);
  else if (PhoneHistory.size() >= kPhoneHistorySize) PhoneHistory.pop_back();
  PhoneHistory.insert(PhoneHistory.begin(), number);
}

std::string PhoneFromMenuCaption(const std::string& caption) {
  std::string number;
  for (size_t i = 0; i < caption.size(); ++i) {
    // "&&" is a literal ampersand, a single "&" marks the hot key.
    if (caption[i] == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') number += caption[++i];
      continue;
    }
    number += caption[i];
  }
  return CutText(number, kShortTextChars);
}

void LoadCallingCards() {
  CallingCards.clear();
  for (const platform::CallingCard& card : platform::LoadTelephonySettings().cards)
    CallingCards.push_back({card.id, card.name});
  SelectedCard = static_cast<uint32_t>(kx::ReadIniInteger("User", "CardID", 0));
}

int CardGlyph(int base) { return base + (SelectedCard != 0 ? 0 : 1); }

namespace {

bool UsesVoice() { return CurrentLineBlock.UseVoiceFunctions && !WT_IsDataOnlyModem(); }

bool GreetingExists() {
  const std::string& file = PerLineGui(CurrentLine)->AnswRepl;
  return !file.empty() && kx::FileExists(file);
}

// The exchange's caller ID needs the modem's own voice functions.
bool CallerIdUnusable() { return !PcCallerId && !CurrentLineBlock.UseVoiceFunctions && CurrentLineBlock.ModemChip != 0; }

}  // namespace

std::array<bool, 4> AnswerIndicators() {
  const uint16_t mode = CurrentLineBlock.AnswerMode;
  return {UsesVoice() && (mode & 0x04) && GreetingExists(), false, UsesVoice() && (mode & 0x10),
          !CallerIdUnusable() && (mode & 0x40)};
}

bool AnswerKeyAvailable(int kind) {
  const bool direct = PerLineGui(CurrentLine)->DirectToScript;
  switch (kind) {
    case 0: return UsesVoice() && GreetingExists() && !direct;
    case 1: return false;
    case 2: return UsesVoice() && !direct;
    case 3: return !CallerIdUnusable();
    default: return true;
  }
}

std::string WithShortcut(const std::string& hint, char key) {
  const std::string suffix = std::string(" (Ctrl+") + key + ")";
  const size_t bar = hint.find('|');
  if (bar != std::string::npos && bar > 0) return hint.substr(0, bar) + suffix + hint.substr(bar) + suffix;
  return hint + suffix;
}

std::string KeyHint(int tag) {
  if (tag >= 0 && tag <= 9) return kx::GetLangConst("|Ввести цифру", "cDigitHint", lsMovraFax) + " " + std::to_string(tag);
  if (tag >= 10 && tag <= 13) return kx::GetLangConst("|Ввести символ", "cCharHint", lsMovraFax) + " " + std::string(1, char('A' + tag - 10));
  switch (tag) {
    case 14: return kx::GetLangConst("|Начать прием факсимильного сообщения в ручном режиме", "cStartBtnHint", lsMovraFax) + " (Ctrl+Enter)";
    case 15: return kx::GetLangConst("|Прервать текущий сеанс связи", "cStopBtnHint", lsMovraFax) + " (Esc)";
    case 17: return kx::GetLangConst("|Включение/выключение режима автоматического приема", "cAutoHint", lsMovraFax) + " (Alt+A)";
    case 18: return kx::GetLangConst("Набрать номер|Набрать номер без последующей передачи сообщения", "cDigitDialHint", lsMovraFax);
    case 19: return kx::GetLangConst("|Ввод символа-разделителя. На набор номера не влияет", "cDigitSepHint", lsMovraFax);
    case 20: return kx::GetLangConst("|Ожидание гудка перед набором следующей цифры номера", "cDigitWHint", lsMovraFax);
    case 21: return kx::GetLangConst("|Удаление последней набранной цифры", "cDigitDelHint", lsMovraFax);
    case 22: return kx::GetLangConst("|Сделать паузу перед набором следующей цифры номера", "cDigitCommaHint", lsMovraFax);
    case 23: return kx::GetLangConst("|Очистка окна набора номера", "cDigitXHint", lsMovraFax);
    case 24: return kx::GetLangConst("|Ввести символ", "cCharHint", lsMovraFax) + " *";
    case 25: return kx::GetLangConst("|Ввести символ", "cCharHint", lsMovraFax) + " #";
    case 26:
      return kx::GetLangConst("|Ввод команды \"Flash\"(кратковременный разрыв связи)", "cFlashHint", lsMovraFax);
    case 27: return kx::GetLangConst("|Ввод команды перехода в тоновый режим набора номера", "cToneHint", lsMovraFax);
    case 36: return WithShortcut(kx::GetLangConst("Режим спикерфона|Включить/выключить режим спикерфона", "cSPHint", lsMovraFax), 'S');
    case 37: return WithShortcut(kx::GetLangConst("Отключить микрофон", "cMuteHint", lsMovraFax), 'M');
    case 38:
      return WithShortcut(
          kx::GetLangConst("Синхронное воспроизведение|Синхронное воспроизведение через аудиоустройство компьютера", "cSyncReplayHint", lsMovraFax),
          'Y');
    case 39: return WithShortcut(kx::GetLangConst("Запись разговора|Включение/выключение записи разговора", "cRecordHint", lsMovraFax), 'E');
    case 40:
    case 41: return kx::GetLangConst("Громкость", "cVolPHint", lsMovraFax);
    case 42:
    case 43: return kx::GetLangConst("Чувствительность микрофона", "cVolMHint", lsMovraFax);
    case 44: return WithShortcut(kx::GetLangConst("Воспроизведение", "cpdPlay", lsMovraFax), '4');
    case 45: return WithShortcut(kx::GetLangConst("Пауза/Стоп", "caStopHint", lsMovraFax), '3');
    case 46: return WithShortcut(kx::GetLangConst("Следующее сообщение|Перейти к следующему сообщению", "caNextHint", lsMovraFax), '5');
    case 47: return WithShortcut(kx::GetLangConst("Предыдущее сообщение|Перейти к предыдущему сообщению", "caPrevHint", lsMovraFax), '2');
    case 48: return WithShortcut(kx::GetLangConst("Последнее сообщение|Перейти к последнему сообщению", "caLastHint", lsMovraFax), '6');
    case 49: return WithShortcut(kx::GetLangConst("Первое сообщение|Перейти к первому сообщению", "caFirstHint", lsMovraFax), '1');
    default: return {};
  }
}

}  // namespace movrafax
