#include "speech/kxsapid/text_pieces.h"

namespace kxsapid {
namespace {

// Appends `text` to the piece, after one blank when the piece is not empty.
void Join(std::u16string& piece, std::u16string_view text) {
    if (!piece.empty()) piece += u' ';
    piece += text;
}

bool EndsWith(std::u16string_view text, char16_t c) { return !text.empty() && text.back() == c; }

// A line of only blanks and + - : = ~ is a rule between paragraphs.
bool IsRuleLine(std::u16string_view line) {
    for (char16_t c : line)
        if (c > 32 && c != u'+' && c != u'-' && c != u':' && c != u'=' && c != u'~') return false;
    return true;
}

bool EndsSentence(std::u16string_view piece) {
    const size_t n = piece.size();
    if (n == 0) return false;
    const char16_t last = piece[n - 1];
    if (last == u'.' || last == u';') return true;
    return last == u' ' && n >= 2 && (piece[n - 2] == u'.' || piece[n - 2] == u';');
}

enum class Split { kReadOn, kPiece };

// Moves text of `s` into `piece` until a piece is ready or `s` is used up.
Split SplitInto(std::u16string& piece, std::u16string& s, size_t n) {
    const size_t limit = 3 * n / 2;  // C
    while (!s.empty()) {
        const size_t b = piece.size() + s.size();
        if (b < n / 3) {
            Join(piece, s);
            s.clear();
            return Split::kReadOn;
        }
        if (piece.size() > 5 * n / 4) return Split::kPiece;
        if (piece.size() > 3 * n / 4 && EndsSentence(piece)) return Split::kPiece;
        if ((b + 2 < limit && EndsWith(s, u'.')) || EndsWith(s, u';')) {
            Join(piece, s);
            s.clear();
            return Split::kPiece;
        }
        // A cut after the first ". " (or, in a longer text, ", ") that still fits.
        size_t k = std::u16string::npos;
        if (b > n / 2) k = s.find(u". ");
        if ((k == std::u16string::npos || piece.size() + k + 2 >= limit) && b > 3 * n / 4) k = s.find(u", ");
        if (k != std::u16string::npos && piece.size() + k + 2 < limit) {
            if (piece.empty()) piece.assign(s, 0, k + 2);
            else Join(piece, std::u16string_view(s).substr(0, k + 1));
            s.erase(0, k + 2);
            if (piece.size() > 2 * n / 3) return Split::kPiece;
            continue;
        }
        // A cut after a semicolon, or at the first blank, or (a text without either) at 2n.
        size_t cut = std::u16string::npos;
        if (b > 3 * n / 4) {
            const size_t semicolon = s.find(u';');
            if (semicolon != std::u16string::npos && piece.size() + semicolon + 2 < limit) cut = semicolon;
        }
        if (cut == std::u16string::npos) {
            if (b + 2 < limit) {
                Join(piece, s);
                s.clear();
                return Split::kReadOn;
            }
            cut = s.find(u' ');
            if (cut == std::u16string::npos || piece.size() + cut + 2 >= limit)
                cut = 2 * n > piece.size() + 2 ? 2 * n - piece.size() - 2 : 0;
        }
        const size_t take = std::min(cut + 1, s.size());
        Join(piece, std::u16string_view(s).substr(0, take));
        s.erase(0, take);
        if (piece.size() > n) return Split::kPiece;
    }
    return Split::kReadOn;
}

}  // namespace

bool NextTextPiece(TextLineSource& file, std::u16string& piece, std::u16string& rest, size_t n, size_t lineLimit) {
    piece.clear();
    if (!rest.empty()) {
        if (rest.size() < n) {
            piece = std::move(rest);
            rest.clear();
        } else if (SplitInto(piece, rest, n) == Split::kPiece) {
            return true;
        }
    }
    for (;;) {
        rest.clear();
        if (!file.ReadLine(rest, lineLimit > 1 ? lineLimit - 1 : 1)) break;
        while (!rest.empty() && rest.back() <= 32) rest.pop_back();
        if (rest.empty()) continue;
        if (IsRuleLine(rest)) {
            rest.clear();
            if (!piece.empty() && piece.back() != u',' && piece.back() != u'.' && piece.back() != u';') piece += u'.';
            continue;
        }
        if (SplitInto(piece, rest, n) == Split::kPiece) return true;
    }
    rest.clear();
    if (piece.empty()) return false;
    piece += u' ';
    return true;
}

}  // namespace kxsapid
