#include "kxdrv32/fax/class1_frames.h"

#include <span>

#include "kxdrv32/fax/hdlc_exchange.h"
#include "kxdrv32/fax/hdlc_frames.h"
#include "kxdrv32/fax/t30_protocol.h"

namespace fax {
namespace {

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool IsResultLine(std::string_view line) {
    return line == "OK" || line == "ERROR" || line == "VCON" || StartsWith(line, "NO CARRIER") || StartsWith(line, "CONNECT") ||
           StartsWith(line, "+FCERROR") || StartsWith(line, "+FHNG") || StartsWith(line, "BUSY");
}

}  // namespace

int ReadFinalAnswer(FaxLink& link, int ticks, std::string& answer) {
    uint32_t start = link.port.Ticks();
    for (;;) {
        int left = ticks - static_cast<int>(TicksSince(link, start));
        if (left <= 0) return kPortTimeout;
        int r = link.port.ReadResponse(left, answer);
        if (r) return r;
        if (IsResultLine(answer)) return 0;
    }
}

int ReadStreamByte(FaxLink& link, int ticks) {
    for (;;) {
        int c = link.port.ReadByte(ticks);
        if (c != DLE) return c;
        c = link.port.ReadByte(ticks);
        if (c < 0) return c;
        if (c == ETX) return kStreamEnded;
        if (c == DLE) return DLE;
        LogDleCode(link, c);
    }
}

int CommandOk(FaxLink& link, std::string_view command, int ticks) {
    link.lastCommand = command;
    if (int r = link.port.SendCommand(command)) return r;
    std::string answer;
    if (int r = ReadFinalAnswer(link, ticks, answer)) return r;
    return answer == "OK" ? 0 : kPortErrorAnswer;
}

int CommandConnect(FaxLink& link, std::string_view command, int ticks) {
    link.lastCommand = command;
    if (int r = link.port.SendCommand(command)) return r;
    std::string answer;
    if (int r = ReadFinalAnswer(link, ticks, answer)) return r;
    return StartsWith(answer, "CONNECT") ? 0 : kPortErrorAnswer;
}

int ModemSendSilence(FaxLink& link) {
    if (link.session.V34Active) return 0;
    int r = CommandOk(link, "AT+FTS=8", 36);
    return PortStopped(r) ? r : 0;
}

int SendShortFrame(FaxLink& link, uint8_t fcf, bool first) {
    uint8_t* frame = link.session.Templates.Short;
    frame[2] = fcf;
    return SendHdlcFrame(link, first, std::span<const uint8_t>(frame, 3));
}

int SendIdentificationFrame(FaxLink& link, uint8_t fcf, const std::string& id, bool first) {
    uint8_t* frame = link.session.Templates.Identification;
    frame[2] = fcf;
    EncodeStationId(id, frame + 3);
    return SendHdlcFrame(link, first, std::span<const uint8_t>(frame, 3 + kStationIdLength));
}

int AnswerBadCommandFrame(FaxLink& link, BadCommandFrames& bad) {
    constexpr int kCrpAfterBadFrames = 4;
    constexpr int kCrpWindowTicks = 71;
    if (bad.count++ == 0) bad.firstTick = link.port.Ticks();
    if (bad.count < kCrpAfterBadFrames || static_cast<int>(TicksSince(link, bad.firstTick)) > kCrpWindowTicks) return 0;
    SetFaxPortMode(link, true);
    int r = SendShortFrame(link, FCF_CRP);
    SetFaxPortMode(link, false);
    return PortStopped(r) ? r : 0;
}

uint8_t ReceivedFcf(const FaxLink& link) {
    return link.session.ReceivedFrameLength >= 3 ? link.session.ReceivedFrame[2] : static_cast<uint8_t>(FCF_UNKNOWN);
}

bool ReceivedFinalFrame(const FaxLink& link) {
    return link.session.ReceivedFrameLength >= 2 && (link.session.ReceivedFrame[1] & HDLC_FINAL_BIT);
}

uint32_t TicksSince(FaxLink& link, uint32_t start) { return link.port.Ticks() - start; }

}  // namespace fax
