// The voice formats a V.253 modem offers (its answer to AT+VSM=?), and the profile's format
// commands renumbered to the modem's own codes: a generic V.253 profile names its formats by the
// usual numbers, which not every modem keeps.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace voice {

struct VoiceLine;

// One line of the list: `<code>,"<name>",<bits>,...` (bits 0 when the line gives none; then the
// name's "<n>-BIT" is taken).
struct OfferedVoiceFormat {
    int code = -1;
    std::string name;
    int bits = 0;
};

// What the modem answered; `read` once it was asked.
struct ModemFormatList {
    bool read = false;
    std::vector<OfferedVoiceFormat> offered;
};

// The format of one line of the answer, or none (code -1) for any other line.
OfferedVoiceFormat ParseOfferedVoiceFormat(std::string_view line);
// The modem's code for the engine's voice format (VoiceFormatId), or -1 when it offers none.
int OfferedFormatCode(const std::vector<OfferedVoiceFormat>& offered, int32_t formatId);
// The offers as the log shows them: `0 "UNSIGNED PCM" 8 bits, 4 "ULAW" 8 bits`.
std::string OfferedFormatsText(const std::vector<OfferedVoiceFormat>& offered);
// The command with the number after "+VSM=" replaced by `code`; unchanged without one.
std::string WithFormatCode(const std::string& command, int code);

// The generic V.253 profile in voice mode: asks the modem for its formats once per line (0, or
// a port code) and renumbers the loaded profile's format commands.
int ReadModemVoiceFormats(VoiceLine& v);
// Renumbers the loaded profile's format commands to the modem's codes; a direction whose format
// the modem lacks is marked so that its selection fails.
void ApplyModemVoiceFormats(VoiceLine& v);

}  // namespace voice
