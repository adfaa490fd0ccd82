#include "kxdrv32/fax/capabilities.h"

#include <algorithm>
#include <cstdio>

#include "kxdrv32/fax/fax_results.h"
#include "kxdrv32/fax/hdlc_frames.h"

namespace fax {
namespace {

constexpr int kMaxClass1Index = 5;  // 14400 bit/s; above it only V.34
constexpr uint8_t kRateMask = 0x3C;

// Rate bits a receiver offers for its highest receive index.
constexpr uint8_t kDisRateBits[] = {0x00, 0x08, 0x0C, 0x0C, 0x2C, 0x2C};
// Rate bits a sender commits to, by speed index: 7200 and 9600 as V.29, or as V.17.
constexpr uint8_t kDcsRateBits[2][6] = {{0x00, 0x08, 0x0C, 0x04, 0x28, 0x20},
                                        {0x00, 0x08, 0x2C, 0x24, 0x28, 0x20}};

// By the DIS scan-time code c (bits 21-23): the scan-time index, and the DCS scan-time bits.
constexpr int kScanTimeIndexOfCode[8] = {5, 1, 3, 4, 7, 6, 2, 0};
constexpr uint8_t kDcsScanBitsOfCode[8] = {0x00, 0x10, 0x20, 0x00, 0x40, 0x40, 0x20, 0x70};
// Milliseconds x 9.6 by scan-time index.
constexpr int kScanTimeX96[8] = {0, 48, 96, 96, 192, 192, 384, 384};

// AT+FTM= / AT+FRM= numbers by [V.17][short training][speed index].
constexpr const char* kTransmitCommands[2][2][6] = {
    {{"AT+FTM=24", "AT+FTM=48", "AT+FTM=72", "AT+FTM=96", "AT+FTM=121", "AT+FTM=145"},
     {"AT+FTM=24", "AT+FTM=48", "AT+FTM=72", "AT+FTM=96", "AT+FTM=122", "AT+FTM=146"}},
    {{"AT+FTM=24", "AT+FTM=48", "AT+FTM=73", "AT+FTM=97", "AT+FTM=121", "AT+FTM=145"},
     {"AT+FTM=24", "AT+FTM=48", "AT+FTM=74", "AT+FTM=98", "AT+FTM=122", "AT+FTM=146"}}};
constexpr const char* kReceiveCommands[2][2][6] = {
    {{"AT+FRM=24", "AT+FRM=48", "AT+FRM=72", "AT+FRM=96", "AT+FRM=121", "AT+FRM=145"},
     {"AT+FRM=24", "AT+FRM=48", "AT+FRM=72", "AT+FRM=96", "AT+FRM=122", "AT+FRM=146"}},
    {{"AT+FRM=24", "AT+FRM=48", "AT+FRM=73", "AT+FRM=97", "AT+FRM=121", "AT+FRM=145"},
     {"AT+FRM=24", "AT+FRM=48", "AT+FRM=74", "AT+FRM=98", "AT+FRM=122", "AT+FRM=146"}}};

// T.30 bit numbers used here.
constexpr int kBitFine = 15, kBitMr = 16, kBitEcm = 27, kBitEcm64 = 28;
constexpr int kBit8x15 = 41, kBit300x300 = 42, kBit400x400 = 43, kBitJpeg = 68, kBitFullColour = 69;

constexpr int kColourAttributes = 0x30;

int ClampedIndex(int index) { return std::clamp(index, 0, kMaxClass1Index); }

// The speed index of a speed code, or `fallback` when the code is not set.
int IndexOfCode(int32_t code, int fallback) { return code ? SpeedIndexOfCode(code) : fallback; }

int ScanTimeCode(std::span<const uint8_t> dis) { return (FifByte(dis, 3) >> 4) & 0x07; }

const char* OfferedRates(uint8_t bits) {
    switch (bits) {
        case 0x2C: return "V.27,V.29,V.33,V.17";
        case 0x04: return "V.29";
        case 0x0C: return "V.27,V.29";
        case 0x1C: return "V.27,V.29,V.33";
        case 0x08: return "V.27";
        default: return " V.27(2400)";
    }
}

std::string CapabilityLogText(std::span<const uint8_t> frame, bool isDcs) {
    std::string text = FrameBit(frame, kBitFine) ? " 204*196dpi" : " 204*98dpi";
    if (FrameExtendsTo(frame, 6)) {
        if (FrameBit(frame, kBit8x15)) text += " 392lpi";
        if (FrameBit(frame, kBit300x300)) text += " 300*300dpi";
        if (FrameBit(frame, kBit400x400)) text += " 400*400dpi";
    }
    text += "  Sp=";
    if (isDcs) {
        int index = DcsRateIndex(frame);
        if (index >= 0) {
            int rate = BitRateOfIndex(index & ~kV17RateFlag);
            const char* modem = (index & kV17RateFlag) ? "(V.17)"
                                 : rate > 9600         ? "(V.17/V.33)"
                                 : rate > 4800         ? "(V.29)"
                                                       : "(V.27ter)";
            text += std::to_string(rate) + modem;
        }
    } else {
        text += OfferedRates(FifByte(frame, 2) & kRateMask);
    }
    if (FrameExtendsTo(frame, 4) && FrameBit(frame, kBitEcm))
        text += FrameBit(frame, kBitEcm64) ? "  ECM64" : "  ECM256";
    else
        text += " NO_ECM";
    if (FrameBit(frame, kBitMr)) text += "  2D";
    if (FrameExtendsTo(frame, 9) && FrameBit(frame, kBitJpeg))
        text += FrameBit(frame, kBitFullColour) ? "  JPEG/COLOR" : "  JPEG/GRAY";
    return text;
}

void SelectTransmitCommands(FaxSessionParams& s) {
    int index = ClampedIndex(s.SpeedIndex);
    s.LongTrainCommand = TransmitCommand(index, s.V17Mode != 0, false);
    s.ShortTrainCommand = TransmitCommand(index, s.V17Mode != 0, true);
}

void SelectReceiveCommands(FaxSessionParams& s) {
    int index = ClampedIndex(s.SpeedIndex);
    s.RecvLongCommand = ReceiveCommand(index, s.V17Mode != 0, false);
    s.RecvShortCommand = ReceiveCommand(index, s.V17Mode != 0, true);
}

}  // namespace

const char* TransmitCommand(int speedIndex, bool v17, bool shortTrain) {
    return kTransmitCommands[v17][shortTrain][ClampedIndex(speedIndex)];
}

const char* ReceiveCommand(int speedIndex, bool v17, bool shortTrain) {
    return kReceiveCommands[v17][shortTrain][ClampedIndex(speedIndex)];
}

int ScanTimeMsX96(int scanTimeIndex) { return kScanTimeX96[std::clamp(scanTimeIndex, 0, 7)]; }

int MinimumLineBits(int scanTimeIndex, int speedIndex) {
    return ScanTimeMsX96(scanTimeIndex) * (speedIndex + 1) / 4;
}

int PageAttributes(const FaxSessionParams& s, int page) {
    return (page == 1 && s.StartsWithCoverPage) ? s.DocumentAttributes : s.ResolutionCode;
}

int DcsRateIndex(std::span<const uint8_t> frame) {
    switch (FifByte(frame, 2) & kRateMask) {
        case 0x00: return 0;
        case 0x08: return 1;
        case 0x0C: return 2;
        case 0x04: return 3;
        case 0x28: return 4;
        case 0x20: return 5;
        case 0x2C: return 2 | kV17RateFlag;
        case 0x24: return 3 | kV17RateFlag;
        default: return -1;
    }
}

int BuildDisFrame(FaxSessionParams& s, const CapabilitySettings& settings, bool poll) {
    uint8_t* f = s.Templates.Capabilities;
    f[2] = poll ? FCF_DTC : FCF_DIS;
    int index = std::min(IndexOfCode(s.MaxRecvCode, 3), kMaxClass1Index);
    uint8_t rates = s.V34Active ? 0 : kDisRateBits[std::max(index, 0)];
    f[4] = static_cast<uint8_t>((f[4] & 0x43) | rates | ((settings.g3ExEnableIn & 0x1) ? 0x80 : 0));
    f[5] = 0xF8;
    bool colour = (settings.g3ExEnableIn & 0x100) != 0;
    if (colour) s.EcmAllowed = 1;  // colour pages travel only with error correction
    f[6] = static_cast<uint8_t>(0x80 | (s.EcmAllowed ? 0x04 : 0));
    if (!colour) {
        f[7] = 0x00;
        return 8;
    }
    for (int k = 5; k <= 8; ++k) f[k + 2] = 0x80;
    if (settings.g3ExEnableIn & 0x10) f[8] |= 0x02;
    f[11] = (settings.g3ExEnableIn & 0x200) ? 0x18 : 0x08;
    return 12;
}

int32_t ChooseTransmission(FaxSessionParams& s, const CapabilitySettings& settings,
                           std::span<const uint8_t> dis, int page, bool pagesSent) {
    s.SessionFlags &= ~(kSessionMr | kSession300x300 | kSessionColour | kSessionFullColour);
    s.RemoteColourFlags = 0;
    if (!s.V34Active) {
        int offered;
        switch (FifByte(dis, 2) & kRateMask) {
            case 0x2C: offered = 5; break;
            case 0x04: case 0x0C: case 0x1C: offered = 3; break;
            case 0x08: offered = 1; break;
            default: offered = 0; break;
        }
        s.SpeedIndex = std::min(offered, IndexOfCode(s.MaxSendCode, 3));
    }
    s.RemoteFine = FrameBit(dis, kBitFine) ? 1 : 0;
    bool colourPage = (PageAttributes(s, page) & kColourAttributes) != 0;
    if (FrameExtendsTo(dis, 9) && FrameBit(dis, kBitJpeg)) {
        s.RemoteColourFlags = FrameBit(dis, kBitFullColour) ? kSessionColour | kSessionFullColour : kSessionColour;
        if (colourPage && (settings.g3ExEnableOut & kG3ExColour)) s.SessionFlags |= s.RemoteColourFlags;
    }
    if (!s.V34Active) SelectTransmitCommands(s);
    if (s.SpeedIndex < settings.minSendIndex) return pagesSent ? kResultDisconnected : kResultNoFaxConnection;
    bool remoteEcm = FrameExtendsTo(dis, 4) && FrameBit(dis, kBitEcm);
    if ((remoteEcm && s.EcmAllowed) || s.V34Active) {
        bool small = FrameBit(dis, kBitEcm64) || settings.ecm64;
        s.Ecm.EcmMode = small ? 3 : 1;
        s.Ecm.EcmFrameSize = small ? 64 : 256;
    } else {
        s.Ecm.EcmMode = 0;
        s.Ecm.EcmFrameSize = 0;
    }
    s.DisScanTimeCode = ScanTimeCode(dis);
    s.ScanTimeIndex = s.Ecm.EcmMode ? 0 : kScanTimeIndexOfCode[s.DisScanTimeCode];
    bool colourSession = (s.SessionFlags & kSessionColour) != 0;
    if ((settings.g3ExEnableOut & 0x1) && FrameBit(dis, kBitMr) && !colourSession &&
        (s.ScanTimeIndex == 0 || s.Ecm.EcmMode))
        s.SessionFlags |= kSessionMr;
    return 0;
}

int BuildDcsFrame(FaxSessionParams& s, int page) {
    uint8_t* f = s.Templates.Command;
    f[2] = static_cast<uint8_t>(FCF_DCS | (s.XBit ? FCF_X_BIT : 0));
    f[3] = 0x00;
    int index = s.SpeedIndex;
    uint8_t rates = index <= kMaxClass1Index ? kDcsRateBits[s.V17Mode ? 1 : 0][std::max(index, 0)] : 0;
    bool colour = (s.SessionFlags & kSessionColour) != 0;
    bool fine = colour || ((PageAttributes(s, page) & 0x1) && s.RemoteFine);
    f[4] = static_cast<uint8_t>((f[4] & 0x03) | rates | (fine ? 0x40 : 0));
    s.FineMode = colour ? 33 : (fine ? 1 : 0);
    f[5] = static_cast<uint8_t>((0xC8 & ~0x70) | kDcsScanBitsOfCode[s.DisScanTimeCode & 0x07]);
    int length;
    if (colour) {
        s.Ecm.EcmMode = 1;
        s.Ecm.EcmFrameSize = 256;
        for (int k = 5; k <= 8; ++k) f[k + 2] = 0x80;
        f[11] = (s.SessionFlags & kSessionFullColour) ? 0x18 : 0x08;
        length = 12;
    } else {
        if (s.SessionFlags & kSessionMr) f[4] |= 0x80;
        length = 7;
    }
    f[6] = static_cast<uint8_t>((colour ? 0x80 : 0) | ((s.Ecm.EcmMode & 1) ? 0x04 : 0) |
                                ((s.Ecm.EcmMode & 2) ? 0x08 : 0));
    if (s.Ecm.EcmMode) s.ScanTimeIndex = 0;
    s.MinLineBits = s.Ecm.EcmMode ? 0 : MinimumLineBits(s.ScanTimeIndex, index);
    if (!s.V34Active) SelectTransmitCommands(s);
    return length;
}

int ReadReceivedDcs(FaxSessionParams& s, std::span<const uint8_t> dcs) {
    // A DCS states the whole set-up: nothing of an earlier one carries over.
    s.SessionFlags &= ~(kSessionMr | kSession300x300 | kSessionColour | kSessionFullColour);
    s.RemoteColourFlags &= ~(kSessionColour | kSessionFullColour);
    if (FrameBit(dcs, kBitFine)) {
        s.ResolutionCode = 1;
    } else if (FrameExtendsTo(dcs, 6) && FrameBit(dcs, kBit300x300)) {
        s.ResolutionCode = 4;
        s.SessionFlags |= kSession300x300;
    } else {
        s.ResolutionCode = 0;
    }
    if (FrameBit(dcs, kBitMr)) s.SessionFlags |= kSessionMr;
    if (FrameExtendsTo(dcs, 9) && FrameBit(dcs, kBitJpeg)) {
        s.SessionFlags |= kSessionColour;
        s.RemoteColourFlags |= kSessionColour;
        s.ResolutionCode = 16;
        if (FrameBit(dcs, kBitFullColour)) {
            s.SessionFlags |= kSessionFullColour;
            s.RemoteColourFlags |= kSessionFullColour;
            s.ResolutionCode = 32;
        }
        s.ResolutionCode |= 1;
    }
    s.FineMode = s.ResolutionCode;
    if (s.ResolutionCode >= 2 || (s.SessionFlags & kSessionMr)) s.SessionFlags |= kSessionRedrawView;
    else s.SessionFlags &= ~kSessionRedrawView;
    int index = DcsRateIndex(dcs);
    if (index < 0) return -1;
    s.V17Mode = (index & kV17RateFlag) ? 1 : 0;
    if (!s.V34Active) {
        s.SpeedIndex = index & ~kV17RateFlag;
        SelectReceiveCommands(s);
    }
    bool ecm = FrameExtendsTo(dcs, 4) && FrameBit(dcs, kBitEcm);
    if ((ecm && s.EcmAllowed) || s.V34Active) {
        bool small = FrameBit(dcs, kBitEcm64);
        s.Ecm.EcmMode = small ? 3 : 1;
        s.Ecm.EcmFrameSize = small ? 64 : 256;
    } else {
        s.Ecm.EcmMode = 0;
        s.Ecm.EcmFrameSize = 0;
    }
    return 0;
}

int TakeCtcRate(FaxSessionParams& s, std::span<const uint8_t> ctc) {
    int index = DcsRateIndex(ctc);
    if (index < 0) return -1;
    s.V17Mode = (index & kV17RateFlag) ? 1 : 0;
    s.SpeedIndex = index & ~kV17RateFlag;
    SelectReceiveCommands(s);
    return s.SpeedIndex;
}

std::string T30FrameLogText(std::span<const uint8_t> frame) {
    if (frame.size() < 3 || frame[0] != HDLC_ADDRESS) return {};
    uint8_t fcf = frame[2];
    uint8_t bare = fcf & ~FCF_X_BIT;
    std::string text = "Cmd ";
    if (bare == FCF_FCD) {
        return text + "FCD " + std::to_string(FifByte(frame, 1));
    }
    text += FcfName(fcf);
    if (fcf == FCF_NSF || fcf == FCF_NSC) {
        text += ':';
        for (size_t i = 3; i < frame.size() && i < 3 + 254; ++i) text += frame[i] ? static_cast<char>(frame[i]) : ' ';
        return text;
    }
    if (fcf == FCF_DIS || fcf == FCF_DTC || bare == FCF_DCS) {
        return text + ':' + CapabilityLogText(frame, bare == FCF_DCS);
    }
    if (bare == FCF_PPS || bare == FCF_EOR) {
        text += '-';
        text += FcfName(static_cast<uint8_t>(FifByte(frame, 1) & ~FCF_X_BIT));
        if (bare == FCF_PPS && FrameHasFifByte(frame, 4)) {
            char counts[64];
            std::snprintf(counts, sizeof counts, " Pg=%i, Bl=%i, Fr=%i :", FifByte(frame, 2) + 1,
                          FifByte(frame, 3) + 1, FifByte(frame, 4) + 1);
            return text + counts;
        }
        return text + ':';
    }
    return text + ':';
}

}  // namespace fax
