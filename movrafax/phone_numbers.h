// Phone numbers of the main program: the telephony session (lines, the current line's device,
// dialling locations, calling cards and countries through kxcore32's telephony helpers), the
// international form "+<country> (<area>) <number>", translation into a dialable string, lists
// of numbers separated by ";" and the form a number takes in an engine command text.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

#include "kxcore32/system/tapi_records.h"

namespace movrafax {

extern uint32_t TapiApp;
extern std::vector<TapiLineInfo> TapiLines;
extern uint32_t TapiLineCount;
extern uint32_t TapiLineInfoCount;
extern uint32_t TapiLineId;
// The dialling capabilities of TapiLineId; null when the telephony gave none.
extern TapiCaps* TapiCapsRecord;
// The calling card in use ([User] CardID), 0 = none.
extern uint32_t CardId;

// Opens the telephony session at the main window's creation and loads its tables; the card
// picture is shown only while a card is in use. A failure is told once and leaves the tables empty.
void WT_OpenTapi();
void WT_LoadTapiInfo();
uint32_t WT_FindTapiLineId();
// Frees the tables and ends the session.
void WT_CloseTapi();

int WT_LocationIndex(uint32_t id);
int WT_CurrentLocationIndex();
std::string WT_CardName(uint32_t id);
// The country code of the current dialling location; 0 without one.
uint32_t WT_CurrentCountryCode();

// "+<country> (<area>) <number>"; with an area but no country the current location's country.
// Without dialling capabilities the number alone; an empty number gives an empty text.
std::string WT_FormatPhone(std::string_view country, std::string_view area, std::string_view number);
// The number as the modem dials it (full form when asked or [Send] ShowFullNumber); the number
// itself when translation is off or fails.
std::string WT_TranslateNumber(std::string_view number, bool full);
// `list` gets the numbers of `text` (translated with `translate`), `display` (when given) their
// formatted forms. Later numbers of "+c (a) n1;n2" take the first one's country and area.
void WT_SplitNumbers(std::string_view text, bool translate, std::vector<std::string>& list,
                     std::vector<std::string>* display);
std::string WT_JoinNumbers(std::string_view text, bool translate);
// The number as it follows "/t:" or "/o:": only dial characters, in double quotes; in desktop
// mode the calling card follows as ":<id>", in service mode the number is translated first.
std::string WT_QuoteNumberForCommand(std::string_view number);
// False after the error box "Номер телефона не задан" for an empty number.
bool WT_CheckNumberGiven(std::string_view number);

}  // namespace movrafax
