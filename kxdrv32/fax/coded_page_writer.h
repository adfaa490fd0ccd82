// Pages the engine codes itself (report faxes, rotated pages, corrected received pages, the
// header band): rows in, T.4 one-dimensional lines out, each ending on a byte boundary. A page
// opens with an EOL, so a reader loses no row before the first one, and closes with the return
// to control.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace fax {

class CodedPageWriter {
public:
    // The EOL before the first row.
    void OpenPage();
    // One row of kRowBytes, 1 = black, with at least `minBits` data bits before its EOL.
    void AddRow(const uint8_t* row, int minBits = 0);
    // A row of 1 = white bits (the page bitmaps' sense).
    void AddInvertedRow(const uint8_t* row);
    void AddWhiteRows(int count, int minBits = 0);
    // Five EOLs: with the last row's EOL, the return to control.
    void ClosePage();

    std::vector<uint8_t>& Bytes() { return bytes_; }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    int Rows() const { return rows_; }

private:
    std::vector<uint8_t> bytes_;
    int rows_ = 0;
};

// A .kxf document the engine writes for itself (a report or a rotated page): the header is
// written last, page data follows it; what is coded goes out in pieces of about 4096 bytes.
class TemporaryFaxDocument {
public:
    TemporaryFaxDocument() = default;
    ~TemporaryFaxDocument();
    TemporaryFaxDocument(const TemporaryFaxDocument&) = delete;
    TemporaryFaxDocument& operator=(const TemporaryFaxDocument&) = delete;

    // Creates (or replaces) the file. False when it cannot be created.
    bool Create(const std::string& path);
    // Writes the coded bytes when more than 4096 are waiting (or all of them with `all`).
    bool Flush(CodedPageWriter& page, bool all = false);
    // Ends the page in the writer: its rest is written and its offset and line count recorded.
    // False when the document holds its most pages already or a write failed.
    bool EndPage(CodedPageWriter& page, int lineCount);
    // Writes the header; the file is complete.
    bool Finish(int resolution);
    int Pages() const { return pages_; }
    static int MaxPages();

private:
    std::FILE* file_ = nullptr;
    uint32_t end_ = 0;
    int pages_ = 0;
    uint32_t offsets_[110] = {};
    int16_t lines_[112] = {};
    bool failed_ = false;
};

}  // namespace fax
