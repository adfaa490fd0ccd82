/*
 * Splits INI bytes into classified lines, answers lookups over them and edits them in place. Parse
 * cuts the input at line ends and has Classify record each line's kind, folded name and the
 * offsets of name and value; Serialize joins the stored text and ends again. The edits fold the
 * given names, find the header and then the key by index, and change the line vector,
 * reclassifying what they write. Inserting or erasing shifts later lines, so an index from
 * FindSection or FindKey holds only until the next such edit.
 */
#include "platform/ini/ini_document.h"

#include "platform/codepage/codepage.h"

#include <cstdint>

namespace platform::ini {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

size_t SkipBlanks(std::string_view text, size_t from) {
    while (from < text.size() && IsBlank(text[from])) ++from;
    return from;
}

bool IsBlankLine(const Line& line) { return SkipBlanks(line.text, 0) == line.text.size(); }

size_t TrimEnd(std::string_view text, size_t begin, size_t end) {
    while (end > begin && IsBlank(text[end - 1])) --end;
    return end;
}

// Expects a fresh line, or a key line whose text was rewritten as another key line: the early
// returns leave the kind as it was. Positions are kept as offsets, not views, so they stay valid
// when the Line is moved or copied.
void Classify(Line& line) {
    const std::string_view text = line.text;
    const size_t start = SkipBlanks(text, 0);
    if (start == text.size() || text[start] == ';') return;
    if (text[start] == '[') {
        // The name runs to the first "]" (to the line's end when there is none); what follows
        // the bracket, such as a comment, is ignored.
        size_t close = text.find(']', start + 1);
        if (close == std::string_view::npos) close = text.size();
        line.kind = LineKind::kSection;
        line.nameBegin = SkipBlanks(text, start + 1);
        line.nameEnd = TrimEnd(text, line.nameBegin, close);
    } else {
        const size_t equals = text.find('=', start);
        if (equals == std::string_view::npos) return;
        const size_t nameEnd = TrimEnd(text, start, equals);
        // A line such as "=5" has no key name and stays kOther, whereas "[]" does become a
        // section, with an empty name.
        if (nameEnd == start) return;
        line.kind = LineKind::kKey;
        line.nameBegin = start;
        line.nameEnd = nameEnd;
        line.valueBegin = SkipBlanks(text, equals + 1);
        line.valueEnd = TrimEnd(text, line.valueBegin, text.size());
    }
    line.folded = FoldName(line.name());
}

}  // namespace

// Stored names and looked-up names both pass through here, so the finders can compare plain bytes.
std::string FoldName(std::string_view name1251) { return Cp1251UpperText(name1251); }

std::string_view ProfileValue(std::string_view value, size_t maxChars) {
    // The size check keeps a lone quote from matching itself as both opener and closer. Quotes go
    // before the cut, so they don't count towards maxChars: "abcd" in quotes with a limit of 3
    // gives abc.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value.substr(0, maxChars);
}

// Only an empty value yields the fallback; blanks alone or a bare sign give 0. For example,
// "-12abc" gives -12 and "4294967298" wraps to 2.
int ParseProfileInt(std::string_view value, int fallback) {
    if (value.empty()) return fallback;
    size_t i = 0;
    while (i < value.size() && IsBlank(value[i])) ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
    // Unsigned 32-bit arithmetic that wraps, as the Windows conversion does.
    uint32_t number = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
        number = number * 10u + static_cast<uint32_t>(value[i] - '0');
    if (negative) number = 0u - number;
    return static_cast<int>(number);
}

Document Document::Parse(std::string_view bytes) {
    Document doc;
    size_t pos = 0;
    // Each pass consumes at least one byte. Input that ends with a line break gets no extra empty
    // line after it, so Serialize returns exactly the bytes parsed.
    while (pos < bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", pos);
        Line line;
        if (end == std::string_view::npos) {
            line.text = bytes.substr(pos);
            pos = bytes.size();
        } else {
            line.text = bytes.substr(pos, end - pos);
            size_t endLength = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1;
            line.end = bytes.substr(end, endLength);
            pos = end + endLength;
        }
        Classify(line);
        doc.lines_.push_back(std::move(line));
    }
    return doc;
}

std::string Document::Serialize() const {
    std::string out;
    size_t size = 0;
    for (const Line& line : lines_) size += line.text.size() + line.end.size();
    out.reserve(size);
    for (const Line& line : lines_) {
        out += line.text;
        out += line.end;
    }
    return out;
}

size_t Document::FindSection(std::string_view folded) const {
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == LineKind::kSection && lines_[i].folded == folded) return i;
    return npos;
}

// Needs a valid header index, not npos.
size_t Document::SectionEnd(size_t header) const {
    size_t i = header + 1;
    while (i < lines_.size() && lines_[i].kind != LineKind::kSection) ++i;
    return i;
}

size_t Document::FindKey(size_t header, std::string_view folded) const {
    const size_t end = SectionEnd(header);
    for (size_t i = header + 1; i < end; ++i)
        if (lines_[i].kind == LineKind::kKey && lines_[i].folded == folded) return i;
    return npos;
}

// New lines take the end of the file's first line, so a file from Windows stays CR LF.
std::string Document::LineEnd() const {
    // Only the last line can lack an end, so "\n" is used just for an empty document or a single
    // unterminated line.
    for (const Line& line : lines_)
        if (!line.end.empty()) return line.end;
    return "\n";
}

void Document::Insert(size_t at, std::string text) {
    const std::string end = LineEnd();
    // An unterminated last line must get an end first, or the new text would run on from it when
    // serialized.
    if (at > 0 && lines_[at - 1].end.empty()) lines_[at - 1].end = end;
    Line line;
    line.text = std::move(text);
    line.end = end;
    Classify(line);
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

bool Document::SetValue(std::string_view section, std::string_view key, std::string_view value) {
    const size_t header = FindSection(FoldName(section));
    if (header == npos) {
        // A new section goes at the end, after a blank line.
        if (!lines_.empty() && !IsBlankLine(lines_.back())) Insert(lines_.size(), "");
        Insert(lines_.size(), "[" + std::string(section) + "]");
        Insert(lines_.size(), std::string(key) + "=" + std::string(value));
        return true;
    }
    const size_t found = FindKey(header, FoldName(key));
    if (found != npos) {
        Line& line = lines_[found];
        // The comparison is with the trimmed raw value, quotes included, so replacing "a" in
        // quotes by a bare a counts as a change. An equal value leaves the line as it is,
        // including blanks around the "=".
        if (line.value() == value) return false;
        // The key keeps its spelling in the file.
        line.text = std::string(line.name()) + "=" + std::string(value);
        // The offsets still describe the old text, so they must be computed again before name() or
        // value() is used.
        Classify(line);
        return true;
    }
    // A new key follows the section's last key, before the blank lines that end it.
    size_t at = header + 1;
    const size_t end = SectionEnd(header);
    // With the header at 4, keys at 5 and 7 and a blank line at 8, the new key goes in at 8. A
    // section without keys gets it right below its header.
    for (size_t i = header + 1; i < end; ++i)
        if (lines_[i].kind == LineKind::kKey) at = i + 1;
    Insert(at, std::string(key) + "=" + std::string(value));
    return true;
}

// Removes the first match only; a later duplicate of the key, if there is one, is then the one
// found.
bool Document::DeleteKey(std::string_view section, std::string_view key) {
    const size_t header = FindSection(FoldName(section));
    if (header == npos) return false;
    const size_t found = FindKey(header, FoldName(key));
    if (found == npos) return false;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(found));
    return true;
}

// Everything up to the next header goes, comments and blank lines included.
bool Document::DeleteSection(std::string_view section) {
    const size_t header = FindSection(FoldName(section));
    if (header == npos) return false;
    const size_t end = SectionEnd(header);
    // Must be worked out before the erase, which changes the size that end is compared with.
    const bool wasLast = end == lines_.size();
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(header),
                 lines_.begin() + static_cast<std::ptrdiff_t>(end));
    // The last section gone, the blank lines that set it apart go too.
    if (wasLast)
        while (!lines_.empty() && IsBlankLine(lines_.back())) lines_.pop_back();
    return true;
}

}  // namespace platform::ini
