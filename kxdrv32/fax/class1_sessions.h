// The T.30 sessions over a Class 1 modem: the transmitter (dial, phase B, training, pages,
// post-page exchange, several documents, polling) and the receiver (answer, capabilities,
// training check, pages and their quality, several documents, a polled document).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kxdrv32/fax/fax_call.h"

namespace fax {

enum SendMode : int {
    kSendDial = 0,    // dial and send
    kSendPoll = 1,    // dial and receive what the called station holds
    kSendOnCall = 3,  // send on the call already established (a polled document)
};

enum ReceiveMode : int {
    kReceiveAnswer = 0,          // answer now, after the line's answer preparation
    kReceiveAnswerPrepared = 1,  // answer now; the caller prepared the modem
    kReceiveWaitForCall = 2,     // wait for a call, then answer
    kReceiveTurnaround = 3,      // receive on this station's own call (polling)
};

// Session returns besides 0 (done) and 1 (failed, result stored): the turnaround session ran and
// stored its result.
constexpr int kSessionTurnedAround = 2;

// Sends `documents` from `firstPage` of the first one. 0 when every document was sent, 1 with the
// result stored, kSessionTurnedAround after polling, or kPortAbort.
int Class1Send(FaxCall& call, int firstPage, int mode, std::string_view dialString,
               const std::vector<std::string>& documents);

// Receives into the line's received file. 0 at a normal end, 1 with the result stored,
// kSessionTurnedAround when a polled document was sent, or kPortAbort.
int Class1Receive(FaxCall& call, int mode);

}  // namespace fax
