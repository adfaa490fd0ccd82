/*
 * Gives a text file's lines as UTF-16 to the code that cuts them into spoken pieces. Open settles
 * the encoding once from the first two bytes, and ReadLine then passes each call to the two-byte
 * or the single-byte reader. Both go on from the file's current position, so a line longer than
 * maxChars comes out over several calls. The byte reader also keeps state between calls: the bytes
 * of a split character and whether the first read is past.
 */
#include "speech/kxsapid/text_file.h"

#include "platform/codepage/codepage.h"

namespace kxsapid {

std::unique_ptr<TextFile> TextFile::Open(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return nullptr;
    unsigned char mark[2] = {};
    const bool utf16 = std::fread(mark, 1, 2, file) == 2 && mark[0] == 0xFF && mark[1] == 0xFE;
    if (!utf16) std::rewind(file);
    return std::unique_ptr<TextFile>(new TextFile(file, utf16));
}

TextFile::~TextFile() { std::fclose(file_); }

bool TextFile::ReadLine(std::u16string& line, size_t maxChars) {
    line.clear();
    return utf16_ ? ReadWideLine(line, maxChars) : ReadByteLine(line, maxChars);
}

bool TextFile::ReadWideLine(std::u16string& line, size_t maxChars) {
    unsigned char unit[2];
    while (line.size() < maxChars && std::fread(unit, 1, 2, file_) == 2) {
        line += static_cast<char16_t>(unit[0] | unit[1] << 8);
        if (line.back() == u'\n') break;
    }
    return !line.empty();
}

bool TextFile::ReadByteLine(std::u16string& line, size_t maxChars) {
    std::string bytes = std::move(carry_);
    carry_.clear();
    int c;
    while (bytes.size() < maxChars && (c = std::fgetc(file_)) != EOF) {
        bytes += static_cast<char>(c);
        if (c == '\n') break;
    }
    if (bytes.empty()) return false;
    if (first_) {
        first_ = false;
        if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
        // Still true, with an empty line: only the byte order mark was read, and false would mean
        // the end of the file.
        if (bytes.empty()) return true;
    }
    if (!platform::IsUtf8(bytes) && bytes.back() != '\n') {
        // A line cut at the limit in the middle of a UTF-8 character: the character goes on in
        // the next read.
        for (size_t back = 1; back <= 3 && back < bytes.size(); ++back) {
            // With a limit of 4, "abc" and the two-byte character D0 9F give 61 62 63 D0; without
            // its last byte this is UTF-8, so D0 waits in carry_ and 9F joins it next time.
            if (platform::IsUtf8(std::string_view(bytes).substr(0, bytes.size() - back))) {
                carry_ = bytes.substr(bytes.size() - back);
                bytes.resize(bytes.size() - back);
                break;
            }
        }
    }
    line = platform::Utf8ToUtf16(platform::IsUtf8(bytes) ? bytes : platform::Cp1251ToUtf8(bytes));
    return true;
}

}  // namespace kxsapid
