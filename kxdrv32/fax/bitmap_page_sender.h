// Sending a page from the line's page bitmap: the header band (when the page gets one) and the
// bitmap's rows, top to bottom, as black-and-white fax rows coded for the session (MH or MR) into
// the modem or the error correction block. Grey and colour bitmaps go as black and white, their
// rows dithered by error diffusion.
#pragma once

#include "kxdrv32/fax/fax_pages.h"

namespace fax {

// The rows of a grey (8-bit) or colour (24-bit, blue-green-red) bitmap as black-and-white fax
// rows (1 = black) by error diffusion that carries each row's error into the next. Rows are fed
// top to bottom; each comes out when the row after it is in, the last at Finish.
class DitheredRows {
public:
    explicit DitheredRows(int width) : width_(width) {}
    // The next bitmap row; true when `out` (kRowBytes) got the row before it.
    bool Add(const uint8_t* row, int bitsPerPixel, uint8_t* out);
    // The last row; false when none is pending.
    bool Finish(uint8_t* out);

private:
    void Grey(const uint8_t* row, int bitsPerPixel, int16_t* values);
    void Emit(int16_t* next, uint8_t* out);

    const int width_;
    bool pending_ = false;
    int16_t values_[2][1728] = {};
    int current_ = 0;
};

// Sends the page in the line's page bitmap. 0 when every row went (or the page was stopped: the
// session result is then 8), an end code of 256 or more from the output, or a negative code
// (kSessionEndedByRemote with the session result 58 when there is no bitmap to read).
int SendBitmapPage(FaxPages& pages);

}  // namespace fax
