#include "client/common/record_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/codepage/codepage.h"
#include "platform/paths/data_access.h"

namespace kx {

namespace {

bool WriteAll(int fd, const char* data, size_t size, off_t offset) {
  while (size > 0) {
    ssize_t n = pwrite(fd, data, size, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

}  // namespace

bool TRecordFile::Fail(std::string_view what) const {
  errorCode_ = errno;
  error_ = std::string(what) + ": " + std::strerror(errorCode_);
  return false;
}

bool TRecordFile::Open(const std::string& path, Mode mode) {
  Close();
  int flags = O_CLOEXEC;
  switch (mode) {
    case Mode::Read: flags |= O_RDONLY; break;
    case Mode::ReadWrite: flags |= O_RDWR; break;
    case Mode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case Mode::CreateNew: flags |= O_RDWR | O_CREAT | O_EXCL; break;
  }
  fd_ = open(path.c_str(), flags, 0666);
  if (fd_ < 0) return Fail("cannot open " + path);
  return true;
}

std::string TRecordFile::CreateTemporaryBeside(const std::string& path) {
  Close();
  std::vector<char> name(path.begin(), path.end());
  const char suffix[] = ".$tmp$XXXXXX";
  name.insert(name.end(), suffix, suffix + sizeof(suffix));
  fd_ = mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) {
    Fail("cannot create a temporary file beside " + path);
    return {};
  }
  // mkostemp makes the file 0600; the file it will replace keeps the mode the others expect.
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && fchmod(fd_, st.st_mode & 07777) != 0) {
    Fail("cannot set the mode of the temporary file");
    unlink(name.data());
    Close();
    return {};
  }
  return std::string(name.data());
}

void TRecordFile::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

int64_t TRecordFile::SizeInBytes() const {
  struct stat st {};
  if (fd_ < 0 || fstat(fd_, &st) != 0) {
    Fail("cannot read the file size");
    return -1;
  }
  return st.st_size;
}

int64_t TRecordFile::Count() const {
  int64_t size = SizeInBytes();
  return size < 0 ? -1 : size / static_cast<int64_t>(recordSize_);
}

bool TRecordFile::Read(int64_t index, void* record) const {
  char* out = static_cast<char*>(record);
  size_t left = recordSize_;
  off_t offset = static_cast<off_t>(index * static_cast<int64_t>(recordSize_));
  while (left > 0) {
    ssize_t n = pread(fd_, out, left, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail("read failed");
    }
    if (n == 0) {
      errno = 0;
      errorCode_ = 0;
      error_ = "record " + std::to_string(index) + " is beyond the end of the file";
      return false;
    }
    out += n;
    left -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

bool TRecordFile::Write(int64_t index, const void* record) {
  if (!WriteAll(fd_, static_cast<const char*>(record), recordSize_,
                static_cast<off_t>(index * static_cast<int64_t>(recordSize_))))
    return Fail("write failed");
  return true;
}

bool TRecordFile::Append(const void* record) {
  int64_t count = Count();
  return count >= 0 && Write(count, record);
}

bool TRecordFile::Sync() {
  if (fsync(fd_) != 0) return Fail("flush failed");
  return true;
}

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, std::string* error, int forcedMode) {
  auto fail = [&](const char* what, int fd, const std::string& temp) {
    int code = errno;
    if (fd >= 0) close(fd);
    if (!temp.empty()) unlink(temp.c_str());
    if (error) *error = std::string(what) + " " + path + ": " + std::strerror(code);
    return false;
  };
  std::vector<char> name(path.begin(), path.end());
  const char suffix[] = ".$tmp$XXXXXX";
  name.insert(name.end(), suffix, suffix + sizeof(suffix));
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return fail("cannot create a temporary file for", -1, {});
  std::string temp(name.data());
  // mkostemp makes the file 0600; the replaced file keeps the mode the others expect, and a new
  // one gets the mode the process gives what it writes.
  struct stat st {};
  mode_t mode = forcedMode >= 0                       ? static_cast<mode_t>(forcedMode)
                 : stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777)
                                                : platform::CreationMode(0666);
  if (fchmod(fd, mode) != 0) return fail("cannot set the mode of", fd, temp);
  if (!WriteAll(fd, bytes.data(), bytes.size(), 0)) return fail("cannot write", fd, temp);
  if (fsync(fd) != 0) return fail("cannot flush", fd, temp);
  if (close(fd) != 0) return fail("cannot close", -1, temp);
  if (rename(temp.c_str(), path.c_str()) != 0) return fail("cannot replace", -1, temp);
  return true;
}

bool RenameOver(const std::string& temporary, const std::string& path, std::string* error) {
  if (rename(temporary.c_str(), path.c_str()) != 0) {
    if (error) *error = "cannot replace " + path + ": " + std::strerror(errno);
    return false;
  }
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
  return true;
}

bool RenameNoReplace(const std::string& from, const std::string& to, bool* exists, std::string* error) {
  if (exists) *exists = false;
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  const int code = errno;
  if (exists) *exists = code == EEXIST;
  if (error) *error = "cannot rename " + from + " to " + to + ": " + std::strerror(code);
  return false;
}

bool CopyFileExclusive(const std::string& source, const std::string& target, bool* exists, std::string* error) {
  if (exists) *exists = false;
  auto fail = [&](const std::string& what, int in, int out) {
    const int code = errno;
    if (in >= 0) close(in);
    if (out >= 0) {
      close(out);
      unlink(target.c_str());
    }
    if (error) *error = what + ": " + std::strerror(code);
    return false;
  };
  const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return fail("cannot open " + source, -1, -1);
  struct stat st {};
  const mode_t mode = fstat(in, &st) == 0 ? (st.st_mode & 0777) : platform::CreationMode(0666);
  const int out = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
  if (out < 0) {
    if (exists) *exists = errno == EEXIST;
    return fail("cannot create " + target, in, -1);
  }
  std::vector<char> buffer(1 << 16);
  int64_t offset = 0;
  for (;;) {
    const ssize_t n = read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail("cannot read " + source, in, out);
    if (n == 0) break;
    if (!WriteAll(out, buffer.data(), static_cast<size_t>(n), offset)) return fail("cannot write " + target, in, out);
    offset += n;
  }
  close(in);
  if (fsync(out) != 0 || close(out) != 0) {
    const int code = errno;
    unlink(target.c_str());
    if (error) *error = "cannot write " + target + ": " + std::strerror(code);
    return false;
  }
  return true;
}

std::string RenameToUniqueName(const std::string& from, const std::string& name) {
  const size_t slash = name.find_last_of('/');
  const size_t dot = name.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string base = hasExtension ? name.substr(0, dot) : name;
  const std::string extension = hasExtension ? name.substr(dot) : std::string();
  for (int n = 1; n <= 9999; ++n) {
    const std::string candidate = n == 1 ? name : base + " (" + std::to_string(n) + ")" + extension;
    bool exists = false;
    if (RenameNoReplace(from, candidate, &exists)) return candidate;
    if (!exists) return {};
  }
  return {};
}

std::string CreateUniqueTemporary(const std::string& folder, const std::string& prefix, const std::string& extension) {
  std::string pattern = folder;
  if (!pattern.empty() && pattern.back() != '/') pattern += '/';
  pattern += prefix + "XXXXXX" + extension;
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkostemps(name.data(), static_cast<int>(extension.size()), O_CLOEXEC);
  if (fd < 0) return {};
  close(fd);
  return std::string(name.data());
}

std::string CreateUniqueFolder(const std::string& parent, const std::string& prefix) {
  std::string pattern = parent;
  if (!pattern.empty() && pattern.back() != '/') pattern += '/';
  pattern += prefix + "XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) return {};
  return std::string(name.data()) + "/";
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  size_t expected = fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  bytes.resize(expected + 1);  // one byte more tells that the file did not grow meanwhile
  size_t have = 0;
  for (;;) {
    if (have == bytes.size()) bytes.resize(bytes.size() * 2 + 65536);
    ssize_t n = read(fd, bytes.data() + have, bytes.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      close(fd);
      return false;
    }
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  close(fd);
  bytes.resize(have);
  return true;
}

bool ReadTextFileLines(const std::string& path, std::vector<std::string>& lines) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return false;
  const std::string text = platform::Cp1251ToUtf8(bytes);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return true;
}

}  // namespace kx
