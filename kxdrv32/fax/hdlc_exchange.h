// The Class 1 frame exchange: T.30 frames sent and received through the modem's HDLC service at
// 300 bit/s (+FTH=3, +FRH=3) or on the V.34 control channel, and error correction frames that the
// engine frames itself at high speed.
#pragma once

#include <cstdint>
#include <span>

#include "kxdrv32/fax/fax_port.h"

namespace fax {

// Sends one frame (the X bit is added to its control field). `first` starts a sequence with
// AT+FTH=3. Returns 0 when the modem answered CONNECT (ready for the next frame), 1 when it
// answered OK (the final frame went out), kPortErrorAnswer on ERROR, no answer or a refused
// AT+FTH=3, kPortEcho when the modem echoed the command, kPortAbort. In V.34 mode 1 after writing.
int SendHdlcFrame(FaxLink& link, bool first, std::span<const uint8_t> frame);

// Receives one frame into the session's received-frame buffer, without the two check octets the
// modem delivers after it. `first` asks for AT+FRH=3. Returns 0 for a good frame, 1 for a frame
// the modem reported bad or for NO CARRIER instead of CONNECT, kPortErrorAnswer after five
// unanswered AT+FRH=3 or an unexpected answer, kPortEcho, kPortTimeout when `timeoutTicks` passed
// or the V.34 call ended, kPortAbort.
int ReceiveHdlcFrame(FaxLink& link, bool first, int timeoutTicks);

// AT+FRH=3 at once, its answer and the frame read later by ReceiveAskedHdlcFrame: the modem
// listens for the next frame while the station still has work to do (T.30 wants the receiver
// ready for the post-page command as soon as the page's carrier ends). 0 or the port's code.
int AskHdlcFrame(FaxLink& link);
// ReceiveHdlcFrame after AskHdlcFrame: the same results.
int ReceiveAskedHdlcFrame(FaxLink& link, int timeoutTicks);

// Reads what the modem has sent unasked: DLE events go to the port, other bytes to the log.
// Returns the last read result; kPortTimeout also when input went on for 162 ticks (it is thrown
// away then).
int DrainModemInput(FaxLink& link);

// Ends a high-speed carrier: AT, then AT+FTS=1. 0, kPortErrorAnswer or the read error.
int ResetFaxCarrier(FaxLink& link);

// AT after 110 ms, and its answer: the modem back in command state after a stream went wrong.
int ModemAttention(FaxLink& link);

// Port settings for a frame or data phase: software flow control only while sending.
int SetFaxPortMode(FaxLink& link, bool sending);

// Sends an error correction frame at high speed: the first frame of a block after AT+FTM with
// short training and the preamble flags; the frame with its FCS, zero-bit insertion and closing
// flags (a fifth of the preamble after a final frame, else 3). 0 or a negative code;
// kSessionEndedByRemote with result 20 when the V.34 call has ended.
int SendSoftHdlcFrame(FaxLink& link, bool first, std::span<const uint8_t> frame);

// Feeds one byte of high-speed data to the frame receiver. Returns 0 while no frame ended, the
// length of a good FCD frame (without FCS; its bytes are in session.SoftHdlcRx.done), -1 for a bad
// frame, an RCP (noted in the ECM state) or a frame of another kind.
int FeedSoftHdlcByte(FaxLink& link, uint8_t byte);

// "Dle+0x%02X(%c)" in the log when the line logs DLE codes.
void LogDleCode(FaxLink& link, int code);

}  // namespace fax
