#include "kxdrv32/voice/aon_number.h"

#include <algorithm>
#include <cctype>

namespace voice {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string KeepDigitsAndX(std::string_view text, int* unknown) {
    std::string kept;
    int x = 0;
    for (size_t i = 0; i < text.size() && i < 127 && text[i] != ']'; ++i) {
        if (IsDigit(text[i])) kept += text[i];
        else if (text[i] == 'x') {
            kept += 'x';
            ++x;
        }
    }
    if (unknown) *unknown = x;
    return kept;
}

void AdjustAonNumber(const AonNumberSettings& s, std::string& text, std::string& groups, int expected,
                     int positions) {
    const std::string digits = KeepDigitsAndX(text);
    if (text.empty()) return;
    const bool masked = !s.aonMask.empty() && digits.rfind(s.aonMask, 0) == 0;
    if (s.callerIdFormat) {
        if (masked) {
            text = "[" + digits.substr(s.aonMask.size()) + "]";
        } else {
            groups = s.groups2;
            text = "[" + digits.substr(0, 23) + "]";
        }
        return;
    }
    if (expected >= positions) return;
    if (s.aonMask.empty() || masked) {
        // A local number: the first digits are the exchange's and go.
        const size_t shift = static_cast<size_t>(positions - expected);
        if (text.size() > 1 + shift) text.erase(1, shift);
        return;
    }
    // A number of another area: as long as the second group pattern says.
    groups = s.groups2;
    int length = 0;
    for (char c : s.groups2)
        if (c >= '1' && c <= '9') length += c - '0';
    length = std::min(length, 63);
    std::string all = KeepDigitsAndX(std::string_view(text).substr(0, std::min<size_t>(text.size(), 64)));
    // KeepDigitsAndX stops at ']': the category behind it is read from the end of the text.
    const char category = !text.empty() && IsDigit(text.back()) ? text.back() : 0;
    all.resize(std::min<size_t>(all.size(), static_cast<size_t>(length)));
    text = "[" + all + "]";
    if (category) text += std::string("-") + category;
}

void CutAonCategory(std::string& text) {
    const size_t close = text.find(']');
    if (close != std::string::npos && close + 1 < text.size() && text[close + 1] == '-') text.erase(close + 1);
}

}  // namespace voice
