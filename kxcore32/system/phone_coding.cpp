// PackedPhoneNumber: a phone number in 4-bit codes, two a byte, the first in the low nibble;
// code 0 ends the number and a zero byte always follows the last packed byte.
#include <cstring>

#include "kxcore32/kxcore32.h"

namespace {

constexpr uint8_t kEscape = 15;
constexpr uint8_t kEscapedOther = 15;

// The code of a character in the plain column (0: not there).
uint8_t PlainCode(char c) {
    if (c >= '0' && c <= '9') return uint8_t(c - '0' + 1);
    switch (c) {
    case ',': return 11;
    case ';': return 12;
    case '(':
    case ')': return 13;
    case '+': return 14;
    default: return 0;
    }
}

// The code of a character after the escape; 15 for every character no column has.
uint8_t EscapedCode(char c) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (c >= 'A' && c <= 'D') return uint8_t(c - 'A' + 1);
    switch (c) {
    case 'W': return 5;
    case 'P': return 6;
    case 'T': return 7;
    case '*': return 8;
    case '#': return 9;
    case '!': return 10;
    case '$': return 11;
    case '@': return 12;
    default: return kEscapedOther;
    }
}

constexpr char kEscapedText[16] = {0, 'A', 'B', 'C', 'D', 'W', 'P', 'T', '*', '#', '!', '$', '@', ' ', ' ', ' '};

// Nibbles into a buffer of `size` bytes, stopping where the rules of the packed form say.
class NibbleWriter {
public:
    NibbleWriter(uint8_t* out, int32_t size) : out_(out), size_(size) {}

    // False when the packing must stop (the number did not fit).
    bool Put(uint8_t code) {
        if (!half_) {
            pending_ = code;
            half_ = true;
            return true;
        }
        out_[written_++] = uint8_t(pending_ | (code << 4));
        half_ = false;
        // A complete byte with no room left for another and the closing zero byte ends the packing.
        return written_ + 2 <= size_;
    }
    bool HalfFilled() const { return half_; }
    int32_t written() const { return written_; }

    // An escape pair fits when it starts a byte, or when the byte it completes leaves room.
    bool PairFits() const { return !half_ || written_ + 1 + 2 <= size_; }

    // Writes the half-filled byte (its high nibble the end code) and the closing zero byte, as far
    // as they fit; false when something had to be left out.
    bool Close() {
        bool complete = true;
        if (half_) {
            if (written_ + 2 <= size_) {
                out_[written_++] = pending_;
            } else {
                complete = false;
            }
            half_ = false;
        }
        if (written_ < size_) {
            out_[written_++] = 0;
        } else {
            complete = false;
        }
        return complete;
    }

private:
    uint8_t* out_;
    int32_t size_;
    int32_t written_ = 0;
    uint8_t pending_ = 0;
    bool half_ = false;
};

}  // namespace

KX_EXPORT int32_t CodePhone(uint8_t* out, int32_t size, const char* text) {
    if (!out || size <= 0) return 1;
    if (size < 2) {
        // Room for the closing zero byte alone.
        out[0] = 0;
        return text && *text ? 1 : 0;
    }
    NibbleWriter writer(out, size);
    bool fits = true;
    for (const char* c = text ? text : ""; fits && *c; ++c) {
        uint8_t plain = PlainCode(*c);
        if (plain) {
            fits = writer.Put(plain);
        } else if (!writer.PairFits()) {
            fits = false;
        } else {
            fits = writer.Put(kEscape) && writer.Put(EscapedCode(*c));
        }
    }
    if (!fits) {
        // What is packed stays; the half-filled byte gets the end code in its high nibble.
        writer.Close();
        return 1;
    }
    return writer.Close() ? 0 : 1;
}

KX_EXPORT int32_t DecodePhone(char* out, int32_t size, const uint8_t* packed) {
    if (!out || size <= 0) return 1;
    out[0] = 0;
    if (!packed || packed[0] == 0) return 0;
    int32_t written = 0;
    bool escaped = false;
    bool closeNext = false;  // code 13 gives "(" and ")" by turns
    // Every character takes at most one byte of the packed form, so no more than `size` bytes of
    // it are read.
    for (int32_t nibble = 0; nibble < 2 * size; ++nibble) {
        uint8_t code = (packed[nibble / 2] >> (4 * (nibble % 2))) & 15;
        char c;
        if (escaped) {
            escaped = false;
            c = kEscapedText[code];
            if (code == 0) break;
        } else if (code == 0) {
            break;
        } else if (code == kEscape) {
            escaped = true;
            continue;
        } else if (code <= 10) {
            c = char('0' + code - 1);
        } else if (code == 11) {
            c = ',';
        } else if (code == 12) {
            c = ';';
        } else if (code == 13) {
            c = closeNext ? ')' : '(';
            closeNext = !closeNext;
        } else {
            c = '+';
        }
        out[written++] = c;
        out[written] = 0;
        if (written + 2 > size) return 1;
    }
    return 0;
}
