// A text file opened to be spoken: UTF-16 when it begins with FF FE, else single-byte text read
// line by line, each line taken as UTF-8 when it is UTF-8 and as Windows-1251 otherwise (the
// system's older files are 1251, files written on Linux UTF-8).
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "speech/kxsapid/text_pieces.h"

namespace kxsapid {

class TextFile final : public TextLineSource {
public:
    // Null when the file cannot be opened for reading.
    static std::unique_ptr<TextFile> Open(const std::string& path);
    ~TextFile() override;

    bool ReadLine(std::u16string& line, size_t maxChars) override;
    bool utf16() const { return utf16_; }

private:
    TextFile(FILE* file, bool utf16) : file_(file), utf16_(utf16) {}
    bool ReadWideLine(std::u16string& line, size_t maxChars);
    bool ReadByteLine(std::u16string& line, size_t maxChars);

    FILE* file_;
    bool utf16_;
    bool first_ = true;
    std::string carry_;  // the start of a UTF-8 character cut off by the line limit
};

}  // namespace kxsapid
