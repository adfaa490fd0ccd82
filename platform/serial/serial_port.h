// A serial port as the engine's modem code sees it: a byte stream with time-outs, two output
// slots whose writes run while the next chunk is filled, the modem control lines and the port's
// settings. One implementation drives a terminal device (serial ports, USB modems and
// pseudo-terminals); a fake with a scripted peer stands in where a pseudo-terminal cannot carry
// what a test needs (see fake_serial.h).
//
// Results: 0 or a count on success, a negative errno on failure. A time-out is not a failure: it
// is a count of 0 or a write still pending. A device that has gone away (unplugged, or the far
// end of a pseudo-terminal closed) gives -EIO or -ENXIO from every later call, never silence.
// A port belongs to one thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// Modem status lines (inputs from the modem).
inline constexpr uint32_t kSerialCts = 0x1;
inline constexpr uint32_t kSerialDsr = 0x2;
inline constexpr uint32_t kSerialRing = 0x4;
inline constexpr uint32_t kSerialDcd = 0x8;

// A signal another thread raises to end a port's wait for input early, so that a reader waits
// for bytes or for the signal instead of waking at intervals to look for it. Raised until cleared.
class WaitBreaker {
public:
    WaitBreaker();
    ~WaitBreaker();
    WaitBreaker(const WaitBreaker&) = delete;
    WaitBreaker& operator=(const WaitBreaker&) = delete;

    void Raise();
    void Clear();
    int Fd() const { return fd_; }  // readable while raised; -1 if none could be made

private:
    int fd_;
    std::atomic<bool> raised_{false};
};

struct SerialSettings {
    uint32_t speed = 19200;  // bit/s: any rate the device takes
    bool ctsFlow = false;    // hardware flow control: output waits for CTS, RTS follows the input
    bool xonOutput = false;  // output stops at the peer's XOFF and goes on at its XON
    bool xonInput = false;   // the port sends XOFF when its input fills and XON when it drains
    uint8_t xonChar = 0x11;
    uint8_t xoffChar = 0x13;
    uint8_t dataBits = 8;  // 5 to 8
    char parity = 'N';     // 'N', 'E' or 'O'
    uint8_t stopBits = 1;  // 1 or 2
};

struct SerialQueues {
    uint32_t input = 0;   // bytes received and not read yet
    uint32_t output = 0;  // bytes written and not sent yet, pending slot writes included
};

// Output slots for StartWrite/WaitWrite.
inline constexpr int kSerialWriteSlots = 2;

class SerialPort {
public:
    virtual ~SerialPort() = default;

    // The device the port was opened on ("/dev/ttyUSB0", "fake:COM3").
    virtual std::string_view Device() const = 0;

    // Applies the settings. -EINVAL when the device cannot run them (a speed it rounds by more
    // than 3 percent counts as refused); the previous settings then stay.
    virtual int Configure(const SerialSettings& settings) = 0;
    // The settings as the device holds them now.
    virtual int ReadSettings(SerialSettings* settings) = 0;

    // Up to buffer.size() bytes: a count > 0, 0 when nothing came within timeoutMs (0 polls).
    virtual int Read(std::span<uint8_t> buffer, int timeoutMs) = 0;
    // Makes Read's waits end, with 0, while `breaker` is raised (nullptr: no more). The breaker
    // outlives its use by the port. False when this port's waits cannot be broken.
    virtual bool SetWaitBreaker(const WaitBreaker* breaker) {
        (void)breaker;
        return false;
    }
    // 1 when bytes wait to be read, 0 after timeoutMs.
    virtual int WaitReadable(int timeoutMs) = 0;
    // Writes after every pending slot write; the count accepted within timeoutMs (less than
    // bytes.size() after a time-out, the rest is dropped).
    virtual int Write(std::span<const uint8_t> bytes, int timeoutMs) = 0;

    // Starts an asynchronous write from one of the output slots: the bytes are copied and go out
    // after the writes started before them. -EBUSY when the slot's previous write is still pending:
    // a slot is never reused before its write is done.
    virtual int StartWrite(int slot, std::span<const uint8_t> bytes) = 0;
    // 1 when the slot's write is done (the device took every byte), 0 while it is still pending
    // after timeoutMs (0 polls), -ECANCELED once when a purge of the output dropped it.
    virtual int WaitWrite(int slot, int timeoutMs) = 0;

    virtual int Queues(SerialQueues* queues) = 0;
    // Drops what the queues hold; an output purge also drops the pending slot writes.
    virtual int Purge(bool input, bool output) = 0;

    virtual int SetDtr(bool on) = 0;
    virtual int SetRts(bool on) = 0;
    // Holds the line in the break state until SetBreak(false).
    virtual int SetBreak(bool on) = 0;
    // The kSerial... line bits that are on.
    virtual int ModemLines(uint32_t* lines) = 0;
    // Waits until one of the lines in `mask` changes (a ring pulse that came and went counts);
    // 1 with the lines now in `lines`, 0 after timeoutMs.
    virtual int WaitModemLines(uint32_t mask, int timeoutMs, uint32_t* lines) = 0;
};

// Opens a terminal device for the port's sole use: non-blocking, exclusive (a second open, by
// this or another process of the suite, gives -EBUSY), raw 8N1 at 19200 bit/s without flow
// control, with DTR and RTS as the driver raises them. Refuses what is not a terminal (-ENOTTY).
std::unique_ptr<SerialPort> OpenSerialDevice(const std::string& path, int* error);

// Whether the settings are ones a port can be asked for at all (speed 50 to 4000000, 5 to 8
// data bits, parity N/E/O, 1 or 2 stop bits); a device may still refuse them.
bool SerialSettingsValid(const SerialSettings& settings);

// The text of a negative result, for the logs.
std::string SerialErrorText(int error);

}  // namespace platform
