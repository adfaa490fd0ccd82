// A language file written in the files' own code page for the language reader tests.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "client/common/record_file.h"
#include "platform/codepage/codepage.h"

namespace kx::testing {

class LangFolder {
 public:
  LangFolder() {
    char pattern[] = "/tmp/kxlang-XXXXXX";
    path_ = std::string(mkdtemp(pattern)) + "/";
  }
  ~LangFolder() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }

  // `utf8` with LF line ends becomes a 1251 file with CR LF.
  std::string Write(const std::string& name, const std::string& utf8) const {
    std::string text;
    for (char c : utf8) {
      if (c == '\n') text += "\r\n";
      else text.push_back(c);
    }
    std::string file = path_ + name;
    ReplaceFileAtomically(file, platform::Utf8ToCp1251(text));
    return file;
  }

  std::string ReadUtf8(const std::string& name) const {
    std::string bytes;
    if (!ReadWholeFile(path_ + name, bytes)) return "<missing>";
    return platform::Cp1251ToUtf8(bytes);
  }

 private:
  std::string path_;
};

}  // namespace kx::testing
