/*
 * Asks a generic V.253 modem which voice formats it offers and puts the modem's own codes into the
 * profile's +VSM= commands. ReadModemVoiceFormats sends the query, parses the answer line by line
 * and keeps the result in the VoiceLine. ApplyModemVoiceFormats works from that stored list, so it
 * can run again on another profile without asking the modem. Offers are matched by name and sample
 * size, because the code numbers differ between modems. Without a usable list the profile's
 * commands stay as they are.
 */
#include "kxdrv32/voice/modem_format_list.h"

#include <cctype>
#include <cstdlib>

#include "kxdrv32/fax/class1_frames.h"
#include "kxdrv32/fax/fax_results.h"
#include "kxdrv32/fax/session_parameters.h"
#include "kxdrv32/voice/modem_voice_formats.h"
#include "kxdrv32/voice/voice_line.h"

namespace voice {
namespace {

// The generic V.253 profile: its format numbers are V.253's usual ones, not every modem's.
constexpr int32_t kGenericV253Chip = 144;
// The budget for the whole answer, not for each line of it.
constexpr int kListTicks = 90;
constexpr std::string_view kSelect = "+VSM=";

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool Has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

bool FinalLine(std::string_view line) { return line == "OK" || line == "ERROR" || line.starts_with("NO CARRIER"); }

// A leading decimal number of the text (after blanks), or -1.
int Number(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && text[at] == ' ') ++at;
    if (at == text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) return -1;
    // Reading stops once n reaches 100000, so a long run of digits can't overflow: 1234567 gives
    // 123456.
    int n = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && n < 100000) n = n * 10 + (text[at++] - '0');
    return n;
}

// The "<n>-BIT" of a name, or 0.
int NamedBits(const std::string& upper) {
    const size_t at = upper.find("-BIT");
    if (at == std::string::npos || at == 0) return 0;
    // Steps back over the digits before the mark: for "16-BIT LINEAR" at is 2 and from ends at 0,
    // which gives 16.
    size_t from = at;
    while (from > 0 && std::isdigit(static_cast<unsigned char>(upper[from - 1]))) --from;
    return from < at ? std::atoi(upper.substr(from, at - from).c_str()) : 0;
}

// Whether an offered format is the engine's format: its kind by the name, its sample size.
bool Matches(const OfferedVoiceFormat& f, int32_t formatId) {
    const std::string name = Upper(f.name);
    const bool muLaw = Has(name, "ULAW") || Has(name, "U-LAW") || Has(name, "MU-LAW") || Has(name, "G.711U") ||
                       Has(name, "G711U");
    const bool aLaw = !muLaw && (Has(name, "ALAW") || Has(name, "A-LAW") || Has(name, "G.711A") || Has(name, "G711A"));
    const bool ima = Has(name, "IMA");
    // "IMA ADPCM" contains "PCM" too, so the other kinds have to be ruled out before a name counts
    // as linear.
    const bool pcm = !muLaw && !aLaw && !ima && (Has(name, "PCM") || Has(name, "LINEAR"));
    const bool unsignedPcm = pcm && Has(name, "UNSIGNED");
    switch (formatId) {
        case kVoiceSigned16: return pcm && !unsignedPcm && f.bits == 16;
        // "UNSIGNED" contains "SIGNED", hence the extra test. An 8-bit linear name that says
        // neither matches no format.
        case kVoiceSigned8: return pcm && !unsignedPcm && Has(name, "SIGNED") && f.bits == 8;
        case kVoicePcm8: return unsignedPcm && f.bits == 8;
        case kVoiceMuLaw: return muLaw && f.bits == 8;
        case kVoiceALaw: return aLaw && f.bits == 8;
        case kVoiceImaAdpcm: return ima && f.bits == 4;
        default: return false;
    }
}

// The direction's commands renumbered; false when the modem lacks the format.
bool Renumber(const ModemFormatList& list, int32_t formatId, std::string& select, std::string& select2) {
    // A direction that selects no format by +VSM= has nothing to renumber, which counts as
    // success.
    if (!Has(select, kSelect) && !Has(select2, kSelect)) return true;
    const int code = OfferedFormatCode(list.offered, formatId);
    // Both commands are still untouched here, so a lacking format leaves the profile's own numbers
    // in them.
    if (code < 0) return false;
    select = WithFormatCode(select, code);
    select2 = WithFormatCode(select2, code);
    return true;
}

}  // namespace

OfferedVoiceFormat ParseOfferedVoiceFormat(std::string_view line) {
    OfferedVoiceFormat f;
    const int code = Number(line);
    const size_t open = line.find('"');
    if (code < 0 || open == std::string_view::npos) return f;
    const size_t close = line.find('"', open + 1);
    if (close == std::string_view::npos) return f;
    f.code = code;
    f.name = std::string(line.substr(open + 1, close - open - 1));
    // Searched from the closing quote, so a comma inside the name isn't taken for the field
    // separator.
    const size_t comma = line.find(',', close);
    f.bits = comma == std::string_view::npos ? -1 : Number(line.substr(comma + 1));
    if (f.bits < 0) f.bits = NamedBits(Upper(f.name));
    return f;
}

int OfferedFormatCode(const std::vector<OfferedVoiceFormat>& offered, int32_t formatId) {
    // The first match in the modem's own order wins when several offers fit.
    for (const OfferedVoiceFormat& f : offered)
        if (Matches(f, formatId)) return f.code;
    return -1;
}

std::string OfferedFormatsText(const std::vector<OfferedVoiceFormat>& offered) {
    std::string text;
    for (const OfferedVoiceFormat& f : offered) {
        if (!text.empty()) text += ", ";
        text += std::to_string(f.code) + " \"" + f.name + "\" " + std::to_string(f.bits) + " bits";
    }
    return text;
}

std::string WithFormatCode(const std::string& command, int code) {
    const size_t at = command.find(kSelect);
    if (at == std::string::npos) return command;
    // Only the digits right after the equals sign are replaced: with code 4, "AT+VSM=128,8000"
    // becomes "AT+VSM=4,8000".
    const size_t from = at + kSelect.size();
    size_t end = from;
    while (end < command.size() && std::isdigit(static_cast<unsigned char>(command[end]))) ++end;
    return command.substr(0, from) + std::to_string(code) + command.substr(end);
}

int ReadModemVoiceFormats(VoiceLine& v) {
    if (v.settings.chipCode != kGenericV253Chip || v.modemFormats.read) return 0;
    fax::FaxLink& link = v.link;
    link.lastCommand = "AT+VSM=?";
    if (int r = link.port.SendCommand(link.lastCommand)) return r;
    std::vector<OfferedVoiceFormat> offered;
    bool ok = false;
    const uint32_t start = link.port.Ticks();
    for (;;) {
        // Each line gets what is left of the budget, so a modem that keeps sending lines can't
        // hold the loop. An exhausted budget is handled like a port timeout.
        const int left = kListTicks - static_cast<int>(fax::TicksSince(link, start));
        std::string line;
        const int r = left > 0 ? link.port.ReadResponse(left, line) : fax::kPortTimeout;
        // Returns before the list is marked as read, so a later call asks again.
        if (fax::PortStopped(r)) return r;
        if (r != 0) break;
        if (FinalLine(line)) {
            ok = line == "OK";
            break;
        }
        OfferedVoiceFormat f = ParseOfferedVoiceFormat(line);
        if (f.code >= 0) offered.push_back(std::move(f));
    }
    // Set even after a timeout or an error answer: the modem isn't asked a second time.
    v.modemFormats.read = true;
    // Offers gathered before a timeout or an error are dropped, since a partial list would make
    // formats look lacking.
    if (!ok || offered.empty()) {
        // No list to go by: the profile's numbers stay.
        link.port.Log("The modem gives no list of voice formats");
        return 0;
    }
    v.modemFormats.offered = std::move(offered);
    fax::SessionLog(link, "Modem voice formats: %s", OfferedFormatsText(v.modemFormats.offered).c_str());
    ApplyModemVoiceFormats(v);
    return 0;
}

void ApplyModemVoiceFormats(VoiceLine& v) {
    const ModemFormatList& list = v.modemFormats;
    VoiceProfile& p = v.profile;
    if (v.settings.chipCode != kGenericV253Chip || !list.read || list.offered.empty() || !p.hasVoice) return;
    // Each run sets or clears both flags afresh. Renumbering twice does no harm, as the matching
    // goes by the format and not by the number already in the command.
    p.recordFormatLacking = !Renumber(list, p.recordFormat, p.recordSelect, p.recordSelect2);
    p.playFormatLacking = !Renumber(list, p.playFormat, p.playSelect, p.playSelect2);
}

}  // namespace voice
