/*
 * Turns Class 1 frames into the forms the engine needs: code names as text, start templates,
 * station ids, and the DLE-stuffed bytes for the modem. Frames here start at the address byte, so
 * the control byte is at index 1, the FCF at 2 and the information field from 3. The functions
 * keep no state of their own; the templates are written into the session passed in.
 */
#include "kxdrv32/fax/hdlc_frames.h"

#include <algorithm>
#include <cstring>

namespace fax {
namespace {

struct FcfEntry {
    uint8_t fcf;
    const char* name;
};

constexpr FcfEntry kFcfNames[] = {
    {FCF_DIS, "DIS"},     {FCF_DTC, "DTC"},         {FCF_DCS, "DCS"},         {FCF_CFR, "CFR"},
    {FCF_FTT, "FTT"},     {FCF_EOM, "EOM"},         {FCF_MPS, "MPS"},         {FCF_EOP, "EOP"},
    {FCF_MCF, "MCF"},     {FCF_PIP, "PIP"},         {FCF_PIN, "PIN"},         {FCF_RTP, "RTP"},
    {FCF_RTN, "RTN"},     {FCF_DCN, "DCN"},         {FCF_TSI, "TSI"},         {FCF_CSI, "CSI"},
    {FCF_NSS, "NSS"},     {FCF_NSF, "NSF"},         {FCF_PPS, "PPS"},         {FCF_PPR, "PPR"},
    {FCF_PRI_EOM, "PRI-EOM"}, {FCF_PRI_MPS, "PRI-MPS"}, {FCF_PRI_EOP, "PRI-EOP"}, {FCF_RNR, "RNR"},
    {FCF_RR, "RR"},       {FCF_CTC, "CTC"},         {FCF_CTR, "CTR"},         {FCF_EOR, "EOR"},
    {FCF_ERR, "ERR"},     {FCF_CRP, "CRP"},         {FCF_CIG, "CIG"},         {FCF_NSC, "NSC"},
    {FCF_FCD, "FCD"},     {FCF_RCP, "RCP"},         {FCF_NULL, "NULL"},       {FCF_UNKNOWN, "???"},
};
static_assert(std::size(kFcfNames) == 36);

}  // namespace

const char* FcfName(uint8_t fcf) {
    // DTC, NSC and CIG differ from DIS, NSF and CSI only in bit 0; everywhere else it is X.
    if (fcf != FCF_DTC && fcf != FCF_NSC && fcf != FCF_CIG && fcf != FCF_UNKNOWN) fcf &= ~FCF_X_BIT;
    for (const FcfEntry& entry : kFcfNames)
        if (entry.fcf == fcf) return entry.name;
    // A code missing from the table gets the same text as FCF_NULL, so the name alone does not
    // tell the two apart.
    return "NULL";
}

void InitT30FrameTemplates(FaxSessionParams& session) {
    T30FrameTemplates& t = session.Templates;
    // Clearing first leaves zero in each byte not set below, including the FCF at index 2 of Short
    // and Identification.
    t = {};
    const uint8_t capabilities[] = {HDLC_ADDRESS, HDLC_CONTROL_FINAL, FCF_DIS, 0x00, 0x4F, 0xF8, 0x80, 0x00};
    std::memcpy(t.Capabilities, capabilities, sizeof capabilities);
    const uint8_t command[] = {HDLC_ADDRESS, HDLC_CONTROL_FINAL, FCF_DCS, 0x00, 0x46, 0xC8, 0x00};
    std::memcpy(t.Command, command, sizeof command);
    t.Short[0] = HDLC_ADDRESS;
    t.Short[1] = HDLC_CONTROL_FINAL;
    t.Identification[0] = HDLC_ADDRESS;
    t.Identification[1] = HDLC_CONTROL_MORE;
    std::memset(t.Identification + 3, ' ', kStationIdLength);
    const uint8_t rcp[] = {HDLC_ADDRESS, HDLC_CONTROL_MORE, FCF_RCP};
    std::memcpy(t.PartialPageReturn, rcp, sizeof rcp);
    const uint8_t pps[] = {HDLC_ADDRESS, HDLC_CONTROL_FINAL, FCF_PPS};
    std::memcpy(t.PartialPageSignal, pps, sizeof pps);
    const uint8_t eor[] = {HDLC_ADDRESS, HDLC_CONTROL_FINAL, FCF_EOR};
    std::memcpy(t.EndOfRetransmission, eor, sizeof eor);
}

void EncodeStationId(const std::string& id, uint8_t out[kStationIdLength]) {
    // Cutting before padding keeps the unsigned subtraction below from wrapping. An id "123" gets
    // 17 blanks in front and goes out as "321" followed by those blanks.
    std::string shown = id.substr(0, kStationIdLength);
    shown.insert(0, kStationIdLength - shown.size(), ' ');
    std::reverse_copy(shown.begin(), shown.end(), out);
}

std::string PrintableStationId(std::string id) {
    // The cast matters where char is signed: bytes from 0x80 up would compare as negative and be
    // blanked.
    for (char& c : id)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return id;
}

std::string DecodeStationId(std::span<const uint8_t> field) {
    field = field.first(std::min<size_t>(field.size(), kStationIdLength));
    return PrintableStationId(std::string(field.rbegin(), field.rend()));
}

std::string TrimmedStationId(const std::string& id) {
    size_t first = id.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : id.substr(first);
}

void AppendDleData(std::span<const uint8_t> data, std::vector<uint8_t>& out) {
    for (uint8_t b : data) {
        out.push_back(b);
        if (b == DLE) out.push_back(DLE);
    }
}

void AppendDleFrame(std::span<const uint8_t> frame, std::vector<uint8_t>& out) {
    AppendDleData(frame, out);
    // Pushed directly, since AppendDleData would double this DLE and the modem would read data
    // instead of the frame's end.
    out.push_back(DLE);
    out.push_back(ETX);
}

bool FrameBit(std::span<const uint8_t> frame, int bit) {
    // `bit` must be at least 1. Bit 24 gives k = 3 and shift 7, the top bit of frame[5].
    int k = (bit - 1) / 8 + 1;
    return FrameHasFifByte(frame, k) && (FifByte(frame, k) >> ((bit - 1) % 8) & 1);
}

// For k = 5 the top bits of bytes 3 and 4 must be set; up to k = 3 the loop does not run and
// length alone decides.
bool FrameExtendsTo(std::span<const uint8_t> frame, int k) {
    if (!FrameHasFifByte(frame, k)) return false;
    for (int byte = 3; byte < k; ++byte)
        if (!(FifByte(frame, byte) & 0x80)) return false;
    return true;
}

}  // namespace fax
