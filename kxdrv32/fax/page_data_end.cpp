/*
 * Ends a page's high-speed data and works out how long the modem may need to finish it.
 * StartDataStream notes the tick and the byte count, and DataStreamTicksLeft turns the bytes
 * written since then into line time still due. A page normally ends through SendRtcAndEndPage and
 * EndDataStream; after a failed write AbandonDataStream closes the stream instead.
 */
#include "kxdrv32/fax/page_data_end.h"

#include <string>
#include <vector>

#include "kxdrv32/fax/class1_frames.h"
#include "kxdrv32/fax/session_parameters.h"
#include "kxdrv32/fax/t30_protocol.h"

namespace fax {
namespace {

// Six EOLs with the one after the last line: five more in one-dimensional coding, and in
// two-dimensional coding six EOLs each followed by the 1D tag bit.
constexpr uint8_t kRtcMh[] = {0x00, 0x08, 0x80, 0x00, 0x08, 0x80, 0x00, 0x08};
constexpr uint8_t kRtcMr[] = {0x00, 0xC0, 0x00, 0x18, 0x00, 0x03, 0x60, 0x00, 0x0C, 0x80, 0x01};

constexpr int kPageEndTicks = 1080;
constexpr int kPageEndTicksModemCorrects = 2160;
constexpr int kAbandonedEndTicks = 72;

}  // namespace

std::span<const uint8_t> ReturnToControl(bool twoDimensional) {
    if (twoDimensional) return kRtcMr;
    return kRtcMh;
}

// The port's byte count is not reset here, so the count at the start is kept and subtracted later;
// otherwise bytes written before this stream would lengthen the wait.
void StartDataStream(FaxLink& link) {
    link.dataStream.open = true;
    link.dataStream.startTick = link.port.Ticks();
    link.dataStream.startBytes = link.port.BytesWritten();
    link.port.SetLineRate(BitRateOfIndex(link.session.SpeedIndex));
}

void CloseDataStream(FaxLink& link) {
    link.dataStream = {};
    link.port.SetLineRate(0);
}

int DataStreamTicksLeft(FaxLink& link) {
    const FaxLink::DataStream& stream = link.dataStream;
    if (!stream.open) return 0;
    const uint64_t bytes = link.port.BytesWritten() - stream.startBytes;
    // For example, 18000 bytes at 14400 bit/s take 10000 ms on the line; that becomes ticks, plus
    // one for the rounding down, less the ticks already passed.
    const uint64_t lineMs = bytes * 8 * 1000 / static_cast<uint64_t>(BitRateOfIndex(link.session.SpeedIndex));
    const int64_t left = static_cast<int64_t>(lineMs / kTickMs) + 1 - static_cast<int64_t>(TicksSince(link, stream.startTick));
    return left > 0 ? static_cast<int>(left) : 0;
}

int EndDataStream(FaxLink& link, int ticks, std::string& answer) {
    const uint8_t end[] = {DLE, ETX};
    int r = link.port.WriteBytes(end);
    // The time left must be read before CloseDataStream clears the start values, after which it
    // would be 0. The stream is closed even when the write failed.
    const int lineTicks = DataStreamTicksLeft(link);
    CloseDataStream(link);
    if (r) return r;
    return ReadFinalAnswer(link, lineTicks + ticks, answer);
}

void AbandonDataStream(FaxLink& link) {
    if (!link.dataStream.open) return;
    link.port.Log("The data stream is ended after a failed write");
    link.port.PurgeOutput();
    CloseDataStream(link);
    const uint8_t end[] = {DLE, ETX};
    if (link.port.WriteBytes(end)) return;
    std::string answer;
    // The answer is read only to take it off the input, so that the next command does not get it
    // as its own; its content and the return code are ignored.
    ReadFinalAnswer(link, kAbandonedEndTicks, answer);
}

int SendRtcAndEndPage(FaxLink& link, bool modemCorrects) {
    FaxPort& port = link.port;
    // Old input is dropped first, so that an earlier answer is not taken for the OK that confirms
    // this page.
    port.PurgeInput();
    std::span<const uint8_t> rtc = ReturnToControl((link.session.SessionFlags & kSessionMr) != 0);
    // A failure here leaves the stream marked open, the state in which AbandonDataStream acts.
    if (int r = port.WriteBytes(rtc)) return r;
    std::string answer;
    int r = EndDataStream(link, modemCorrects ? kPageEndTicksModemCorrects : kPageEndTicks, answer);
    if (r) return r;
    if (answer == "OK") return 0;
    if (answer.rfind("+FHNG", 0) == 0) {
        StoreSessionResult(link, kResultDisconnected);
        return 1;
    }
    return kPortErrorAnswer;
}

}  // namespace fax
