// Files of fixed-size records (log books, phone books, transfer files): positioned reads and
// writes by record number, and the atomic replacement of a whole file.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

namespace kx {

class TRecordFile {
 public:
  enum class Mode { Read, ReadWrite, Create /* truncates or creates */, CreateNew /* fails if it exists */ };

  TRecordFile(size_t recordSize) : recordSize_(recordSize) {}
  ~TRecordFile() { Close(); }
  TRecordFile(const TRecordFile&) = delete;
  TRecordFile& operator=(const TRecordFile&) = delete;

  // False on failure; `Error()` then says why (errno text).
  bool Open(const std::string& path, Mode mode);
  // Creates a new file of a unique name beside `path` (its name with ".$tmp$" and six characters
  // appended), with the mode `path` has, and opens it for writing: its path, or empty on failure.
  std::string CreateTemporaryBeside(const std::string& path);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  // Whole records in the file; a trailing partial record is not counted.
  int64_t Count() const;
  int64_t SizeInBytes() const;
  bool Read(int64_t index, void* record) const;
  bool Write(int64_t index, const void* record);
  bool Append(const void* record);
  // Flushes the written records to the disk.
  bool Sync();
  const std::string& Error() const { return error_; }
  int ErrorCode() const { return errorCode_; }

 private:
  bool Fail(std::string_view what) const;

  size_t recordSize_;
  int fd_ = -1;
  mutable std::string error_;
  mutable int errorCode_ = 0;
};

// Writes `bytes` to a temporary file beside `path`, flushes it to the disk and renames it over
// `path`, so that a reader sees either the old or the new file, never a part of one. The file
// keeps the mode of the one it replaces (a new one gets 0644), or gets `mode` when it is given.
// False (and the old file untouched) on any failure.
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, std::string* error = nullptr,
                           int mode = -1);

// Renames `temporary` over `path` and flushes the folder that holds both, so that the new file
// survives a power cut; false (both files as they were) when the rename fails.
bool RenameOver(const std::string& temporary, const std::string& path, std::string* error = nullptr);

// Renames `from` to `to` only when `to` does not exist; the test and the rename are one step, so
// no file that appears meanwhile is replaced. False with `exists` set when `to` was there.
bool RenameNoReplace(const std::string& from, const std::string& to, bool* exists = nullptr,
                     std::string* error = nullptr);
// Copies `source` into the new file `target`, created exclusively (an existing file is never
// opened); false with `exists` set when `target` was there. A failed copy leaves no target.
bool CopyFileExclusive(const std::string& source, const std::string& target, bool* exists = nullptr,
                       std::string* error = nullptr);
// Moves `from` to the first free name of `name`, "base (2).ext", "base (3).ext" ... (no existing
// file is ever replaced): the name taken, or empty when none could be had.
std::string RenameToUniqueName(const std::string& from, const std::string& name);
// A new empty file of a unique name in `folder` beginning with `prefix` and ending in `extension`,
// created exclusively with owner-only access: its path, or empty on failure.
std::string CreateUniqueTemporary(const std::string& folder, const std::string& prefix, const std::string& extension);

// A new folder of a unique name in `parent` beginning with `prefix`, owner-only: its path with a
// trailing "/", or empty on failure.
std::string CreateUniqueFolder(const std::string& parent, const std::string& prefix);

// Reads a whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);
// The lines of a Windows-1251 text file in UTF-8, without their CR LF or LF; false when it cannot
// be read.
bool ReadTextFileLines(const std::string& path, std::vector<std::string>& lines);

}  // namespace kx
