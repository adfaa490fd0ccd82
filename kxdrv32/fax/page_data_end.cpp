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

}  // namespace

std::span<const uint8_t> ReturnToControl(bool twoDimensional) {
    if (twoDimensional) return kRtcMr;
    return kRtcMh;
}

int SendRtcAndEndPage(FaxLink& link, bool modemCorrects) {
    FaxPort& port = link.port;
    port.PurgeInput();
    std::span<const uint8_t> rtc = ReturnToControl((link.session.SessionFlags & kSessionMr) != 0);
    std::vector<uint8_t> end(rtc.begin(), rtc.end());
    end.push_back(DLE);
    end.push_back(ETX);
    if (int r = port.WriteBytes(end)) return r;
    std::string answer;
    int r = ReadFinalAnswer(link, modemCorrects ? kPageEndTicksModemCorrects : kPageEndTicks, answer);
    if (r) return r;
    if (answer == "OK") return 0;
    if (answer.rfind("+FHNG", 0) == 0) {
        StoreSessionResult(link, kResultDisconnected);
        return 1;
    }
    return kPortErrorAnswer;
}

}  // namespace fax
