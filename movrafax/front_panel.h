// The front panel's small state: the history of dialled numbers, the calling cards, the answer-mode
// indicators and which answer-mode keys may be used, and the key hints with their shortcuts.
#pragma once

#include <stdint.h>

#include <array>
#include <string>
#include <vector>

namespace movrafax {

inline constexpr size_t kPhoneHistorySize = 10;

// Most recent first, at most kPhoneHistorySize numbers.
extern std::vector<std::string> PhoneHistory;
// [History] OldPhone1..OldPhone10.
void LoadPhoneHistory();
void SavePhoneHistory();
// The number goes to the top (moved there when it is in the list already); empty does nothing.
void AddToPhoneHistory(const std::string& number);
// A menu item's caption as the number: hot-key marks removed, cut to the field.
std::string PhoneFromMenuCaption(const std::string& caption);

struct TCallingCard {
  uint32_t id = 0;
  std::string name;
};
// The desktop's calling cards, and the one chosen ([User] CardID, 0 none).
extern std::vector<TCallingCard> CallingCards;
extern uint32_t SelectedCard;
void LoadCallingCards();
// The card picture's glyph: base + 0 with a card, base + 1 without.
int CardGlyph(int base);

// The four answer-mode indicators of the current line: greeting, fax, record, caller ID.
std::array<bool, 4> AnswerIndicators();
// Whether the answer-mode key of `kind` (0 greeting, 1 fax, 2 record, 3 caller ID) may be used.
bool AnswerKeyAvailable(int kind);

// A key's hint with its shortcut: " (Ctrl+<c>)" before a "|" that is not the first character, and
// at the end.
std::string WithShortcut(const std::string& hint, char key);
// The hint of the key with `tag` (empty for keys without one).
std::string KeyHint(int tag);

}  // namespace movrafax
