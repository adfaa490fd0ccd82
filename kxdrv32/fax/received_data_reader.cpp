// The received-data reader: page bytes from the modem (or the engine's error correction frames,
// or a memory modem's store) to the line decoder, each stored on its way, with the line progress
// that ends a page which brings no more lines or too many bad ones.
#include <algorithm>
#include <cstring>
#include <string>

#include "kxdrv32/fax/ecm_blocks.h"
#include "kxdrv32/fax/hdlc_exchange.h"
#include "kxdrv32/fax/received_fax_writer.h"
#include "kxdrv32/fax/row_routines.h"
#include "kxdrv32/fax/t30_protocol.h"

namespace fax {
namespace {

constexpr int kReadTicks = 162;
constexpr int kModemEcmReadTicks = 1620;  // the modem corrects errors: its blocks take longer
constexpr int kFinalAnswerTicks = 18;
constexpr int kCancelOkTicks = 72;
constexpr int kAttentionTicks = 36;
constexpr int kV34FrameTicks = 630;
constexpr int kProgressCheckLines = 300;
constexpr int kBadRunLimit = 80;
constexpr int kRtcGoodLines = 30;
constexpr uint8_t DLE_STATE = 1;  // PostPageCode while the last byte was a DLE

bool OwnErrorCorrection(const FaxPages& pages) {
    return pages.link.session.Ecm.EcmMode != 0 && !pages.received.modemCorrects;
}

int StoreByte(FaxPages& pages, uint8_t byte) {
    FaxPageCounters& c = pages.counters;
    pages.pageBuffer[size_t(c.pageBufferFill++)] = byte;
    if (pages.link.session.ResolutionCode > 15) {
        if (c.pageBufferFill >= kColourWriteBatch) {
            if (WriteReceivedPageData(pages, 0) != 0) return kSessionEndedByRemote;
            pages.received.firstMissingFrame = FirstMissingFrameNumber(pages);
        }
    } else if (c.pageBufferFill >= kReceivedWriteBatch) {
        if (WriteReceivedPageData(pages, 0) != 0) return kSessionEndedByRemote;
    }
    return 0;
}

// Waits for "OK" from the modem; true when it came within `ticks`.
bool WaitForOk(FaxPort& port, int ticks) {
    const uint32_t start = port.Ticks();
    std::string line;
    for (;;) {
        int spent = int(port.Ticks() - start);
        if (spent >= ticks) return false;
        if (port.ReadResponse(ticks - spent, line) != 0) return false;
        if (line == "OK") return true;
    }
}

// The page is stopped from this end: CAN makes the modem leave the data.
int ForcedStop(FaxPages& pages, const char* reason) {
    FaxPort& port = pages.link.port;
    FaxSessionParams& s = pages.link.session;
    port.Log(reason);
    const uint8_t cancel = CAN;
    port.WriteBytes(std::span<const uint8_t>(&cancel, 1));
    if (s.FaxClassInUse == 1) {
        WaitForOk(port, kCancelOkTicks);
    } else {
        port.SendCommand("AT");
        if (!WaitForOk(port, kAttentionTicks)) WaitForOk(port, kAttentionTicks);
    }
    const FaxPageCounters& c = pages.counters;
    if (s.RtcDetected && c.pageLines - c.pageBadLines > kRtcGoodLines) {
        s.PostPageCode = 0;
        return kEndPageComplete;
    }
    s.PostPageCode = kPostPageFailed;
    return kEndPageFailed;
}

int BlockExchange(FaxPages& pages) {
    FaxSessionParams& s = pages.link.session;
    const ReceivedStream& rx = pages.received;
    // Without the RCP the frames after the last one received may still come.
    const int missing = !s.Ecm.RcpReceived && rx.nextFrame < kEcmFramesPerBlock ? kEcmFramesPerBlock - rx.nextFrame : 0;
    const int timeout = EcmBlockWaitTicks(missing, s.SpeedIndex);
    if (!pages.calls.receiveEcmBlock) return kPortErrorAnswer;
    int r = pages.calls.receiveEcmBlock(timeout);
    if (r < 0) return r;
    if (r != 0) return 256 + s.PostPageCode;
    return 0;
}

// Line progress after each byte from the line. 0 to go on, else what the reader returns.
int CheckProgress(FaxPages& pages) {
    FaxPageCounters& c = pages.counters;
    FaxSessionParams& s = pages.link.session;
    // A JPEG page's rows come out only as its frames become whole, well behind the line: its
    // frames are its progress.
    const bool jpeg = (s.SessionFlags & kSessionColour) != 0;
    const int good = jpeg ? pages.received.framesShown : c.pageLines - c.pageBadLines;
    const bool ownEcm = OwnErrorCorrection(pages);
    if (good == c.linesAtLastProgress) {
        ++c.bytesWithoutNewLine;
        if (ownEcm) {
            int limit = s.Ecm.RcpReceived ? 70 * s.SpeedIndex + 200 : 128 * s.Ecm.EcmFrameSize;
            if (c.bytesWithoutNewLine <= limit) return 0;
            pages.link.port.Log("To many bytes running - no lines");
            s.PostPageCode = kPostPageDataEnded;
            if (WriteReceivedPageData(pages, 1) != 0) return kSessionEndedByRemote;
            c.bytesWithoutNewLine = 0;
            pages.received.blockExchangePending = 1;
            return 0;
        }
        int limit = s.RtcDetected ? 150 * s.SpeedIndex + 200 : 3500 * s.SpeedIndex + 3500;
        if (c.bytesWithoutNewLine <= limit) return 0;
        return ForcedStop(pages, "To many bytes running - no lines");
    }
    if (c.pageFlushPending) {
        c.pageFlushPending = 0;
        if (WriteReceivedPageData(pages, 1) != 0) return kSessionEndedByRemote;
        if (pages.calls.refreshPageView) pages.calls.refreshPageView();
    }
    c.linesAtLastProgress = good;
    c.bytesWithoutNewLine = 0;
    if (!ownEcm && c.pageLines > kProgressCheckLines) {
        if (good < c.pageLines / 8) return ForcedStop(pages, "Too many bad lines");
        if (c.runBadLines > kBadRunLimit) return ForcedStop(pages, "Too many bad lines running");
    }
    return 0;
}

// An FCD frame of the block: frames lost before it are owed as zero bytes, a repeat is dropped.
// Every frame delivered takes exactly the frame size, so a frame's bytes stand in the page data
// at its place in the block; a frame shorter than that stays missing and is asked for again.
void TakeFrame(FaxPages& pages, const uint8_t* frame, int length) {
    ReceivedStream& rx = pages.received;
    const int frameSize = pages.link.session.Ecm.EcmFrameSize;
    const int number = frame[3];
    if (number < rx.nextFrame || length < kEcmFcdHeaderBytes + frameSize) return;
    rx.zeroBytesOwed = (number - rx.nextFrame) * frameSize;
    rx.frameMap.Clear(number);
    rx.nextFrame = number + 1;
    rx.frameData = frame + kEcmFcdHeaderBytes;
    rx.frameBytesLeft = frameSize;
    rx.framesShown = rx.blockNumber * 256 + number + 1;
}

// V.34 error correction frames arrive whole through the modem.
int ReceiveV34Frames(FaxPages& pages) {
    FaxLink& link = pages.link;
    FaxSessionParams& s = link.session;
    for (int i = 0; i < 256; ++i) {
        int r = ReceiveHdlcFrame(link, false, kV34FrameTicks);
        const uint8_t fcf = s.ReceivedFrameLength >= 3 ? uint8_t(s.ReceivedFrame[2] & ~FCF_X_BIT) : uint8_t(FCF_UNKNOWN);
        if (r != 0 || fcf == FCF_DCN) {
            link.sessionResult = kResultDisconnected;
            return kSessionEndedByRemote;
        }
        if (fcf == FCF_FCD) {
            s.Ecm.FcdDataLength = s.ReceivedFrameLength - 4;
            TakeFrame(pages, s.ReceivedFrame, s.ReceivedFrameLength);
            return 0;
        }
        if (fcf == FCF_RCP) {
            s.Ecm.RcpReceived = 1;
            pages.received.blockExchangePending = 1;
            return 0;
        }
        if (fcf == FCF_PPS) {
            if (s.V34ChannelState == 2) {
                s.Ecm.EcmPpsPending = 1;
                pages.received.blockExchangePending = 1;
                return 0;
            }
            if (s.LastFrameLength > 0 && s.LastFrameRepeats <= 2) {
                ++s.LastFrameRepeats;
                int sent = SendHdlcFrame(link, true, std::span<const uint8_t>(s.LastFrame, size_t(s.LastFrameLength)));
                if (sent < 0) return kSessionEndedByRemote;
            }
        }
    }
    return 0;
}

// DLE ETX: the data of the page (or of the block) has ended.
int EndOfData(FaxPages& pages) {
    FaxSessionParams& s = pages.link.session;
    s.PostPageCode = kPostPageDataEnded;
    if (s.FaxClassInUse != 1) return kEndDataEnded;
    if (!s.V34Active) {
        std::string line;
        int r = pages.link.port.ReadResponse(kFinalAnswerTicks, line);
        if (PortStopped(r) || r == kSessionEndedByRemote) return r;
    }
    if (!OwnErrorCorrection(pages)) return kEndDataEnded;
    if (WriteReceivedPageData(pages, 1) != 0) return kSessionEndedByRemote;
    pages.received.blockExchangePending = 1;
    return 0;
}

}  // namespace

int FirstMissingFrameNumber(const FaxPages& pages) {
    const ReceivedStream& rx = pages.received;
    int first = 0;
    while (first < kEcmFramesPerBlock && !rx.frameMap.Missing(first)) ++first;
    return rx.blockNumber * kEcmFramesPerBlock + first;
}

int ReadReceivedPageByte(FaxPages& pages) {
    FaxLink& link = pages.link;
    FaxSessionParams& s = link.session;
    ReceivedStream& rx = pages.received;
    for (;;) {
        const bool ownEcm = OwnErrorCorrection(pages);
        if (ownEcm && rx.zeroBytesOwed > 0) {
            --rx.zeroBytesOwed;
            if (int r = StoreByte(pages, 0)) return r;
            return 0;
        }
        if (ownEcm && rx.frameBytesLeft > 0) {
            uint8_t byte = *rx.frameData++;
            --rx.frameBytesLeft;
            if (int r = StoreByte(pages, byte)) return r;
            return byte;
        }
        if (rx.blockExchangePending) {
            rx.blockExchangePending = 0;
            if (int r = BlockExchange(pages)) return r;
            continue;
        }
        if (ownEcm && s.V34Active) {
            if (int r = ReceiveV34Frames(pages)) return r;
            continue;
        }
        int byte;
        if (rx.memoryModem) {
            byte = pages.calls.readMemoryFaxData ? pages.calls.readMemoryFaxData() : kEndDataEnded;
            if (byte < 0 || byte > 255) return byte;
        } else {
            byte = link.port.ReadByte(rx.modemCorrects ? kModemEcmReadTicks : kReadTicks);
            if (byte < 0) {
                link.port.Log("Input Error");
                return byte;
            }
        }
        if (int r = CheckProgress(pages)) return r;
        if (rx.blockExchangePending) continue;
        if (s.PostPageCode == DLE_STATE) {
            s.PostPageCode = 0;
            if (byte == ETX) {
                link.port.Log("DleEtx");
                if (int r = EndOfData(pages)) return r;
                continue;
            }
            if (byte != DLE) {
                LogDleCode(link, byte);
                continue;
            }
        } else if (byte == DLE && !rx.memoryModem) {
            s.PostPageCode = DLE_STATE;
            continue;
        }
        if (s.ReverseBitOrder) byte = ReversedBits(uint8_t(byte));
        if (!ownEcm) {
            if (int r = StoreByte(pages, uint8_t(byte))) return r;
            return byte;
        }
        int length = FeedSoftHdlcByte(link, uint8_t(byte));
        if (length > 0) TakeFrame(pages, s.SoftHdlcRx.done, length);
    }
}

}  // namespace fax
