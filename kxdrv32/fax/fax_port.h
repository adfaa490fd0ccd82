// What the fax protocol needs of a line: its modem port as a byte stream with time-outs and
// response lines, the engine clock, and the line's log. The engine's port layer implements it for
// each line; tests implement it on a pseudo-terminal or a script.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "kxdrv32/fax/fax_results.h"
#include "kxdrv32/fax/fax_session_params.h"

namespace fax {

// Time-outs count engine ticks of 55 ms.
constexpr int kTickMs = 55;

class FaxPort {
public:
    virtual ~FaxPort() = default;

    // The next received byte 0..255; kPortTimeout when none came within `ticks` (0: do not wait),
    // kPortAbort when the line's work was interrupted.
    virtual int ReadByte(int ticks) = 0;
    // Writes the bytes as they are, no DLE doubling; 0, kPortOutputTimeout or kPortAbort.
    virtual int WriteBytes(std::span<const uint8_t> bytes) = 0;
    // Sends a command line: the text and a carriage return. 0 or a negative port code.
    virtual int SendCommand(std::string_view text) = 0;
    // Reads the next response line into `line`, without its CR and LF: a line ends with LF (the
    // LF of "CONNECT\r\n" is read with it, so the data that follows starts with its first byte);
    // empty lines, XON, XOFF and DLE events are skipped. 0, kPortTimeout or kPortAbort.
    virtual int ReadResponse(int ticks, std::string& line) = 0;
    // Waits; kPortAbort when interrupted, else 0.
    virtual int Sleep(int ms) = 0;
    // The engine's tick counter.
    virtual uint32_t Ticks() = 0;
    // Port settings for sending (software flow control where the line uses it) or receiving
    // (XON and XOFF are data then).
    virtual int SetFlowMode(bool sending) = 0;
    // Throws away what the port has received and not yet read.
    virtual void PurgeInput() = 0;
    // Throws away what was written and has not reached the modem yet (a port that queues
    // nothing has nothing to drop).
    virtual void PurgeOutput() {}
    // Bytes written to the modem so far, a running count that may wrap; a port that does not
    // count them says 0, and the end-of-data waits then keep their fixed length.
    virtual uint32_t BytesWritten() { return 0; }
    // The modem sends a high-speed data stream on the line from now, at `bitsPerSecond` (0: the
    // stream ended). A port that times its writes gives such a modem the line time of what it took
    // before it counts a held-off write as stalled.
    virtual void SetLineRate(int /*bitsPerSecond*/) {}
    // An event the modem shielded with DLE outside a data stream (V.34 channel codes, DTMF).
    virtual void HandleDleEvent(int code) = 0;
    // The line's log: a text line, and raw bytes (`sent` true for bytes to the modem).
    virtual void Log(std::string_view text) = 0;
    virtual void LogBytes(bool sent, std::span<const uint8_t> bytes) = 0;
};

// Log flag bits of the line that the frame layer reads.
constexpr uint32_t kLogFrameDetail = 0x04;  // high-speed and V.34 data frames
constexpr uint32_t kLogDleCodes = 0x08;
constexpr uint32_t kLogFrameBytes = 0x40;   // raw bytes of those frames too

// The part of the line's state the fax session routines work with.
struct FaxLink {
    FaxLink(FaxPort& linePort, FaxSessionParams& lineSession) : port(linePort), session(lineSession) {}

    FaxPort& port;
    FaxSessionParams& session;
    uint32_t logFlags = 0;
    std::string lastCommand;     // the last command sent, to recognise its echo
    int32_t sessionResult = 0;   // the line's session result
    int32_t minSendIndex = 0;    // MinSendRate and MinRecRate as speed indexes
    int32_t minRecIndex = 0;
    // The number text of the line's record: the remote's id after CSI or TSI ("Fax ID: ...").
    std::function<void(std::string_view)> showNumberText;
    // The line's status text.
    std::function<void(std::string_view)> showStatus;
    // The set-up of a modem that runs T.30 itself, done by the call placement right before the
    // dial command: 0 or the failing command's code. Empty for Class 1.
    std::function<int()> classCallSetUp;
    // The high-speed data stream the modem is sending (after CONNECT to AT+FTM, up to DLE ETX).
    struct DataStream {
        bool open = false;
        uint32_t startTick = 0;
        uint32_t startBytes = 0;
    } dataStream;
};

// Sends a command and reads its answer line; 0 with the line in `answer`, or a port code.
int CommandAnswer(FaxLink& link, std::string_view command, int ticks, std::string& answer);

// The frame's decoded log line and, under the line's log flags, its raw bytes.
void LogT30Frame(FaxLink& link, bool sent, std::span<const uint8_t> frame);

}  // namespace fax
