// Answer connection of the Class 1 sessions: waiting for the modem's fax connection after ATA
// (with V.34 and adaptive data/fax answering), and asking a V.34 modem for a lower rate.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "kxdrv32/fax/fax_port.h"

namespace fax {

// The answering state of the line that the connection wait reads and writes.
struct AnswerState {
    bool demoLine = false;
    int32_t adaptiveAnswer = 0;  // 0 none, 1 adaptive answering pending, 2 data call found
    int32_t handoffParam = 0;    // bit 5: follow DATA and FAX answers of adaptive answering
    int32_t lineMode = 0;        // the line record's mode and phase
    int32_t linePhase = 0;
    bool refused = false;        // the modem answered ERROR to the command (it did not take the call)
    // Lines that are no modem answer (caller ID and the like) go to the caller-ID parser.
    std::function<void(std::string_view)> parseCallerId;
};

// Waits for the modem's connection after ATA. Returns 0 for a fax connection, 12 when adaptive
// answering found a data call, 1 with result 15 and the status "Нет ответа" on BUSY, NO CARRIER or
// time-out, kPortAbort.
int WaitAnswerConnect(FaxLink& link, AnswerState& answer, int timeoutTicks,
                      std::string_view connectText);

// A V.34 call only, once per session, while the rate is above the floor: DLE, 0x6F + speed index,
// DLE, 'l'. `direction` 0 takes the floor from the line's lowest receive rate, 1 from its lowest
// send rate. 0 or the port result.
int RequestSpeedReduction(FaxLink& link, int direction);

// The number in field `n` of a modem response: ':' and '=' start field 1, every ',' the next;
// fields above 100 are read as hexadecimal field n - 100. 0 for a missing field.
int ResponseField(std::string_view text, int n);

}  // namespace fax
