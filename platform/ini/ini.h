// INI files with the semantics of the Windows private-profile functions, as the system's code
// relies on them. Files hold Windows-1251 bytes; every name and value passed in or out here is
// UTF-8.
//
// Reading, as GetPrivateProfileString / GetPrivateProfileInt on the NT family do it:
// - Lines end with CR LF, LF or CR. Leading and trailing blanks (space, tab, VT, FF) of names and
//   values are dropped. A line whose first non-blank character is ";" is a comment.
// - "[name]" opens a section; the name runs to the first "]" and anything after it is ignored.
//   "key=value" lines belong to the section above them; the key is the text before the first "=".
//   Lines with neither (and entries before the first section) are kept but never found.
// - Section and key names are compared without regard to case, Cyrillic letters included
//   (1251 case folding). The first section of a name wins, and in it the first key of a name:
//   later duplicates are never consulted.
// - A value enclosed in one pair of matching quotes (' or ") loses them; quotes inside stay.
// - A value is cut to `maxChars` characters, by default 2047 (the callers' 2048-character
//   buffers). A missing key, section or file gives the caller's default, without its trailing
//   spaces and cut the same way; so does a file that cannot be read.
// - Integers: an empty or missing value gives the default; otherwise leading blanks, one sign and
//   the decimal digits that follow are read, stopping at the first other character ("12abc" is
//   12, "abc" and "0x10" are 0); more digits than fit wrap around modulo 2^32, as on Windows.
//
// Writing, as WritePrivateProfileString does it, with two differences for safety: every write is
// a read-modify-write under a lock file beside the file (".<name>.lock"), replaced atomically
// (temporary file, then rename), so writers of several processes lose no keys and readers never
// see a half-written file; and names or values that would change the file's structure (line
// breaks, a "]" in a section name, "=" in a key) are refused instead of written.
// - A key that exists (first match) gets its new value in place, keeping its spelling; a new key
//   follows the section's last key; a new section is appended after a blank line.
// - Lines not touched keep their bytes; new lines take the end of line of the file's first line.
// - Characters that 1251 cannot hold are written as "?".
// - The file is created when missing (its folder is not); it keeps its permissions and, where
//   this process may set it, its owner when replaced. The replacement is made in the file's own
//   folder, so writing needs a writable folder (a link is followed and stays a link).
// - A write that changes nothing leaves the file alone. Many keys at once: Update, one lock and
//   one rewrite for all of them (each rewrite is flushed to disk before it replaces the file).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

namespace ini {
class Document;
}

inline constexpr size_t kIniMaxValueChars = 2047;

// An immutable parsed copy of one INI file, for many fast reads.
class IniSnapshot {
public:
    // Parses file bytes (Windows-1251).
    static std::shared_ptr<const IniSnapshot> Parse(std::string_view bytes);
    ~IniSnapshot();

    std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback,
                           size_t maxChars = kIniMaxValueChars) const;
    int ReadInt(std::string_view section, std::string_view key, int fallback) const;
    bool HasKey(std::string_view section, std::string_view key) const;

    // Section names in file order; a name repeated later is listed once, as first written.
    std::vector<std::string> Sections() const;
    // The keys of the section in file order, each once.
    std::vector<std::string> Keys(std::string_view section) const;
    // The section's keys with their values as ReadString gives them.
    std::vector<std::pair<std::string, std::string>> ReadSection(std::string_view section) const;

    struct Index;

private:
    friend class IniFile;
    IniSnapshot();
    const ini::Document& document() const;
    std::unique_ptr<Index> index_;
};

// Changes to one file made in one locked step (IniFile::Update). Reads see the changes made so far.
class IniEditor {
public:
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void DeleteKey(std::string_view section, std::string_view key);
    void DeleteSection(std::string_view section);
    std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback,
                           size_t maxChars = kIniMaxValueChars) const;
    int ReadInt(std::string_view section, std::string_view key, int fallback) const;

private:
    friend class IniFile;
    explicit IniEditor(ini::Document& document) : document_(document) {}
    ini::Document& document_;
    bool changed_ = false;
    bool refused_ = false;
};

// One INI file by its path. Reads go to the file as it stands (a parsed copy is kept while the
// file is unchanged); writes follow the rules above. The failing calls return false with the
// errno in `error`: EINVAL for a refused name or value, ETIMEDOUT when another writer held the
// lock for 10 s, or the error of the file system; the file is then unchanged.
class IniFile {
public:
    explicit IniFile(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }

    // The whole file now; an empty snapshot when it is missing or unreadable.
    std::shared_ptr<const IniSnapshot> Snapshot() const;

    std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback,
                           size_t maxChars = kIniMaxValueChars) const {
        return Snapshot()->ReadString(section, key, fallback, maxChars);
    }
    int ReadInt(std::string_view section, std::string_view key, int fallback) const {
        return Snapshot()->ReadInt(section, key, fallback);
    }

    bool WriteString(std::string_view section, std::string_view key, std::string_view value, int* error = nullptr);
    bool DeleteKey(std::string_view section, std::string_view key, int* error = nullptr);
    bool DeleteSection(std::string_view section, int* error = nullptr);

    // Runs `edit` on the file's current contents under the file's lock and replaces the file once,
    // when anything changed. Nothing is written when any change was refused.
    bool Update(const std::function<void(IniEditor&)>& edit, int* error = nullptr);

    // Deletes the file and the lock file its writers left beside it. True when both are gone.
    bool Remove(int* error = nullptr);

private:
    std::string path_;
};

}  // namespace platform
