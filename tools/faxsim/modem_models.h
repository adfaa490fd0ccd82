// The identification a simulated modem gives: the answers to ATI, +GMI/+GMM/+GMR and +FCLASS=?
// that an engine asks while it detects the modem. Everything else goes to the fax modem itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace faxsim {

struct ModemModel {
    const char* name;          // the --model value
    const char* manufacturer;  // +GMI
    const char* model;         // +GMM
    const char* revision;      // +GMR
    const char* fclasses;      // +FCLASS=?
    const char* ati[8];        // ATI0..ATI7 (ATI is ATI0); null: the modem answers only OK
};

const ModemModel* FindModemModel(std::string_view name);
std::vector<std::string> ModemModelNames();

// The information lines a query of one command line gets from the model, or nothing when the
// line is not an identification query (it then goes to the modem). `line` is the command line as
// the terminal sent it, without the carriage return.
std::optional<std::vector<std::string>> AnswerIdentificationQuery(const ModemModel& model,
                                                                  std::string_view line);

}  // namespace faxsim
