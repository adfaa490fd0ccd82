// A modem model: what one kind of modem answers. Models are text, one file each under models/,
// built into the library and loadable from a file:
//
//   # comment                     blank lines and comments are skipped
//   name <id>                     required; letters, digits and '-'
//   title <text>
//   classes <c>,<c>,...           what +FCLASS= takes (0,1,1.0,2,2.0,2.1,8); +FCLASS=? lists them
//                                 unless a reply row says otherwise
//   otherwise OK|ERROR            the answer to a command without a row (default ERROR)
//   reject-all yes|no             every command line, a plain AT too, gets ERROR
//   caller-id <cmd> ...           commands that switch caller-ID reports on (=1 and above) and off
//                                 (=0), e.g. +VCID #CID +CLIP
//   caller-id-style nmbr|clip     DATE/TIME/NMBR/NAME lines between the first two rings, or a
//                                 +CLIP: line after every ring
//   dtmf shielded|plain           DTMF keys in voice mode as DLE / DLE <key> DLE ~, or DLE <key>
//   voice-ring line|dle           a ring in voice class (8) as a RING line or as DLE R
//   line-devices <command> <n>=<kind> ...
//                                 what each device of a voice line select command (#VLS) does:
//                                 line (the telephone line, the hook as it is: voice data on it
//                                 needs the line off hook by ATA, ATD or ATH1), offhook (the
//                                 telephone line, taken off hook: a ringing call is answered) or
//                                 local (the modem's own handset, speaker or microphone); other
//                                 numbers are refused. Without it every device above 0 takes the
//                                 line off hook (the V.253 rule) and voice data never needs it.
//   voice-format <command> <coding> <rate>
//                                 a voice format select command (a prefix, as normalized) and the
//                                 coding it picks: s16, u8, ulaw or ima (see voice_audio.h)
//   reply <command> [<result>] [delay=<ms>] [class=<c>]
//       <information line>        indented lines: the information text, in order
//
// A reply's command is written as NormalizeCommand gives it ("I3", "+FCLASS=?", "&K4"); a
// trailing '*' matches every command that begins with what precedes it, and the longest such row
// wins after an exact one. The result is OK unless given: ERROR, CONNECT, NO CARRIER, or NONE for
// a modem that gives no final result at all. class= limits the row to one fax class.
#pragma once

#include "tools/modemsim/voice_audio.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace modemsim {

struct Reply {
    std::string command;
    std::vector<std::string> lines;
    std::string result = "OK";  // empty: no final result
    int delayMs = 0;
    std::string faxClass;  // empty: every class
};

enum class CallerIdStyle { kNmbr, kClip };

enum class LineDevice { kLine, kOffHook, kLocal };

struct LineDevices {
    std::string command;  // normalized, without '=': "#VLS"
    std::map<int, LineDevice> kinds;
};

struct VoiceFormat {
    std::string command;
    VoiceCoding coding = VoiceCoding::kS16;
    int rate = 8000;
};

struct Model {
    std::string name;
    std::string title;
    std::vector<std::string> classes = {"0"};
    std::string otherwise = "ERROR";
    bool rejectAll = false;
    std::vector<std::string> callerIdCommands;
    CallerIdStyle callerIdStyle = CallerIdStyle::kNmbr;
    bool dtmfShielded = true;
    bool voiceRingAsDle = false;
    std::vector<Reply> replies;
    std::vector<VoiceFormat> voiceFormats;
    std::optional<LineDevices> lineDevices;

    // The voice format a normalized command selects, or null.
    const VoiceFormat* FindVoiceFormat(std::string_view command) const;

    // The row for a normalized command in the given fax class, or null.
    const Reply* Find(std::string_view command, std::string_view faxClass) const;
    bool HasClass(std::string_view faxClass) const;
};

// Parses a model text; on failure `error` names the line and the fault.
std::optional<Model> ParseModel(std::string_view text, std::string* error);
std::optional<Model> LoadModelFile(const std::string& path, std::string* error);

// The models built into the library, by name ("class1", "rockwell-voice", "lucent-voice",
// "error-all", "gsm-phone", "st-voice").
std::optional<Model> BuiltInModel(std::string_view name);
std::vector<std::string> BuiltInModelNames();

}  // namespace modemsim
