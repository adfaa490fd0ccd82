// Lending a line's modem to another program: while a program holds the port's MMFossilBlock
// (kxcore32's ModemOpen), the line thread sets the modem up for plain data use and moves bytes
// between the port and the block's two rings until the program leaves or the line is stopped.
//
// The program's bytes belong to the program: what it sends and what the modem answers it never
// reach the line's own work, before, during or after the relay.
#pragma once

#include <cstdint>

struct LineContext;

namespace fax {

// At most this many bytes go to the port in one turn, so that input is served between writes.
constexpr int kRelayTurnBytes = 4000;
// A write that the port takes nothing of for this long ends the relay (ticks).
constexpr int kRelayWriteTicks = 360;
// A turn that moved nothing waits this long for input before the next.
constexpr int kRelayIdleMs = 30;
// Result detail of a relay ended by a stop or an abort.
constexpr int32_t kRelayStopped = 8;

// Attaches the line to the block of its port: 0, MODEM_ERR_BUSY (1001) when the line holds a
// block already or another engine serves the port, MODEM_ERR_ABSENT (1003) when no program
// holds the port's block, or another code of the block. The handle of the attached block goes to `mapping`.
int AttachFossilBlock(LineContext* ctx, uint32_t* mapping);

// The relay of the line's port, on the line thread with the port open: 0 when the program left;
// 1 when attaching or the modem's set-up failed, or the line was stopped (result detail 8); a
// negative port result when the port failed (result detail 20 - result). The block's status
// gets the result detail of every end but the program's leaving.
int RunFossilMode(LineContext* ctx);

// Puts RunFossilMode into the line thread's calls.
void InstallPortRelayCalls();

}  // namespace fax
