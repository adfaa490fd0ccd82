// The page line coder: the rows of one black-and-white page through the line decoder while a fax
// call is in its page phase. Sending, the page's stored MH data is decoded, shown, brought to the
// receiver's resolution and coded again with the session's minimum line length for the modem or
// the error correction block. Receiving, the bytes come from the received-data reader, which also
// stores them; the coder counts the page's lines and bad lines, finds its end and feeds the view.
#pragma once

#include <cstdint>

#include "kxdrv32/fax/fax_pages.h"

namespace fax {

// Empty EOLs that end a page, and the countdown value at which the return to control counts as
// seen (the fourth empty EOL in a row).
constexpr int kEmptyEolsEndPage = 500;
constexpr int kRtcCountdown = 496;

// One page. `pages.transferMode` says the direction. Sending, `data` and `length` are the page
// buffer and its filled length (the rest is loaded as it is needed); receiving, `length` is 0 and
// every byte comes from ReadReceivedPageByte.
// Returns 0 when the data ran out (the page is complete, or the input ended), an end code of 256
// or more passed on from the reader or the output, or a negative error.
int TransferPageScanlines(FaxPages& pages, const uint8_t* data, int length);

}  // namespace fax
