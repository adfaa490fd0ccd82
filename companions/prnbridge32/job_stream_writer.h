// The writing side of the fax printer's job stream, used by the printer's raster filter: the
// magic, the page set-up commands, rows as PackBits data (blank runs skipped with a row move) and
// form feeds between pages.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace prnbridge32 {

// PackBits of `size` bytes appended to `out`.
void PackBits(const uint8_t* data, size_t size, std::string& out);

class JobStreamWriter {
public:
    // The magic and the byte the reader skips behind it.
    void Begin();
    // Depth 1 (1 black), 8 (gray, 255 white) or 24 (RGB); the vertical resolution in dots per inch.
    void StartPage(int depth, int resolution);
    // Row `row` (from 0) of the page; rows skipped since the last one are blank.
    void Row(uint32_t row, const uint8_t* data, size_t size);
    // The form feed that separates this page from the next.
    void PageBreak();

    // The bytes written since the last Take.
    std::string Take();

private:
    std::string out_;
    uint32_t nextRow_ = 0;
};

}  // namespace prnbridge32
