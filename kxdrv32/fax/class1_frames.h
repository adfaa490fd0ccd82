// What both Class 1 sessions send and ask of the modem besides single frames: short frames and
// identifications from the templates, modem commands that must be answered OK, the silence
// between two signals, and the reading of a high-speed stream.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kxdrv32/fax/fax_port.h"

namespace fax {

// Sends a command and waits for OK: 0, kPortErrorAnswer for any other answer, or the read code.
int CommandOk(FaxLink& link, std::string_view command, int ticks = 162);
// Sends a command and waits for CONNECT: 0, kPortErrorAnswer for any other answer, or the read
// code.
int CommandConnect(FaxLink& link, std::string_view command, int ticks);
// AT+FTS=8: 80 ms of silence on the line before the next signal. Nothing in V.34. 0, kPortAbort
// or kPortFailed.
int ModemSendSilence(FaxLink& link);

// A short frame (FF 13 fcf) of the template; the SendHdlcFrame result.
int SendShortFrame(FaxLink& link, uint8_t fcf, bool first = true);
// CSI or TSI with the station id; the SendHdlcFrame result.
int SendIdentificationFrame(FaxLink& link, uint8_t fcf, const std::string& id, bool first);

// Bad frames where a command was awaited: from the fourth on, while they come within 71 ticks
// of the first, each is answered with CRP, so the sender repeats its command at once instead of
// after its time-out.
struct BadCommandFrames {
    uint32_t firstTick = 0;
    int count = 0;
};
// Counts a bad frame and sends CRP when the rule says so: 0, kPortAbort or kPortFailed.
int AnswerBadCommandFrame(FaxLink& link, BadCommandFrames& bad);

// The control field of the frame received last (bit 0 cleared, except DTC).
uint8_t ReceivedFcf(const FaxLink& link);
// The frame received last is the final one of its sequence.
bool ReceivedFinalFrame(const FaxLink& link);

// Ticks since `start` on the link's clock.
uint32_t TicksSince(FaxLink& link, uint32_t start);

// The next data byte of a high-speed stream from the modem: DLE DLE is the data byte 0x10, DLE ETX
// ends the stream (kStreamEnded), other DLE codes are logged and passed over. Or the read's code.
constexpr int kStreamEnded = 0x100;
int ReadStreamByte(FaxLink& link, int ticks);

// Reads the answer lines after the end of a high-speed stream until a result (OK, NO CARRIER,
// ERROR, ...): 0 with it in `answer`, or the read code.
int ReadFinalAnswer(FaxLink& link, int ticks, std::string& answer);

}  // namespace fax
