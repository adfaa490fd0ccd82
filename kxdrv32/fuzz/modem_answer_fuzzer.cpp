// What a modem answers, read by the engine's parsers: the capability ranges of the detection,
// Class 2 and 2.0 report lines, caller-ID lines, the station ids of Class 1 frames and Class 2
// reports, and the T.30 frames a remote sends (DIS, DCS, CTC). The first byte picks the dialect
// and the caller-ID format; the rest is the answer line or the frame.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "kxdrv32/core/modem/modem_detect.h"
#include "kxdrv32/fax/capabilities.h"
#include "kxdrv32/fax/class2_commands.h"
#include "kxdrv32/fax/hdlc_frames.h"
#include "kxdrv32/voice/wait_for_call.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool class20 = data[0] & 1;
    const std::string line(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::span<const uint8_t> frame(data + 1, size - 1);
    for (const char* at = line.c_str(); *at;) {
        int value = 0;
        at = (data[0] & 2) ? ParseRangeMaxHex(at, &value) : ParseRangeMax(at, &value);
    }
    fax::ParseClass2Report(class20 ? fax::Class2Dialect::kClass20 : fax::Class2Dialect::kClass2, line);
    fax::ReportedStationId(line);
    fax::CheckedStationId(line);
    fax::DecodeStationId(frame);

    voice::CallerIdFormat format;
    format.pCid = data[0] & 4;
    format.ignore = (data[0] >> 3) & 15;
    if (data[0] & 0x80) {
        format.keyword = "CALLING";
        format.separator = '=';
    }
    voice::CallerId caller;
    voice::ParseCallerIdText(line, caller, format);
    voice::ClipNumber(line);
    voice::RingTypeOfLine(line);

    fax::FaxSessionParams session;
    fax::CapabilitySettings settings;
    fax::DcsRateIndex(frame);
    fax::ReadReceivedDcs(session, frame);
    fax::TakeCtcRate(session, frame);
    fax::ChooseTransmission(session, settings, frame, 1, (data[0] & 8) != 0);
    return 0;
}
