// The end of a page's high-speed data without error correction: the return to control (RTC) after
// the last line, the end of the data stream, and the modem's word that the page went out.
#pragma once

#include <cstdint>
#include <span>

#include "kxdrv32/fax/fax_port.h"

namespace fax {

// The return to control after a page's last line: six EOLs (with the 1D tag bits in MR coding).
std::span<const uint8_t> ReturnToControl(bool twoDimensional);

// Writes the RTC (two-dimensional when the session codes MR) and DLE ETX and waits for the
// modem's OK: 0; 1 with result 20 when the modem reports the call lost (+FHNG); kPortErrorAnswer
// for another answer; or the port's code. `modemCorrects`: a Class 2 modem does the error
// correction and keeps the data longer.
int SendRtcAndEndPage(FaxLink& link, bool modemCorrects = false);

}  // namespace fax
