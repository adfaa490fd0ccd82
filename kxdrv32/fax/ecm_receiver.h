// The receiving side of error correction: when a block's high-speed data have ended, the sender's
// PPS says how many frames the block has and what follows it. Frames that did not come are asked
// for again with a PPR whose map names them, and are written at their places in the received file
// as they arrive; after a few PPRs the sender may lower its rate (CTC) or give the block up (EOR).
// A whole block is confirmed with MCF.
#pragma once

#include "kxdrv32/fax/fax_call.h"
#include "kxdrv32/fax/fax_pages.h"

namespace fax {

struct EcmReceiveLimits {
    int maxRepeats = 5;    // PPRs sent for one block
    int maxBadFrames = 1;  // missing frames a block may keep after those PPRs
    int minSpeedIndex = 0; // a CTC to a rate below this ends the call
};

// The block exchange after the data of a block ended, `timeoutTicks` to wait for the PPS. 0 when
// the next block of the same page follows (its carrier is up), 1 when the page is complete
// (PostPageCode kPostPageEcmMps, kPostPageEcmEom or kPostPageEcmEop; after MPS the next page's
// carrier is up, and session.CarrierOn says so), kSessionEndedByRemote with the session result
// stored, or another negative code.
int ReceiveEcmBlock(FaxPages& pages, FaxLine& line, const EcmReceiveLimits& limits, int timeoutTicks);

}  // namespace fax
