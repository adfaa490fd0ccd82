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

// Reads a whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);
// The lines of a Windows-1251 text file in UTF-8, without their CR LF or LF; false when it cannot
// be read.
bool ReadTextFileLines(const std::string& path, std::vector<std::string>& lines);

}  // namespace kx
