// The end of a page's high-speed data without error correction: the return to control (RTC) after
// the last line, the end of the data stream, and the modem's word that the page went out.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "kxdrv32/fax/fax_port.h"

namespace fax {

// The return to control after a page's last line: six EOLs (with the 1D tag bits in MR coding).
std::span<const uint8_t> ReturnToControl(bool twoDimensional);

// Writes the RTC (two-dimensional when the session codes MR) and DLE ETX and waits for the
// modem's OK: 0; 1 with result 20 when the modem reports the call lost (+FHNG); kPortErrorAnswer
// for another answer; or the port's code. `modemCorrects`: a Class 2 modem does the error
// correction and keeps the data longer.
int SendRtcAndEndPage(FaxLink& link, bool modemCorrects = false);

// The modem's CONNECT to AT+FTM: a high-speed data stream starts, and its line time with it.
void StartDataStream(FaxLink& link);
// The stream is over (or none is open at a session's start): no line time is due any more.
void CloseDataStream(FaxLink& link);
// Writes DLE ETX, which ends the stream, and reads the modem's final answer: it comes once
// everything written has gone out on the line, so the wait is `ticks` beyond the line time still
// due at the session's rate. 0 with the answer, or the port's code.
int EndDataStream(FaxLink& link, int ticks, std::string& answer);
// Ticks the modem may still need to send what was written since the stream started (0 when it
// should be done, or no stream is open).
int DataStreamTicksLeft(FaxLink& link);
// After a failed write in the middle of a stream: what has not reached the modem is dropped and
// the stream ended with DLE ETX, so that the commands after it are commands to the modem, not
// page data. Does nothing when no stream is open.
void AbandonDataStream(FaxLink& link);

}  // namespace fax
