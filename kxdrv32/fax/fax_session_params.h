// The T.30 parameters of one fax session of a line: what every protocol routine reads and writes.
// Part of the line's context; cleared by the session reset before each call.
#pragma once

#include <cstdint>

#include "kxdrv32/fax/t30_protocol.h"

namespace fax {

// The Class 1 frame templates: the session changes single bytes and sends them (hdlc_frames.h).
struct T30FrameTemplates {
    uint8_t Capabilities[12];        // DIS or DTC: 8 bytes, 12 with the colour bytes
    uint8_t Command[12];             // DCS: 7 bytes, 12 with the colour bytes
    uint8_t Short[5];                // CFR, MCF, DCN, ... (3 bytes; CTC 5)
    uint8_t Identification[3 + kStationIdLength];  // CSI, TSI
    uint8_t PartialPageReturn[3];    // RCP
    uint8_t PartialPageSignal[7];    // PPS
    uint8_t EndOfRetransmission[4];  // EOR
};

// Zero-bit insertion state carried from one high-speed frame to the next.
struct HdlcTxState {
    uint32_t bits = 0;  // bits not yet output, the oldest in bit 0
    int bitCount = 0;
    int ones = 0;       // run of one-bits of frame data just sent
};

// The high-speed frame receiver (error correction data).
struct HdlcRxState {
    bool inFrame = false;       // a flag was seen: bits are frame data
    bool zeroPending = false;   // a zero held back: it may open a flag
    int ones = 0;               // one-bits held back
    uint32_t byte = 0;          // data bits of the byte in progress, the oldest in bit 0
    int bitCount = 0;
    int length = 0;             // bytes of the frame so far
    uint8_t frame[kMaxReceivedFrame] = {};
    uint8_t done[kMaxReceivedFrame] = {};  // the last good frame
};

// Error correction state that the frame layer and the capability coding share; the rest of the
// block state belongs to the error correction sessions.
struct FaxEcmState {
    int32_t EcmMode = 0;  // 0 off, 1 frames of 256 octets, 3 frames of 64 octets
    int32_t EcmFrameSize = 0;
    int32_t EcmPpsPending = 0;
    int32_t EcmFramesTotal = 0;
    int32_t EcmBadFramesTotal = 0;  // frames sent again (sender) or missing (receiver) this session
    int32_t RcpReceived = 0;  // an RCP frame ended the block
    int32_t FcdDataLength = 0;  // V.34: data bytes of the last FCD frame
};

struct FaxSessionParams {
    int32_t DialPauseTicks = 36;
    int32_t CallAnswered = 0;
    int32_t FaxToneDuringIntro = 0;
    int32_t FaxClassInUse = 1;  // 1 Class 1, 2 Class 2, 3 Class 2.0 or 2.1
    int32_t ModemMaxSendCode = 0, ModemMaxRecvCode = 0;  // speed codes ('0' + index), 0 not probed
    int32_t MaxSendCode = 0, MaxRecvCode = 0;
    int32_t PageLengthCode = 0;
    char RemoteId[kStationIdLength + 1] = {};  // reading order, NUL-terminated
    uint32_t SessionFlags = 0;
    uint32_t RemoteColourFlags = 0;
    int32_t ResolutionCode = 0;  // 0 standard, 1 fine, 4 300x300, 17 JPEG grey, 33 JPEG colour
    int32_t RemoteFine = 0;
    int32_t FineMode = 0;
    int32_t DocumentAttributes = 0;
    int32_t StartsWithCoverPage = 0;
    int32_t RotatePage = 0;
    int32_t RotateDocument = 0;
    int32_t MinLineBits = 0;
    int32_t SpeedIndex = 0;  // rate = 2400 x (index + 1)
    int32_t ScanTimeIndex = 0;
    int32_t DisScanTimeCode = 0;  // bits 21-23 of the remote's DIS, for the DCS
    int32_t RtcDetected = 0;
    int32_t PostPageCode = 0;
    int32_t ReverseBitOrder = 0;
    int32_t V17Mode = 0;
    uint32_t V34Allowed = 0;  // bit 0 receiving, bit 1 sending
    int32_t V34Active = 0;
    int32_t V34ChannelState = 0;  // 0 none, 1 end of call, 2 primary channel, 3 control channel
    int32_t V34ControlRate = 0;   // 0 = 1200, 1 = 2400 bit/s
    int32_t SpeedReductionSent = 0;
    int32_t BadFrameScore = 0;
    int32_t LastFrameRepeats = 0;
    uint32_t LastFrameTick = 0;
    int32_t LastFrameLength = 0;
    uint8_t LastFrame[kMaxReceivedFrame] = {};
    int32_t Class10 = 0;
    int32_t NoCarrierLossCommand = 0;
    int32_t FttMode = 0;
    int32_t XBit = 0;  // 1 when this station placed the call
    const char* LongTrainCommand = nullptr;
    const char* ShortTrainCommand = nullptr;
    const char* RecvLongCommand = nullptr;
    const char* RecvShortCommand = nullptr;
    int32_t CarrierOn = 0;
    FaxEcmState Ecm;
    int32_t EcmAllowed = 0;
    char CoverDestination[128] = {};
    char CoverAddressee[128] = {};
    T30FrameTemplates Templates = {};
    // The last frame received: address, control, FCF and FIF, without the check octets.
    uint8_t ReceivedFrame[kMaxReceivedFrame] = {};
    int32_t ReceivedFrameLength = 0;
    HdlcTxState SoftHdlcTx;
    HdlcRxState SoftHdlcRx;
};

// The widths the protocol routines rely on.
static_assert(sizeof(FaxSessionParams::RemoteId) == kStationIdLength + 1);
static_assert(sizeof(FaxSessionParams::ReceivedFrame) == kMaxReceivedFrame);
static_assert(sizeof(T30FrameTemplates::Identification) == 23);
static_assert(sizeof(FaxSessionParams::CoverDestination) == 128 && sizeof(FaxSessionParams::CoverAddressee) == 128);

// SessionFlags bits.
constexpr uint32_t kSessionMr = 0x1;
constexpr uint32_t kSession300x300 = 0x10;
constexpr uint32_t kSessionColour = 0x100;
constexpr uint32_t kSessionFullColour = 0x200;
constexpr uint32_t kSessionRedrawView = 0x2000;

// A speed code is '0' plus the speed index; 0 means none.
constexpr int32_t SpeedCode(int index) { return '0' + index; }
constexpr int SpeedIndexOfCode(int32_t code) { return code - '0'; }
constexpr int BitRateOfIndex(int index) { return 2400 * (index + 1); }

}  // namespace fax
