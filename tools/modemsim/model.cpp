/*
 * Turns model text into a Model and finds the row that answers a command. LoadModelFile and
 * BuiltInModel only fetch the text; both hand it to ParseModel, which reads it line by line and
 * stops at the first fault. Commands in the text pass through NormalizeCommand while parsing, so
 * the Find methods can compare plain strings, provided their callers normalize too.
 */
#include "tools/modemsim/model.h"

#include "tools/modemsim/at_commands.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace modemsim {

// Generated from models/*.model by the build.
struct BuiltInModelText {
    const char* name;
    const char* text;
};
// The array is declared without a size, so its length has to come from the separate count.
extern const BuiltInModelText kBuiltInModels[];
extern const size_t kBuiltInModelCount;

namespace {

// The result points into the caller's text and must not outlive it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

std::vector<std::string> Words(std::string_view s) {
    std::vector<std::string> words;
    std::istringstream in{std::string(s)};
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// An empty item between commas is kept, but nothing after the last comma adds no item: "0,1,"
// gives two items and an empty text gives none.
std::vector<std::string> SplitList(std::string_view s) {
    std::vector<std::string> items;
    std::string item;
    for (char c : s) {
        if (c == ',') {
            items.push_back(std::string(Trim(item)));
            item.clear();
        } else {
            item += c;
        }
    }
    if (!Trim(item).empty()) items.push_back(std::string(Trim(item)));
    return items;
}

bool ValidName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
    });
}

bool ParseYesNo(std::string_view word, bool* value) {
    if (word != "yes" && word != "no") return false;
    *value = word == "yes";
    return true;
}

}  // namespace

// An exact row returns at once, so among equal commands the first in the text wins, with or
// without a class. Otherwise the longest '*' row is kept: for "+VLS=1", "+VLS*" (4 characters)
// beats "+V*" (2), whatever their order.
const Reply* Model::Find(std::string_view command, std::string_view faxClass) const {
    const Reply* best = nullptr;
    size_t bestLength = 0;
    for (const Reply& reply : replies) {
        if (!reply.faxClass.empty() && reply.faxClass != faxClass) continue;
        if (reply.command == command) return &reply;
        if (!reply.command.empty() && reply.command.back() == '*') {
            std::string_view prefix(reply.command.data(), reply.command.size() - 1);
            // Testing best as well as the length lets a lone "*" row match: its prefix has length
            // 0, which is not greater than the starting bestLength.
            if (command.substr(0, prefix.size()) == prefix && (!best || prefix.size() > bestLength)) {
                best = &reply;
                bestLength = prefix.size();
            }
        }
    }
    return best;
}

// Each format command counts as a prefix, without a '*'. The longest match wins, and the first row
// among equal lengths.
const VoiceFormat* Model::FindVoiceFormat(std::string_view command) const {
    const VoiceFormat* best = nullptr;
    for (const VoiceFormat& f : voiceFormats)
        if (command.substr(0, f.command.size()) == f.command && (!best || f.command.size() > best->command.size()))
            best = &f;
    return best;
}

bool Model::HasClass(std::string_view faxClass) const {
    return std::find(classes.begin(), classes.end(), faxClass) != classes.end();
}

// Unindented lines are rows that begin with a key, and indented lines belong to the reply row
// above them. A Model is returned only when every line parsed and a name was given; otherwise the
// error text carries the line number reached.
std::optional<Model> ParseModel(std::string_view text, std::string* error) {
    Model model;
    Reply* reply = nullptr;
    int lineNumber = 0;
    auto fail = [&](const std::string& why) -> std::optional<Model> {
        if (error) *error = "line " + std::to_string(lineNumber) + ": " + why;
        return std::nullopt;
    };
    std::istringstream in{std::string(text)};
    for (std::string raw; std::getline(in, raw);) {
        ++lineNumber;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::string_view line = Trim(raw);
        // The test runs on the trimmed line, so an indented line that begins with '#' is a comment
        // too and cannot serve as information text.
        if (line.empty() || line.front() == '#') continue;
        // raw has at least one character here, because its trimmed form is not empty.
        if (std::isspace(static_cast<unsigned char>(raw.front()))) {
            if (!reply) return fail("an information line outside a reply");
            reply->lines.emplace_back(line);
            continue;
        }
        // Any new key closes the reply before it. Blank lines and comments never get this far, so
        // they may stand between a reply and its information lines.
        reply = nullptr;
        std::vector<std::string> words = Words(line);
        const std::string& key = words[0];
        // The rest is cut from the line and not joined from words, so blanks inside a title
        // survive.
        std::string rest(Trim(line.substr(key.size())));
        if (key == "name") {
            if (!ValidName(rest)) return fail("a name is letters, digits and '-'");
            model.name = rest;
        } else if (key == "title") {
            model.title = rest;
        } else if (key == "classes") {
            model.classes = SplitList(rest);
            if (model.classes.empty()) return fail("no classes");
        } else if (key == "otherwise") {
            if (rest != "OK" && rest != "ERROR") return fail("otherwise is OK or ERROR");
            model.otherwise = rest;
        } else if (key == "reject-all") {
            if (!ParseYesNo(rest, &model.rejectAll)) return fail("reject-all is yes or no");
        } else if (key == "caller-id") {
            for (size_t i = 1; i < words.size(); ++i) model.callerIdCommands.push_back(NormalizeCommand(words[i]));
        } else if (key == "caller-id-style") {
            if (rest == "nmbr")
                model.callerIdStyle = CallerIdStyle::kNmbr;
            else if (rest == "clip")
                model.callerIdStyle = CallerIdStyle::kClip;
            else
                return fail("caller-id-style is nmbr or clip");
        } else if (key == "dtmf") {
            if (rest != "shielded" && rest != "plain") return fail("dtmf is shielded or plain");
            model.dtmfShielded = rest == "shielded";
        } else if (key == "voice-ring") {
            if (rest != "line" && rest != "dle") return fail("voice-ring is line or dle");
            model.voiceRingAsDle = rest == "dle";
        } else if (key == "line-devices") {
            if (words.size() < 3) return fail("line-devices takes a command and <n>=<kind> items");
            LineDevices devices;
            devices.command = NormalizeCommand(words[1]);
            for (size_t i = 2; i < words.size(); ++i) {
                const size_t equals = words[i].find('=');
                int number = -1;
                // Both "=line" and "x=line" fail here, since ParseDecimal takes neither an empty
                // text nor a letter. A number given twice keeps its last kind.
                if (equals == std::string::npos || !ParseDecimal(words[i].substr(0, equals), &number))
                    return fail("a line device is <n>=line, <n>=offhook or <n>=local");
                const std::string kind = words[i].substr(equals + 1);
                if (kind == "line")
                    devices.kinds[number] = LineDevice::kLine;
                else if (kind == "offhook")
                    devices.kinds[number] = LineDevice::kOffHook;
                else if (kind == "local")
                    devices.kinds[number] = LineDevice::kLocal;
                else
                    return fail("a line device is line, offhook or local");
            }
            model.lineDevices = std::move(devices);
        } else if (key == "voice-format") {
            VoiceFormat format;
            // With any other word count coding stays empty, and the || below then returns before
            // words[3] is read.
            auto coding = words.size() == 4 ? ParseVoiceCoding(words[2]) : std::nullopt;
            if (!coding || !ParseDecimal(words[3], &format.rate) || format.rate <= 0)
                return fail("voice-format takes a command, a coding (s16, u8, ulaw, ima) and a rate");
            format.command = NormalizeCommand(words[1]);
            format.coding = *coding;
            model.voiceFormats.push_back(format);
        } else if (key == "reply") {
            if (words.size() < 2) return fail("a reply names its command");
            Reply r;
            r.command = NormalizeCommand(words[1]);
            // Words that are no option make up the result, joined by single blanks, so options may
            // stand anywhere: "NO CARRIER delay=500" gives "NO CARRIER" and 500 ms. With no such
            // word the default OK stays.
            std::string result;
            for (size_t i = 2; i < words.size(); ++i) {
                const std::string& w = words[i];
                if (w.rfind("delay=", 0) == 0) {
                    if (!ParseDecimal(w.substr(6), &r.delayMs)) return fail("delay= takes milliseconds");
                } else if (w.rfind("class=", 0) == 0) {
                    r.faxClass = w.substr(6);
                } else {
                    result += (result.empty() ? "" : " ") + w;
                }
            }
            if (result == "NONE")
                r.result.clear();
            else if (!result.empty())
                r.result = result;
            model.replies.push_back(std::move(r));
            // push_back may move the whole vector, so the pointer is taken anew after each one; it
            // is used only until the next key line.
            reply = &model.replies.back();
        } else {
            return fail("unknown key '" + key + "'");
        }
    }
    if (model.name.empty()) return fail("the model has no name");
    return model;
}

std::optional<Model> LoadModelFile(const std::string& path, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (error) *error = path + ": cannot be read";
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    std::string why;
    // The parser's message is caught separately so that the path can be put in front of it.
    auto model = ParseModel(text.str(), &why);
    if (!model && error) *error = path + ": " + why;
    return model;
}

std::optional<Model> BuiltInModel(std::string_view name) {
    for (size_t i = 0; i < kBuiltInModelCount; ++i) {
        // The null pointer drops the parser's message, so a built-in text that does not parse
        // gives the same empty result as an unknown name.
        if (name == kBuiltInModels[i].name) return ParseModel(kBuiltInModels[i].text, nullptr);
    }
    return std::nullopt;
}

std::vector<std::string> BuiltInModelNames() {
    std::vector<std::string> names;
    for (size_t i = 0; i < kBuiltInModelCount; ++i) names.emplace_back(kBuiltInModels[i].name);
    return names;
}

}  // namespace modemsim
