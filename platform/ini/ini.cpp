/*
 * Reads and rewrites INI files stored in code page 1251, while callers pass and receive UTF-8.
 * Reads go through IniFile::Snapshot, which returns an unchanging parsed copy from a process-wide
 * cache or from disk. Changes go through IniFile::Update, which takes a lock file, reads the
 * contents afresh, lets an IniEditor alter the parsed document, and renames a finished temporary
 * file over the old one. Readers need no lock because the rename swaps the whole file at once.
 * After a write the new document goes into the cache, so the next read need not parse it.
 */
#include "platform/ini/ini.h"

#include "platform/codepage/codepage.h"
#include "platform/ini/ini_document.h"
#include "platform/lock/file_lock.h"
#include "platform/paths/data_access.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace platform {

using ini::Document;
using ini::Line;
using ini::LineKind;

namespace {

// A writer that holds the lock longer than this is taken to be hung.
constexpr int kWriteLockWaitMs = 10000;

bool IsAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// ASCII bytes are the same in both encodings, so plain text skips the conversion.
std::string To1251(std::string_view utf8) { return IsAscii(utf8) ? std::string(utf8) : Utf8ToCp1251(utf8); }

std::string ToUtf8(std::string_view cp1251) { return IsAscii(cp1251) ? std::string(cp1251) : Cp1251ToUtf8(cp1251); }

// A UTF-8 name as the lookups compare it.
std::string Folded(std::string_view utf8) { return ini::FoldName(To1251(utf8)); }

// The caller's default as GetPrivateProfileString returns it: trailing spaces removed, then cut.
std::string DefaultValue(std::string_view fallback, size_t maxChars) {
    while (!fallback.empty() && fallback.back() == ' ') fallback.remove_suffix(1);
    // Counts characters, not bytes, by skipping UTF-8 continuation bytes. With a limit of 2, a
    // text of three Cyrillic letters is cut at byte 4, where the third letter starts, so no letter
    // is split.
    size_t chars = 0;
    for (size_t i = 0; i < fallback.size(); ++i) {
        if ((static_cast<unsigned char>(fallback[i]) & 0xC0) == 0x80) continue;
        if (chars++ == maxChars) return std::string(fallback.substr(0, i));
    }
    return std::string(fallback);
}

// The fallback stands in for a missing key only; a key with an empty value does not get it. A
// stored value is cut before conversion, while one character is still one byte.
std::string StringValue(std::optional<std::string_view> raw, std::string_view fallback, size_t maxChars) {
    if (!raw) return DefaultValue(fallback, maxChars);
    return ToUtf8(ini::ProfileValue(*raw, maxChars));
}

int IntValue(std::optional<std::string_view> raw, int fallback) {
    if (!raw) return fallback;
    return ini::ParseProfileInt(ini::ProfileValue(*raw, kIniMaxValueChars), fallback);
}

// Searches the lines directly instead of an index, because an editor's document changes between
// reads. The view returned points into the document and must be used before the next change.
std::optional<std::string_view> FindInDocument(const Document& doc, std::string_view section, std::string_view key) {
    const size_t header = doc.FindSection(Folded(section));
    if (header == Document::npos) return std::nullopt;
    const size_t line = doc.FindKey(header, Folded(key));
    if (line == Document::npos) return std::nullopt;
    return doc.lines()[line].value();
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// Names and values that would read back as something else, or change the file's structure.
bool HasLineBreak(std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos; }

// Blanks inside a name are allowed, but not at its ends.
bool IsFitName(std::string_view name) {
    return !name.empty() && !HasLineBreak(name) && !IsBlank(name.front()) && !IsBlank(name.back());
}

// A "]" inside the name would end the header early.
bool IsFitSection(std::string_view section) { return IsFitName(section) && section.find(']') == std::string_view::npos; }

// Key "a=b" with value 1 would be stored as "a=b=1" and read back as key "a". A leading "[" or ";"
// would turn the line into a header or a comment.
bool IsFitKey(std::string_view key) {
    return IsFitName(key) && key.find('=') == std::string_view::npos && key.front() != '[' && key.front() != ';';
}

void SetError(int* error, int value) {
    if (error) *error = value;
}

// The identity of a file's contents: a rewrite always makes a new inode; an edit in place
// changes the time or the size.
struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    struct timespec mtime {};

    static FileStamp Of(const struct stat& st) { return {st.st_dev, st.st_ino, st.st_size, st.st_mtim}; }
    bool operator==(const FileStamp& o) const {
        // Nanoseconds are compared too, so two edits of equal size within the same second can be
        // told apart.
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

// Parsed copies of the files read lately, so that a run of reads parses a file once.
class SnapshotCache {
public:
    std::shared_ptr<const IniSnapshot> Find(const std::string& path, const FileStamp& stamp) {
        std::lock_guard<std::mutex> guard(mutex_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->path != path) continue;
            // A stale entry is left in place; the reader then parses the file and Store replaces
            // it.
            if (!(it->stamp == stamp)) return nullptr;
            // Moves the entry to the front, so the back holds the one unused for longest. Splicing
            // keeps the iterator valid for the next line.
            entries_.splice(entries_.begin(), entries_, it);
            return it->snapshot;
        }
        return nullptr;
    }

    void Store(const std::string& path, const FileStamp& stamp, std::shared_ptr<const IniSnapshot> snapshot) {
        std::lock_guard<std::mutex> guard(mutex_);
        // Removes the older entry, so a path occurs at most once; Find relies on this when it
        // stops at the first match.
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->path == path) {
                entries_.erase(it);
                break;
            }
        }
        entries_.push_front({path, stamp, std::move(snapshot)});
        // Callers who still hold the dropped snapshot keep it through their own reference.
        if (entries_.size() > kEntries) entries_.pop_back();
    }

private:
    static constexpr size_t kEntries = 16;
    struct Entry {
        std::string path;
        FileStamp stamp;
        std::shared_ptr<const IniSnapshot> snapshot;
    };
    std::mutex mutex_;
    std::list<Entry> entries_;
};

SnapshotCache& Cache() {
    static SnapshotCache cache;
    return cache;
}

// Appends until the end of the file. On false, errno still holds the reason, which Update reports.
bool ReadAll(int fd, std::string* bytes) {
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes->append(buffer, static_cast<size_t>(n));
    }
}

// A write may take only part of the bytes, so the rest is offered again until none is left. Empty
// text succeeds without a write.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The folder (without its trailing "/") and the name of a path.
std::pair<std::string, std::string> FolderAndName(const std::string& path) {
    // "/etc/app.ini" gives "/etc" and "app.ini"; a bare "app.ini" gives "." as its folder.
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Where a rewrite goes: the file a link points to, so that the link stays.
std::string WriteTarget(const std::string& path) {
    char resolved[PATH_MAX];
    struct stat st {};
    // A link that cannot be resolved, such as one whose target does not exist, gives the path
    // itself.
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && realpath(path.c_str(), resolved)) return resolved;
    return path;
}

// A writer that died leaves its temporary file; the next holder of the lock removes it.
void RemoveLeftTemporaries(const std::string& folder, const std::string& prefix) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (struct dirent* entry = readdir(dir)) {
        // The prefix contains the file's own name, such as ".app.ini.tmp-", so temporaries of
        // other files in the folder stay. The caller must hold the lock, or a running writer could
        // lose its file.
        if (std::string_view(entry->d_name).substr(0, prefix.size()) == prefix)
            unlinkat(dirfd(dir), entry->d_name, 0);
    }
    closedir(dir);
}

// Together with the process id this gives writers in different threads different temporary names.
std::atomic<unsigned> temporaryCounter{0};

}  // namespace

// ---- IniSnapshot ------------------------------------------------------------------------------

struct IniSnapshot::Index {
    // The maps below hold line numbers of this document, so it must not change once they are
    // built.
    Document doc;
    std::unordered_map<std::string, size_t> sections;  // folded name -> header line
    std::unordered_map<std::string, std::unordered_map<std::string, size_t>> keys;

    explicit Index(Document d) : doc(std::move(d)) {
        const auto& lines = doc.lines();
        // Points to the keys of the section being read, and is null before the first header, so
        // keys up there are ignored. Later insertions into the outer map do not move the element
        // it points to.
        std::unordered_map<std::string, size_t>* current = nullptr;
        for (size_t i = 0; i < lines.size(); ++i) {
            const Line& line = lines[i];
            if (line.kind == LineKind::kSection) {
                // The first section of a name wins, and emplace likewise keeps the first key. In
                // [A] x=1 x=2 followed by another [A] y=3, x reads as 1 and y is not found.
                auto [it, inserted] = sections.emplace(line.folded, i);
                current = inserted ? &keys[line.folded] : nullptr;
            } else if (line.kind == LineKind::kKey && current) {
                current->emplace(line.folded, i);
            }
        }
    }

    std::optional<std::string_view> Find(std::string_view section, std::string_view key) const {
        auto s = keys.find(Folded(section));
        if (s == keys.end()) return std::nullopt;
        auto k = s->second.find(Folded(key));
        if (k == s->second.end()) return std::nullopt;
        return doc.lines()[k->second].value();
    }
};

IniSnapshot::IniSnapshot() = default;
IniSnapshot::~IniSnapshot() = default;

// Callers receive it as const and it is not changed afterwards, so threads can share a snapshot
// without a lock.
std::shared_ptr<const IniSnapshot> IniSnapshot::Parse(std::string_view bytes) {
    std::shared_ptr<IniSnapshot> snapshot(new IniSnapshot);
    snapshot->index_ = std::make_unique<Index>(Document::Parse(bytes));
    return snapshot;
}

const Document& IniSnapshot::document() const { return index_->doc; }

std::string IniSnapshot::ReadString(std::string_view section, std::string_view key, std::string_view fallback,
                                    size_t maxChars) const {
    return StringValue(index_->Find(section, key), fallback, maxChars);
}

int IniSnapshot::ReadInt(std::string_view section, std::string_view key, int fallback) const {
    return IntValue(index_->Find(section, key), fallback);
}

bool IniSnapshot::HasKey(std::string_view section, std::string_view key) const {
    return index_->Find(section, key).has_value();
}

// Names come in file order, spelled as in their first header; repeated sections are listed once.
std::vector<std::string> IniSnapshot::Sections() const {
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    for (const Line& line : document().lines())
        if (line.kind == LineKind::kSection && seen.insert(line.folded).second) names.push_back(ToUtf8(line.name()));
    return names;
}

std::vector<std::string> IniSnapshot::Keys(std::string_view section) const {
    std::vector<std::string> names;
    for (const auto& [key, value] : ReadSection(section)) names.push_back(key);
    return names;
}

// Follows the same rule as the index: first section of that name, first key of each name. Keys is
// built on it, so the keys listed are those ReadString finds.
std::vector<std::pair<std::string, std::string>> IniSnapshot::ReadSection(std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> entries;
    const Document& doc = document();
    const size_t header = doc.FindSection(Folded(section));
    if (header == Document::npos) return entries;
    std::unordered_set<std::string> seen;
    const size_t end = doc.SectionEnd(header);
    for (size_t i = header + 1; i < end; ++i) {
        const Line& line = doc.lines()[i];
        if (line.kind == LineKind::kKey && seen.insert(line.folded).second)
            entries.emplace_back(ToUtf8(line.name()), StringValue(line.value(), "", kIniMaxValueChars));
    }
    return entries;
}

// ---- IniEditor --------------------------------------------------------------------------------

void IniEditor::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    // Converted first, so that the checks see the bytes that would go into the file.
    const std::string s = To1251(section), k = To1251(key), v = To1251(value);
    if (!IsFitSection(s) || !IsFitKey(k) || HasLineBreak(v)) {
        // One refused write spoils the whole update: Update then fails with EINVAL and saves none
        // of the other edits.
        refused_ = true;
        return;
    }
    // The flag gathers the results of all edits, and |= still runs the edit when the flag is
    // already set.
    changed_ |= document_.SetValue(s, k, v);
}

void IniEditor::DeleteKey(std::string_view section, std::string_view key) {
    changed_ |= document_.DeleteKey(To1251(section), To1251(key));
}

void IniEditor::DeleteSection(std::string_view section) { changed_ |= document_.DeleteSection(To1251(section)); }

// Looks into the document being edited, so it sees earlier changes of the same update.
std::string IniEditor::ReadString(std::string_view section, std::string_view key, std::string_view fallback,
                                  size_t maxChars) const {
    return StringValue(FindInDocument(document_, section, key), fallback, maxChars);
}

int IniEditor::ReadInt(std::string_view section, std::string_view key, int fallback) const {
    return IntValue(FindInDocument(document_, section, key), fallback);
}

// ---- IniFile ----------------------------------------------------------------------------------

std::shared_ptr<const IniSnapshot> IniFile::Snapshot() const {
    // Returned when the file cannot be opened or read, so callers get a usable snapshot with no
    // sections instead of null.
    static const std::shared_ptr<const IniSnapshot> empty = IniSnapshot::Parse("");
    int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return empty;
    struct stat st {};
    std::shared_ptr<const IniSnapshot> snapshot;
    if (fstat(fd, &st) == 0) {
        // The stamp comes from the open descriptor, so it belongs to the same file as the bytes
        // even if the path is replaced meanwhile. It is taken before reading: an edit in place
        // during the read leaves an old stamp in the cache, and the next call reads again.
        const FileStamp stamp = FileStamp::Of(st);
        snapshot = Cache().Find(path_, stamp);
        if (!snapshot) {
            std::string bytes;
            bytes.reserve(static_cast<size_t>(st.st_size));
            if (ReadAll(fd, &bytes)) {
                snapshot = IniSnapshot::Parse(bytes);
                Cache().Store(path_, stamp, snapshot);
            }
        }
    }
    close(fd);
    return snapshot ? snapshot : empty;
}

// A full locked rewrite for one value. Several changes that belong together should share one
// Update, so that readers see all of them or none.
bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value, int* error) {
    return Update([&](IniEditor& editor) { editor.WriteString(section, key, value); }, error);
}

bool IniFile::DeleteKey(std::string_view section, std::string_view key, int* error) {
    return Update([&](IniEditor& editor) { editor.DeleteKey(section, key); }, error);
}

bool IniFile::DeleteSection(std::string_view section, int* error) {
    return Update([&](IniEditor& editor) { editor.DeleteSection(section); }, error);
}

bool IniFile::Remove(int* error) {
    const std::string target = WriteTarget(path_);
    const auto [folder, base] = FolderAndName(target);
    for (const std::string& file : {path_, folder + "/." + base + ".lock"}) {
        // A file that is already gone counts as removed.
        if (unlink(file.c_str()) != 0 && errno != ENOENT) {
            SetError(error, errno);
            return false;
        }
    }
    return true;
}

// Runs the edit on the current contents and saves the result. Returns true when the change was
// saved or nothing changed; otherwise false, with the reason in error if the caller gave a place
// for it.
bool IniFile::Update(const std::function<void(IniEditor&)>& edit, int* error) {
    const std::string target = WriteTarget(path_);
    const auto [folder, base] = FolderAndName(target);

    struct stat original {};
    // Whoever may write the file may take its lock.
    const mode_t lockMode = stat(target.c_str(), &original) == 0 ? (original.st_mode & 0666) : CreationMode(0666);

    FileLock lock;
    int lockError = 0;
    // The lock is a separate file beside the target, such as ".app.ini.lock", because the rename
    // gives the target a new inode and a lock on the old one would not stop later writers.
    const LockResult locked = lock.Acquire(folder + "/." + base + ".lock", kWriteLockWaitMs, lockMode, &lockError);
    if (!IsAcquired(locked)) {
        SetError(error, locked == LockResult::kTimedOut ? ETIMEDOUT : lockError);
        return false;
    }
    const std::string temporaryPrefix = "." + base + ".tmp-";
    if (locked == LockResult::kAbandoned) RemoveLeftTemporaries(folder, temporaryPrefix);

    // The contents now, under the lock: another writer may have replaced the file meanwhile.
    std::string bytes;
    bool hadFile = false;
    int fd = open(target.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        // The file is examined again here, since its owner and mode may have changed while this
        // writer waited for the lock.
        hadFile = ReadAll(fd, &bytes) && fstat(fd, &original) == 0;
        // Saved before close, which may overwrite errno.
        const int readError = errno;
        close(fd);
        if (!hadFile) {
            SetError(error, readError);
            return false;
        }
    } else if (errno != ENOENT) {
        SetError(error, errno);
        return false;
    }

    Document doc = Document::Parse(bytes);
    IniEditor editor(doc);
    // Runs with the lock held, so it should be short: other writers give up after
    // kWriteLockWaitMs.
    edit(editor);
    if (editor.refused_) {
        SetError(error, EINVAL);
        return false;
    }
    // With nothing changed, the file keeps its inode and time, and cached copies stay valid.
    if (!editor.changed_) return true;

    // Placed in the target's own folder, because a rename is atomic only within one file system.
    const std::string temporary = folder + "/" + temporaryPrefix + std::to_string(getpid()) + "-" +
                                  std::to_string(temporaryCounter.fetch_add(1));
    // O_EXCL refuses a name that already exists. The mode given here, less the umask, stays in
    // force for a new file; an existing file's mode is copied below.
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
        SetError(error, errno);
        return false;
    }
    bool ok = true;
    if (hadFile) {
        // The replacement keeps the owner (where we may set it) and the permissions.
        (void)!fchown(fd, original.st_uid, original.st_gid);
        // The mode is set after the owner, since a change of owner may clear the set-id bits.
        ok = fchmod(fd, original.st_mode & 07777) == 0;
    }
    const std::string text = doc.Serialize();
    struct stat written {};
    // The data must reach the disk before the rename, or a crash could leave the name pointing to
    // an incomplete file. The stamp is taken after the last write, and the rename keeps inode,
    // size and modification time, so it matches what the next Snapshot sees.
    ok = ok && WriteAll(fd, text) && fdatasync(fd) == 0 && fstat(fd, &written) == 0;
    int writeError = errno;
    // Closing can report a late write error. It is recorded only if nothing failed earlier, so the
    // first cause is what the caller gets.
    if (close(fd) != 0 && ok) {
        ok = false;
        writeError = errno;
    }
    if (ok && rename(temporary.c_str(), target.c_str()) != 0) {
        ok = false;
        writeError = errno;
    }
    if (!ok) {
        // The target is untouched at this point, so removing the temporary file leaves everything
        // as it was.
        unlink(temporary.c_str());
        SetError(error, writeError);
        return false;
    }
    std::shared_ptr<IniSnapshot> snapshot(new IniSnapshot);
    snapshot->index_ = std::make_unique<IniSnapshot::Index>(std::move(doc));
    // Stored under path_ rather than the link's target, because Snapshot looks it up by path_.
    Cache().Store(path_, FileStamp::Of(written), std::move(snapshot));
    return true;
}

}  // namespace platform
