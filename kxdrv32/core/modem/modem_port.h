// The byte stream between a line and its modem: opening the port, timing with the abort rule,
// single-byte reads from a 512-byte buffer, writes through two alternating output slots, data
// bytes queued with DLE doubling in growing chunks.
//
// Every waiting function applies the abort rule: a request word above 0 ends the wait with
// kModemAborted unless the no-abort flag is set (the hang-up runs); the first wait that sees it
// hangs the modem up. Times are 55 ms ticks unless a name says milliseconds.
#pragma once

#include <cstdint>

#include "kxdrv32/core/modem/modem_state.h"

struct LineContext;

// --- Timing ---
uint32_t ModemTickCount();  // the engine's tick count now
// True while fewer than `ms` milliseconds have passed since `startMs`; false for a negative `ms`.
bool MsRunning(uint32_t startMs, int ms);
// Ticks since `startTick`, across the counter's wrap.
uint32_t TicksSince(uint32_t startTick);
// True while fewer than `ticks` ticks have passed since `startTick`, across the counter's wrap.
bool TicksRunning(uint32_t startTick, int ticks);
// Waits `ms` in steps of 20 ms (10 ms for 40 ms or less); kModemAborted, after a hang-up unless on
// the demo line, when the line is asked to stop.
int ModemGuardDelay(LineContext* ctx, int ms);
// Sleeps `ticks` ticks; kModemAborted when the line is asked to stop (no hang-up).
int SleepTicks(LineContext* ctx, int ticks);
// As SleepTicks, but hangs the modem up first on an abort (not on the demo line).
int SleepTicksOrHangUp(LineContext* ctx, int ticks);

// --- The port ---
// Opens and sets up the line's port (COM port `portNumber`, or the TAPI call's port for 0), or
// reuses the open one. 0 or kPortOpenFailed with the result detail set.
int OpenModemPort(LineContext* ctx, int portNumber);
// Closes the port: a COM port drops DTR and RTS first.
void CloseModemPort(LineContext* ctx);
// Sets speed and flow control; with the speed lock the speed is only raised. 0, 1 when the
// settings cannot be applied (result detail 33), or kModemAborted.
int ModemSetPortSpeed(LineContext* ctx, int speed, int xon, int cts);
enum PortSignal : int { kSetDtr = 5, kClearDtr = 6, kSetRts = 3, kClearRts = 4 };
// Sets or clears DTR or RTS and the matching lamp; false when the port refused it.
bool SetPortSignal(LineContext* ctx, int signal);
// A port that session end closes together with its TAPI line after every session.
bool PortNeedsFullClose(LineContext* ctx);
// All purges: input and output dropped, pending writes cancelled, the read buffer emptied.
void PurgeModemPort(LineContext* ctx);
void PurgeModemInput(LineContext* ctx);
// Drops what waits to go out: the port's output queue, the pending writes and the slot being filled.
void PurgeModemOutput(LineContext* ctx);

// --- Input and output ---
// The next byte (0..255), kModemTimeout, kModemPortError or kModemAborted. A timeout of 0 polls.
int ModemReadByte(LineContext* ctx, int timeout);
// Writes the first `length` bytes of the current slot and switches slots; 0, kModemOutputTimeout
// (`limit` ticks passed without the port taking a byte),
// kModemTimeout (limit 0 and the other slot's write still running), kModemPortError or
// kModemAborted. A slot whose previous write is still pending is never written again.
int ModemWriteBuffer(LineContext* ctx, int limit, int length);
// Copies the bytes after those queued and writes them all (limit 135 ticks); command lines and
// short frames.
int ModemSendBytes(LineContext* ctx, const void* bytes, int length);
// As ModemSendBytes for data bytes (page data, frames at high speed): the limit is that of
// ModemPutByte, counted, like every write limit, from the last byte the port took.
int ModemSendData(LineContext* ctx, const void* bytes, int length);
// Queues one data byte, a DLE twice; a full chunk goes out. `flags` go to the voice-event reader.
int ModemPutByte(LineContext* ctx, int byte, int flags);
// Starts the next page or transfer with a chunk of 80 bytes.
void ResetModemChunk(LineContext* ctx);
// The modem sends a data stream on the line from now at `bitRate` (0: the stream ended): while it
// still has line time for what it took, a write it holds off has not stalled.
void SetModemLineRate(LineContext* ctx, int bitRate);
// Waits until the port's output is empty; 0, kModemOutputTimeout, kModemPortError or kModemAborted.
int ModemWaitOutQueue(LineContext* ctx, int limit);
int BeginModemExchange();
int EndModemExchange();

// --- Shared by the modem layer ---
// A stop request that ends waits now: raised, and the hang-up not running.
bool ModemStopRequested(const LineContext* ctx);
// kModemAborted, after hanging the modem up when `hangUp` and the line has a modem.
int ModemAbort(LineContext* ctx, bool hangUp);
void ModemSleepMs(int ms);
bool ModemDemoLine(const LineContext* ctx);
// Full protocol logging is on (FullProtocol bit 0x2).
bool ModemFullProtocol(LineContext* ctx);
void SetModemLamp(LineContext* ctx, uint32_t lamp, bool on);
// A formatted line of the line's log at `level` (kLogFromModem, kLogToModem, kLogEngine).
[[gnu::format(printf, 3, 4)]] void ModemLogf(LineContext* ctx, int level, const char* format, ...);
// kModemPortError for a failed port call, logged once until the port works again.
int ModemPortFailed(LineContext* ctx, int error);
