// The lines of one INI file as Windows-1251 bytes, classified the way the private-profile
// functions read them, and edited so that every line not touched keeps its bytes. Internal to
// platform/ini; callers use platform/ini/ini.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ini {

enum class LineKind { kOther, kSection, kKey };

struct Line {
    std::string text;   // the line without its end
    std::string end;    // "\r\n", "\n", "\r" or "" (last line without one)
    LineKind kind = LineKind::kOther;
    std::string folded;          // section or key name, trimmed and upper-cased (1251)
    size_t nameBegin = 0, nameEnd = 0;    // the name as written, within text
    size_t valueBegin = 0, valueEnd = 0;  // the trimmed value, within text (keys only)

    std::string_view name() const { return std::string_view(text).substr(nameBegin, nameEnd - nameBegin); }
    std::string_view value() const { return std::string_view(text).substr(valueBegin, valueEnd - valueBegin); }
};

// Names as the lookups compare them: 1251 bytes, upper-cased.
std::string FoldName(std::string_view name1251);

// The value as GetPrivateProfileString gives it: one pair of matching enclosing quotes
// (' or ") removed, then cut to `maxChars` characters.
std::string_view ProfileValue(std::string_view trimmedValue, size_t maxChars);

// The integer GetPrivateProfileInt makes of a value (see ini.h).
int ParseProfileInt(std::string_view value, int fallback);

class Document {
public:
    static Document Parse(std::string_view bytes);
    std::string Serialize() const;

    const std::vector<Line>& lines() const { return lines_; }

    // Index of the header of the first section of that folded name, or npos.
    size_t FindSection(std::string_view folded) const;
    // End of the section whose header is at `header`: the index of the next header or the size.
    size_t SectionEnd(size_t header) const;
    // Index of the first line of the section holding that folded key, or npos.
    size_t FindKey(size_t header, std::string_view folded) const;

    // Edits by 1251 names that the caller has checked (see ini.h). Each returns whether the
    // document changed.
    bool SetValue(std::string_view section, std::string_view key, std::string_view value);
    bool DeleteKey(std::string_view section, std::string_view key);
    bool DeleteSection(std::string_view section);

    static constexpr size_t npos = static_cast<size_t>(-1);

private:
    void Insert(size_t at, std::string text);
    std::string LineEnd() const;

    std::vector<Line> lines_;
};

}  // namespace platform::ini
