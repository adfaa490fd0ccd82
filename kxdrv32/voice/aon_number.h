// The caller's number text of the exchange's caller ID (AON) as the line keeps it: the digits of
// a local number cut to the line's length, numbers of other areas by the second digit-group
// pattern, and the caller's category behind the number ("[1234567]-3") until it is cut off.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace voice {

// The digit positions of an exchange's number text: seven digits (the category is behind them).
constexpr int kAonNumberPositions = 7;

struct AonNumberSettings {
    bool callerIdFormat = false;  // pCID, or modem AON reporting like caller ID
    std::string aonMask;          // AonMask: the local area prefix, at most 7 characters
    std::string groups2 = "322";  // AONDGroup2
    int32_t numberLength = 7;     // AonNumberLength: the digits of a local number (the held value less 1)
};

// The digits and 'x' of a number text up to its end or ']' (at most 127 characters looked at);
// the count of 'x' in `unknown`.
std::string KeepDigitsAndX(std::string_view text, int* unknown = nullptr);

// Adjusts the number text in place: `expected` digits of a number with `positions` digit
// positions. `groups` is the line's digit-group pattern, which a number of another area changes.
void AdjustAonNumber(const AonNumberSettings& settings, std::string& text, std::string& groups, int expected,
                     int positions);

// Cuts the category ("-" and what follows, after ']').
void CutAonCategory(std::string& text);

}  // namespace voice
