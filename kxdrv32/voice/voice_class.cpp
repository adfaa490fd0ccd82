#include "kxdrv32/voice/voice_class.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "kxdrv32/fax/fax_results.h"
#include "kxdrv32/fax/session_parameters.h"
#include "kxdrv32/voice/modem_format_list.h"
#include "kxdrv32/voice/voice_line.h"

namespace voice {
namespace {

std::string Slot(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

// The template with its conversion ("%i", "%d") replaced by the text.
std::string Fill(const std::string& pattern, std::string_view value) {
    size_t at = pattern.find('%');
    if (at == std::string::npos) return pattern;
    size_t end = at + 1;
    while (end < pattern.size() && !std::isalpha(static_cast<unsigned char>(pattern[end]))) ++end;
    return pattern.substr(0, at) + std::string(value) + pattern.substr(std::min(end + 1, pattern.size()));
}

bool IsDialRuleCharacter(char c) {
    return (c >= '0' && c <= '9') || c == '#' || c == '*' || (c >= 'A' && c <= 'D') || c == '?';
}

bool IsDialCharacter(char c) { return IsDialRuleCharacter(c) && c != '?'; }

}  // namespace

int EnterVoiceClass(VoiceLine& v) {
    if (v.inVoiceClass) return 0;
    v.inVoiceClass = true;  // set also when the commands fail: a hang-up or the fax class clears it
    const ChipProfile& chip = v.profile.chip();
    for (const std::string& command : {Slot(chip.enterVoice, sizeof chip.enterVoice),
                                       Slot(chip.voiceInit, sizeof chip.voiceInit)}) {
        if (command.empty()) continue;
        int r = VoiceCommandOk(v, command);
        if (r == fax::kPortErrorAnswer) {
            v.link.sessionResult = kResultVoiceModeRefused;
            return fax::kSessionFailed;
        }
        if (r) return r;
    }
    if (int r = ReadModemVoiceFormats(v)) return r;
    return v.link.port.Sleep(fax::kTickMs);
}

namespace {

int Refused(VoiceLine& v, int r, int32_t code) {
    if (r != fax::kPortErrorAnswer) return r;
    v.link.sessionResult = code;
    return fax::kSessionFailed;
}

}  // namespace

int SendVoiceGain(VoiceLine& v, const char* format, int32_t level) {
    std::string command = GainCommand(v.profile.chip(), format, level);
    return command.empty() ? 0 : Refused(v, VoiceCommandOk(v, command), kResultGainRefused);
}

namespace {

// The direction's format commands; a command the modem answered with ERROR goes to `refused`.
int SelectFormat(VoiceLine& v, bool record, std::string* refused) {
    const VoiceProfile& p = v.profile;
    if (record ? p.recordFormatLacking : p.playFormatLacking) {
        const int32_t format = record ? p.recordFormat : p.playFormat;
        const std::string_view name = VoiceFormatName(format);
        const std::string offered = OfferedFormatsText(v.modemFormats.offered);
        fax::SessionLog(v.link, "The modem has no voice format %.*s (%d); it offers: %s", static_cast<int>(name.size()),
                        name.data(), format, offered.empty() ? "none" : offered.c_str());
        v.link.sessionResult = kResultFormatRefused;
        return fax::kSessionFailed;
    }
    const std::string& select = record ? p.recordSelect : p.playSelect;
    const std::string& select2 = record ? p.recordSelect2 : p.playSelect2;
    for (const std::string* command : {&select, &select2}) {
        if (command->empty()) continue;
        if (int r = VoiceCommandOk(v, *command)) {
            if (r == fax::kPortErrorAnswer) *refused = *command;
            return Refused(v, r, kResultFormatRefused);
        }
    }
    return 0;
}

}  // namespace

int SendFormatSelect(VoiceLine& v, bool record) {
    // A format the modem refuses or does not list: the line takes another of the profile's formats
    // that the modem has, rather than leave the call unanswered.
    std::vector<int> tried;
    std::vector<std::string> refused;
    for (;;) {
        std::string command;
        const int r = SelectFormat(v, record, &command);
        if (r != fax::kSessionFailed || v.link.sessionResult != kResultFormatRefused) return r;
        if (!command.empty()) refused.push_back(command);
        tried.push_back(record ? v.profile.recordRow : v.profile.playRow);
        const int row = OtherFormatRow(v, record, tried, refused);
        if (row < 0) return r;
        v.link.sessionResult = 0;
        v.settings.formatRow = row;
        LoadVoiceProfile(v, v.profile.playDevice, v.profile.recordDevice, row, row);
        const int32_t format = record ? v.profile.recordFormat : v.profile.playFormat;
        const std::string_view name = VoiceFormatName(format);
        fax::SessionLog(v.link, "The line takes the voice format %.*s (%d) at %d Hz instead", static_cast<int>(name.size()),
                        name.data(), format, record ? v.profile.recordRate : v.profile.playRate);
    }
}

int SelectVoiceDevice(VoiceLine& v, int32_t device, bool record) {
    LogVoiceDevice(v, device);
    std::string command = VoiceDeviceCommand(v.profile, device, record);
    return command.empty() ? 0 : Refused(v, VoiceCommandOk(v, command), kResultDeviceRefused);
}

int PrepareVoiceLine(VoiceLine& v, int flags) {
    v.pendingStop = false;
    v.recordActive = false;
    if (flags & kPrepareEnterVoice) {
        if (int r = EnterVoiceClass(v)) return r;
    }
    const ChipProfile& chip = v.profile.chip();
    if (flags & kPrepareGains) {
        if (int r = SendVoiceGain(v, chip.transmitGain, v.settings.playLevel)) return r;
        if (std::strncmp(chip.receiveGain, chip.transmitGain, sizeof chip.receiveGain) != 0) {
            if (int r = SendVoiceGain(v, chip.receiveGain, v.settings.recordLevel)) return r;
        }
        if (int r = SendFormatSelect(v, true)) return r;
    }
    if ((flags & kPreparePortSpeed) && v.setPortSpeed) {
        if (int r = v.setPortSpeed(v.profile.playPortSpeed, v.profile.chipFlags & kChipSoftwareFlow,
                                   v.profile.chipFlags & kChipHardwareFlow))
            return r;
    }
    if (flags & kPrepareLineDevice) {
        if (int r = SelectVoiceDevice(v, kDeviceLine, true)) return r;
    }
    return 0;
}

std::string FaxClassCommand(const VoiceLine& v) {
    const ChipProfile& chip = v.profile.chip();
    const std::string prefix = Slot(chip.flowControl, sizeof chip.flowControl);
    const int faxClass = std::max(v.settings.faxClass, 0);
    const char* fixed = nullptr;
    if (faxClass == 3) fixed = v.settings.class21 ? "2.1" : "2.0";
    if (faxClass == 1 && v.settings.class10) fixed = "1.0";
    auto fillTemplate = [&](const std::string& pattern, bool full) -> std::string {
        const bool percent = pattern.find('%') != std::string::npos;
        const bool hash = pattern.find('#') != std::string::npos;
        if (fixed) {
            // A '#' template's own class numbers do not name the Class 1.0 and 2.x forms.
            const bool textual = full && faxClass == 3 ? percent : percent && !hash;
            if (textual) return Fill(pattern, fixed);
            std::string tail = std::string("+FCLASS=") + fixed;
            if (!full) return tail;
            return prefix.empty() ? "AT" + tail : "AT" + prefix + tail;
        }
        return Fill(pattern, std::to_string(faxClass));
    };
    if (v.settings.faxFlowControl == 0 || v.settings.tapiLine)
        return fillTemplate(Slot(chip.leaveVoice, sizeof chip.leaveVoice), true);
    const std::string& flow =
        (v.settings.faxFlowControl & 1) ? v.settings.softwareFlowPrefix : v.settings.hardwareFlowPrefix;
    return "AT" + flow + fillTemplate(Slot(chip.classFragment, sizeof chip.classFragment), false);
}

int SelectFaxClass(VoiceLine& v) {
    if (!v.inVoiceClass) {
        int probe = 0;
        switch (v.settings.faxClass) {
            case 1: probe = 1; break;
            case 2: probe = 2; break;
            case 3: probe = v.settings.class21 ? 21 : 20; break;
            default: break;
        }
        v.inVoiceClass = false;
        return probe && v.probeFaxClass ? v.probeFaxClass(probe) : 0;
    }
    if (v.settings.afterVoiceReInit && v.switchToDataMode) {
        if (int r = v.switchToDataMode()) {
            v.inVoiceClass = false;
            return r;
        }
    }
    int r = VoiceCommandOk(v, FaxClassCommand(v));
    if (r == 0 && v.setPortSpeed) r = v.setPortSpeed(19200, false, v.settings.faxFlowControl & 2);
    v.inVoiceClass = false;
    if (r == 0 || fax::PortStopped(r) || r == fax::kPortOutputTimeout) return r;
    v.link.sessionResult = kResultFaxClassRefused;
    return fax::kSessionEndedByRemote;
}

std::string DialRuleOf(std::string_view line) {
    std::string rule;
    for (char c : line) {
        if (c == ';') break;
        if (IsDialRuleCharacter(c)) rule += c;
    }
    return rule;
}

bool DialRuleAccepts(std::string_view rule, std::string_view number) {
    if (rule.empty() || number.size() < rule.size()) return false;
    for (size_t i = 0; i < rule.size(); ++i)
        if (rule[i] != '?' && rule[i] != number[i]) return false;
    return true;
}

int DialRulesMatch(VoiceLine& v) {
    if (!(v.settings.snoopMode & 0x400000)) return 0;
    std::string number;
    for (char c : v.events.dialled) {
        char digit = static_cast<char>(c & 0x7F);  // pulse digits carry bit 7
        if (IsDialCharacter(digit)) number += digit;
    }
    std::ifstream rules(v.settings.dialRulesFile);
    for (std::string line; std::getline(rules, line);) {
        if (line.size() > 255) line.resize(255);
        if (DialRuleAccepts(DialRuleOf(line), number)) return 1;
    }
    return 0;
}

}  // namespace voice
