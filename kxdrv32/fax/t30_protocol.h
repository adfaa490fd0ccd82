// The constants of T.30 frames and of the Class 1 modem's data stream, in one place. FCF values
// are written in the order the modem delivers the bits (the first bit on the line is bit 0); bit 0
// of a command is the X bit.
#pragma once

#include <cstdint>

namespace fax {

// Bytes of the modem data stream (T.31) and the flow-control characters.
constexpr uint8_t DLE = 0x10;
constexpr uint8_t ETX = 0x03;
constexpr uint8_t EOT = 0x04;
constexpr uint8_t SUB = 0x1A;  // DLE SUB: two DLE data bytes
constexpr uint8_t CAN = 0x18;
constexpr uint8_t XON = 0x11;
constexpr uint8_t DC2 = 0x12;  // Class 2: the receiving DTE is ready for the page's data
constexpr uint8_t XOFF = 0x13;
constexpr uint8_t DLE_BAD_FRAME = 0x07;  // V.34 control channel: the frame ends and is bad

// HDLC framing of T.30 frames.
constexpr uint8_t HDLC_FLAG = 0x7E;
constexpr uint8_t HDLC_ADDRESS = 0xFF;
constexpr uint8_t HDLC_CONTROL_MORE = 0x03;   // more frames follow
constexpr uint8_t HDLC_CONTROL_FINAL = 0x13;  // the last frame of the sequence
constexpr uint8_t HDLC_FINAL_BIT = 0x10;
constexpr uint8_t FCF_X_BIT = 0x01;

// Facsimile control fields.
enum : uint8_t {
    FCF_NULL = 0x00,
    FCF_FCD = 0x06,
    FCF_CTC = 0x12,
    FCF_CRP = 0x1A,
    FCF_ERR = 0x1C,
    FCF_NSF = 0x20,
    FCF_NSC = 0x21,
    FCF_NSS = 0x22,
    FCF_PIN = 0x2C,
    FCF_EOP = 0x2E,
    FCF_PRI_EOP = 0x3E,
    FCF_CSI = 0x40,
    FCF_CIG = 0x41,
    FCF_TSI = 0x42,
    FCF_FTT = 0x44,
    FCF_RTN = 0x4C,
    FCF_MPS = 0x4E,
    FCF_PRI_MPS = 0x5E,
    FCF_RR = 0x6E,
    FCF_DIS = 0x80,
    FCF_DTC = 0x81,
    FCF_DCS = 0x82,
    FCF_CFR = 0x84,
    FCF_RCP = 0x86,
    FCF_MCF = 0x8C,
    FCF_EOM = 0x8E,
    FCF_PRI_EOM = 0x9E,
    FCF_PIP = 0xAC,
    FCF_PPR = 0xBC,
    FCF_PPS = 0xBE,
    FCF_CTR = 0xC4,
    FCF_RTP = 0xCC,
    FCF_EOR = 0xCE,
    FCF_RNR = 0xEC,
    FCF_DCN = 0xFA,
    FCF_UNKNOWN = 0xFF,
};

// The name of a control field in the log: DTC, NSC and CIG by their own value, every other one
// without the X bit; "NULL" for a value not in the table.
const char* FcfName(uint8_t fcf);

// Frame sizes.
constexpr int kStationIdLength = 20;
constexpr int kMaxReceivedFrame = 280;  // bytes of a received frame, check octets included

}  // namespace fax
