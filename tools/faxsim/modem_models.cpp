#include "tools/faxsim/modem_models.h"

#include <cctype>

namespace faxsim {
namespace {

// The fax modem behind the bench knows Class 1 only; the models differ in how they name
// themselves and whether they list Class 1.0.
constexpr ModemModel kModels[] = {
    {"class1", "FAXSIM", "FAXSIM CLASS 1", "1.0", "0,1",
     {"FAXSIM", "FAXSIM CLASS 1", nullptr, "FAXSIM CLASS 1 V1.0", nullptr, nullptr, nullptr, nullptr}},
    {"class1.0", "FAXSIM", "FAXSIM CLASS 1.0", "1.0", "0,1,1.0",
     {"FAXSIM", "FAXSIM CLASS 1.0", nullptr, "FAXSIM CLASS 1.0 V1.0", nullptr, nullptr, nullptr,
      nullptr}},
    {"silent", "", "", "", "0,1", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
};

// Upper case without blanks: modems ignore both in command lines.
std::string Normalised(std::string_view line) {
    std::string out;
    for (char c : line) {
        if (c == ' ' || c == '\r' || c == '\n') continue;
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

std::vector<std::string> Lines(const char* text) {
    if (!text || !*text) return {};
    return {text};
}

}  // namespace

const ModemModel* FindModemModel(std::string_view name) {
    for (const ModemModel& model : kModels)
        if (name == model.name) return &model;
    return nullptr;
}

std::vector<std::string> ModemModelNames() {
    std::vector<std::string> names;
    for (const ModemModel& model : kModels) names.emplace_back(model.name);
    return names;
}

std::optional<std::vector<std::string>> AnswerIdentificationQuery(const ModemModel& model,
                                                                  std::string_view line) {
    std::string cmd = Normalised(line);
    if (cmd.rfind("AT", 0) != 0) return std::nullopt;
    cmd.erase(0, 2);
    if (cmd == "I") cmd = "I0";
    if (cmd.size() == 2 && cmd[0] == 'I' && cmd[1] >= '0' && cmd[1] <= '7') return Lines(model.ati[cmd[1] - '0']);
    struct Query {
        const char* command;
        const char* ModemModel::*field;
    };
    static constexpr Query kQueries[] = {
        {"+GMI", &ModemModel::manufacturer}, {"+GMI?", &ModemModel::manufacturer},
        {"+GMM", &ModemModel::model},        {"+GMM?", &ModemModel::model},
        {"+GMR", &ModemModel::revision},     {"+GMR?", &ModemModel::revision},
        {"+FCLASS=?", &ModemModel::fclasses},
    };
    for (const Query& query : kQueries)
        if (cmd == query.command) return Lines(model.*query.field);
    return std::nullopt;
}

}  // namespace faxsim
