#include "tools/faxsim/identification.h"

#include <algorithm>
#include <cctype>

#include "tools/modemsim/at_commands.h"

namespace faxsim {
namespace {

constexpr std::string_view kQueries[] = {"+GMI", "+GMI?", "+GMM", "+GMM?", "+GMR", "+GMR?",
                                         "+FMI?", "+FMM?", "+FMR?", "+FCLASS=?"};

bool IsQuery(const std::string& command) {
    if (command.size() == 2 && command[0] == 'I' && std::isdigit(static_cast<unsigned char>(command[1])))
        return true;
    return std::find(std::begin(kQueries), std::end(kQueries), command) != std::end(kQueries);
}

std::string Joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ",") + item;
    return out;
}

}  // namespace

std::optional<IdentificationAnswer> AnswerIdentificationQuery(const modemsim::Model& model,
                                                              std::string_view line,
                                                              std::string_view faxClass) {
    if (line.size() < 2 || std::toupper(static_cast<unsigned char>(line[0])) != 'A' ||
        std::toupper(static_cast<unsigned char>(line[1])) != 'T')
        return std::nullopt;
    std::vector<std::string> commands = modemsim::SplitAtCommands(line.substr(2));
    if (commands.size() != 1) return std::nullopt;
    std::string command = modemsim::NormalizeCommand(commands[0]);
    if (!IsQuery(command)) return std::nullopt;
    const modemsim::Reply* reply = model.Find(command, faxClass);
    if (!reply && command.back() == '?' && command.rfind("+GM", 0) == 0)
        reply = model.Find(command.substr(0, command.size() - 1), faxClass);
    if (reply) return IdentificationAnswer{reply->lines, reply->result};
    if (command == "+FCLASS=?") return IdentificationAnswer{{Joined(model.classes)}, "OK"};
    return IdentificationAnswer{{}, model.otherwise};
}

std::optional<IdentificationAnswer> AnswerModelOnlyCommands(const modemsim::Model& model, std::string_view line,
                                                            std::string_view faxClass) {
    if (line.size() < 2 || std::toupper(static_cast<unsigned char>(line[0])) != 'A' ||
        std::toupper(static_cast<unsigned char>(line[1])) != 'T')
        return std::nullopt;
    const bool voiceClass = model.HasClass("8");
    auto modelOnly = [&](const std::string& command) {
        return command.rfind('#', 0) == 0 || command.rfind("+C", 0) == 0 ||
               (!voiceClass && command.rfind("+V", 0) == 0);
    };
    std::vector<std::string> commands;
    for (const std::string& command : modemsim::SplitAtCommands(line.substr(2)))
        commands.push_back(modemsim::NormalizeCommand(command));
    if (std::none_of(commands.begin(), commands.end(), modelOnly)) return std::nullopt;
    IdentificationAnswer answer{{}, "OK"};
    for (const std::string& command : commands) {
        if (!modelOnly(command)) continue;
        const modemsim::Reply* reply = model.Find(command, faxClass);
        if (!reply) return IdentificationAnswer{answer.lines, model.otherwise};
        answer.lines.insert(answer.lines.end(), reply->lines.begin(), reply->lines.end());
        if (reply->result != "OK") return IdentificationAnswer{answer.lines, reply->result};
    }
    // Accepted beside the modem's own commands: the modem carries the whole line out.
    if (!std::all_of(commands.begin(), commands.end(), modelOnly)) return std::nullopt;
    return answer;
}

std::optional<int> CallerIdSwitchValue(const modemsim::Model& model, std::string_view line) {
    if (line.size() < 2 || std::toupper(static_cast<unsigned char>(line[0])) != 'A' ||
        std::toupper(static_cast<unsigned char>(line[1])) != 'T')
        return std::nullopt;
    std::vector<std::string> commands = modemsim::SplitAtCommands(line.substr(2));
    if (commands.size() != 1) return std::nullopt;
    const std::string command = modemsim::NormalizeCommand(commands[0]);
    for (const std::string& base : model.callerIdCommands) {
        if (command.size() <= base.size() + 1 || command.compare(0, base.size() + 1, base + "=") != 0) continue;
        const std::string value = command.substr(base.size() + 1);
        if (value.find_first_not_of("0123456789") != std::string::npos || value.size() > 3) return std::nullopt;
        return std::stoi(value);
    }
    return std::nullopt;
}

bool ModelFitsClassOneModem(const modemsim::Model& model, std::string* why) {
    for (const std::string& c : model.classes) {
        if (c == "0" || c == "1" || c == "1.0") continue;
        if (why) *why = "model " + model.name + " claims fax class " + c + ", which the fax modem lacks";
        return false;
    }
    return true;
}

std::optional<modemsim::Model> LoadBenchModel(const std::string& nameOrFile, std::string* error) {
    if (auto model = modemsim::BuiltInModel(nameOrFile)) return model;
    return modemsim::LoadModelFile(nameOrFile, error);
}

std::optional<modemsim::Model> LoadLineModel(const std::string& nameOrFile, const LineModelNeeds& needs,
                                             std::string* why) {
    std::string error;
    auto model = LoadBenchModel(nameOrFile, &error);
    if (!model) {
        if (why) *why = "no modem model " + nameOrFile + ": " + error;
        return std::nullopt;
    }
    // With the voice front, voice class is the front's own; the fax classes are still the fax modem's.
    modemsim::Model faxPart = *model;
    if (needs.voiceFront) std::erase(faxPart.classes, std::string("8"));
    if (needs.classOne && !ModelFitsClassOneModem(faxPart, why)) return std::nullopt;
    if (needs.callerId && model->callerIdCommands.empty()) {
        if (why) *why = "model " + model->name + " has no caller ID (class1-cid has)";
        return std::nullopt;
    }
    return model;
}

}  // namespace faxsim
