// The identification a simulated modem gives: the answers to ATI, +GMI/+GMM/+GMR (with or
// without '?'), +FMI?/+FMM?/+FMR? and +FCLASS=? that an engine asks while it detects the modem,
// taken from a modemsim model, and the model's caller-ID switch. Everything else goes to the fax
// modem itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/modemsim/model.h"

namespace faxsim {

struct IdentificationAnswer {
    std::vector<std::string> lines;  // information lines
    std::string result;              // "OK", "ERROR", or empty for none
};

// The answer to one command line (without its carriage return) in the given fax class, or nothing
// when the line is not a single identification query.
std::optional<IdentificationAnswer> AnswerIdentificationQuery(const modemsim::Model& model,
                                                              std::string_view line,
                                                              std::string_view faxClass);

// A command line holding a command the fax modem behind the bench has not got, which the model
// alone decides: the voice modems' '#' family, the V.253 voice family when the model has no voice
// class, and the mobile phones' +C family. Each command is answered by its row, else by the
// model's "otherwise"; the first result other than OK ends the line. Nothing for other lines,
// nor for a line whose model-decided commands are all accepted beside commands of the modem's own.
std::optional<IdentificationAnswer> AnswerModelOnlyCommands(const modemsim::Model& model, std::string_view line,
                                                            std::string_view faxClass);

// A command line that switches the model's caller-ID report ("AT#CID=1", "AT+VCID=0"): the value
// it sets, or nothing when the line is not one of the model's caller-ID commands.
std::optional<int> CallerIdSwitchValue(const modemsim::Model& model, std::string_view line);

// The fax modem behind the bench has Class 1 only: a model must claim no other fax class.
bool ModelFitsClassOneModem(const modemsim::Model& model, std::string* why);

// A built-in model by name, or a model file.
std::optional<modemsim::Model> LoadBenchModel(const std::string& nameOrFile, std::string* error);

// What a line asks of the model its modem answers from.
struct LineModelNeeds {
    bool classOne = true;     // the fax modem is the Class 1 one
    bool voiceFront = false;  // a voice front stands before it, with voice class of its own
    bool callerId = false;    // the line tells a caller ID, which the model must be able to show
};

// The model by name or file, when it fits the line; else nothing, and why.
std::optional<modemsim::Model> LoadLineModel(const std::string& nameOrFile, const LineModelNeeds& needs,
                                             std::string* why);

}  // namespace faxsim
