// How a caller's number is shown in groups of digits: each digit of a grouping text is the size of
// one group, from the left. The defaults follow the local number's length; the European Caller ID
// shows every digit on its own.
#pragma once

#include <string>
#include <string_view>

namespace movrafax {

inline constexpr const char* kCallerIdGroups = "11111111111111";

// The local grouping for a local number of `length` digits (1 to 7); empty outside that range.
std::string DefaultLocalGroups(int length);
// The sum of the grouping's digits; characters that are not digits count 0.
int GroupedDigits(std::string_view groups);
// The last `count` characters of the city code, the whole code when it is shorter.
std::string CityCodeTail(std::string_view cityCode, int count);
// The city code of the current dialling location; empty without the telephony's tables.
std::string CurrentCityCode();

}  // namespace movrafax
