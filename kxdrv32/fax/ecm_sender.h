// The sending side of error correction: the coded page goes out as numbered FCD frames in blocks
// of up to 256; each block ends with three RCP frames and a PPS, and the frames the receiver's
// PPR names go again until it answers MCF. After a few PPRs of one block the rate drops (CTC);
// after the most the line allows, EOR gives the block up when few frames are left bad.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "kxdrv32/fax/ecm_blocks.h"
#include "kxdrv32/fax/fax_pages.h"
#include "kxdrv32/fax/fax_port.h"

namespace fax {

struct EcmSendLimits {
    int maxRepeats = 8;      // PPRs answered per block (1..20)
    int maxBadFrames = 1;    // bad frames a block may keep when correcting is given up
    int minSpeedIndex = 0;   // CTC goes no lower
};

// ECMMaxRepOut as the session takes it: below 1 it is 4, above 20 it is 20.
int EcmRepeatLimit(int setting);

// ConfirmLastBlock: the receiver took the page and asks for a new training first (RTP, PIP).
constexpr int kEcmConfirmedRetrain = 1;

class EcmPageSender : public CodedPageOutput {
public:
    EcmPageSender(FaxLink& link, EcmSendLimits limits);

    // A new page `page` (from 1) in frames of the session's ECM frame size.
    void StartPage(int page);
    // The coded bytes of the page: a full block is sent and confirmed (PPS with NULL) as it fills.
    // 0, or a negative code (kSessionEndedByRemote with the session result stored).
    int PutCodedBytes(std::span<const uint8_t> bytes) override;
    // The page's last block: its partly built frame padded, three RCP frames and the end of the
    // data. 0 or a negative code.
    int FlushBlock();
    // The PPS of the last block with the post-page command (kEcmMps, kEcmEom or kEcmEop), and the
    // exchange until the receiver took the block. 0 when it did (MCF, or ERR after EOR),
    // kEcmConfirmedRetrain when it did and asks for a new training; a negative code with the
    // session result 20 or 28 stored.
    int ConfirmLastBlock(uint8_t command);

    int FramesSent() const { return framesSent_; }
    int FramesResent() const { return framesResent_; }

private:
    int SendFrame(std::span<const uint8_t> frame);
    int SendRcps();
    int EndData();
    int Exchange(uint8_t command, int frames);
    int Resend(uint8_t command, int frames, const EcmFrameMap& map, int& sent);
    int GiveUp(uint8_t command, int frames, const EcmFrameMap& map);
    int ReceiveReady();
    int ContinueToCorrect();
    int Failed(int32_t result);
    uint8_t Command(uint8_t command) const;
    void Status(const char* text) const;

    FaxLink& link_;
    EcmSendLimits limits_;
    EcmSendBlock block_{256};
    int page_ = 1;
    bool firstOfTransmission_ = true;
    // After a rate change the receiver trains anew: long training until a pass at the new rate
    // got frames through (a receiver that missed the long training cannot take a short one).
    bool longTraining_ = false;
    int missingAtRateChange_ = 0;
    int framesSent_ = 0;
    int framesResent_ = 0;
};

}  // namespace fax
