// T.30 capability frames of the Class 1 sessions: the DIS (or DTC) a receiving station offers, the
// transmission a sending station chooses from it, the DCS it commits with, the reading of a
// received DCS, and the one-line log of every frame.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "kxdrv32/fax/fax_session_params.h"

namespace fax {

// The line settings the coding reads.
struct CapabilitySettings {
    int32_t g3ExEnableIn = 0;   // bit 0 MR, bit 4 300 x 300, bit 8 colour, bit 9 full colour
    int32_t g3ExEnableOut = 0;  // bit 0 MR, bit 8 colour pages as JPEG
    int32_t ecm64 = 0;          // ECM frames of 64 octets
    int32_t minSendIndex = 0;   // the lowest rate to send at (MinSendRate as an index)
};

constexpr int32_t kG3ExColour = 0x100;
constexpr int32_t kG3ExFullColour = 0x200;

// DcsRateIndex marks the V.17 modulation of 7200 and 9600 bit/s with this bit.
constexpr int kV17RateFlag = 0x80;

// Builds the DIS (or, when polling, the DTC) into the capabilities template; returns its length.
int BuildDisFrame(FaxSessionParams& session, const CapabilitySettings& settings, bool poll);

// Chooses rate, resolution, colour, ECM, scan time and coding from a received DIS for the page
// about to be sent. Returns 0, or the session result when the remote cannot take the lowest rate
// allowed (18, or 20 once pages were sent).
int32_t ChooseTransmission(FaxSessionParams& session, const CapabilitySettings& settings,
                           std::span<const uint8_t> dis, int page, bool pagesSent);

// Builds the DCS for the current speed index into the command template; returns its length. Also
// selects the transmit commands and the minimum line length of the rate.
int BuildDcsFrame(FaxSessionParams& session, int page);

// Takes over a received DCS: resolution, coding, colour, rate and ECM. Returns 0, or -1 when its
// rate bits name no rate (the receiver then offers its DIS again).
int ReadReceivedDcs(FaxSessionParams& session, std::span<const uint8_t> dcs);

// Takes the rate of a received CTC, whose FIF carries the first two DCS bytes: the speed index
// and the receive commands of the new rate. The new index, or -1 when its bits name no rate.
int TakeCtcRate(FaxSessionParams& session, std::span<const uint8_t> ctc);

// The speed index of a DCS's rate bits (with kV17RateFlag for V.17 at 7200 and 9600); -1 when the
// bits name no rate.
int DcsRateIndex(std::span<const uint8_t> frame);

// The high-speed modem commands of a speed index 0..5 ("AT+FTM=96", "AT+FRM=146", ...).
const char* TransmitCommand(int speedIndex, bool v17, bool shortTrain);
const char* ReceiveCommand(int speedIndex, bool v17, bool shortTrain);

// Minimum scan-line time of a scan-time index 0..7 in milliseconds x 9.6, and the minimum line
// length in bits it gives at a speed index.
int ScanTimeMsX96(int scanTimeIndex);
int MinimumLineBits(int scanTimeIndex, int speedIndex);

// The attribute bits of the page to send (bit 0 fine, bits 4-5 colour): the body's first page
// when page 1 is a cover page, otherwise the session's resolution.
int PageAttributes(const FaxSessionParams& session, int page);

// The decoded log line of a frame ("Cmd DIS: 204*196dpi  Sp=V.27,V.29  ECM256"); empty for a
// frame that does not begin with the address byte.
std::string T30FrameLogText(std::span<const uint8_t> frame);

}  // namespace fax
