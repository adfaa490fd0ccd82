// Small file, text and system helpers of the engine.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct LineContext;

bool FileExists(std::string_view name);
// Size (low 32 bits) of the first file matching a name or pattern; -1 when none matches.
int32_t QueryFileSize(std::string_view nameOrPattern);
// Last-write time of the first match as a system file time (100 ns units since 1601); 0 when none.
uint64_t FileWriteTime(std::string_view nameOrPattern);
bool DeleteFileByName(std::string_view name);
// The last "." of the text; the start of the text when there is none.
const char* FileExtension(const char* text);

// The files of the pattern's folder whose names match its last part ('*' and '?', letter case
// ignored, "x.*" also matching "x"), in directory order.
// fn returns false to stop.
void ForEachMatchingFile(std::string_view pattern,
                         const std::function<bool(const std::filesystem::directory_entry&)>& fn);
bool MatchFileName(std::string_view pattern, std::string_view name);

// A buffered reader of text lines.
struct LineReader {
  std::FILE* file = nullptr;
  size_t position = 0, filled = 0;
  char buffer[1024] = {};
};
LineReader* OpenLineReader(std::string_view name);  // null when the file cannot be opened
void CloseLineReader(LineReader* reader);
// 1 and the next line (CR dropped, LF not stored) in out; 0 at the end of the data or after n
// characters without a line end. out holds n + 1 characters and is always terminated.
int ReadTextLine(LineReader* reader, char* out, int n);

std::string KeepDigits(std::string_view text);
std::string TrimRight(std::string_view text);
// Exactly n characters: each character of `set`, and the end of the text, becomes `fill`.
std::string CopyWithFill(std::string_view text, int n, std::string_view set, char fill);
std::string ReplaceChars(std::string_view text, std::string_view set, char with);

// The basic memory status record, sizes in KB.
struct MemoryStatusKB {
  uint32_t length = sizeof(MemoryStatusKB);
  uint32_t memoryLoad = 0;  // percent in use
  uint32_t totalPhys = 0, availPhys = 0;
  uint32_t totalPageFile = 0, availPageFile = 0;
  uint32_t totalVirtual = 0, availVirtual = 0;
};
void GetMemoryStatusKB(MemoryStatusKB* status);

// The engine process's own memory use, in KB: the resident set and what it has that no file
// backs (anonymous resident plus swapped out), and its open handles; false when unknown.
struct ProcessMemoryKB {
  uint32_t workingSet = 0, pageFileUse = 0;
  int32_t handles = -1;  // -1 when they cannot be counted
};
bool GetProcessMemoryKB(ProcessMemoryKB* memory);

// The first n characters of a UTF-8 text.
std::string FirstCharacters(std::string_view utf8, size_t n);

// Takes the log book lock before the engine rewrites a log book record; 0, or -1 when it could not
// be had within the lock's wait.
int LogBookLockStep(LineContext* ctx);
void ReleaseLogBookLock(LineContext* ctx);

// Spins for ms milliseconds, at most 60 s; negative values return at once.
void BusyWaitMs(int ms);
