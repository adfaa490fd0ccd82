/*
 * Checks that models are found by name and that identification queries are answered from the found
 * model's table, with other lines declined.
 */
#include "tools/faxsim/modem_models.h"

#include <gtest/gtest.h>

namespace faxsim {
namespace {

struct QueryCase {
    const char* line;
    // An empty list and nullopt differ: ATI2 is answered with no text, while ATI9 is declined.
    std::optional<std::vector<std::string>> answer;
};

TEST(ModemModels, IdentificationQueriesAnswerFromTheTableAndTheRestGoesToTheModem) {
    const ModemModel* model = FindModemModel("class1.0");
    ASSERT_NE(model, nullptr);
    const QueryCase cases[] = {
        {"ATI", std::vector<std::string>{"FAXSIM"}},
        {"ati3", std::vector<std::string>{"FAXSIM CLASS 1.0 V1.0"}},
        {"ATI2", std::vector<std::string>{}},
        {"AT+GMI", std::vector<std::string>{"FAXSIM"}},
        {"AT+GMM?", std::vector<std::string>{"FAXSIM CLASS 1.0"}},
        {"at + gmr", std::vector<std::string>{"1.0"}},
        {"AT+FCLASS=?", std::vector<std::string>{"0,1,1.0"}},
        {"AT+FCLASS=1", std::nullopt},
        {"AT+FTM=?", std::nullopt},
        {"ATI9", std::nullopt},
        {"AT+GMI;+GMM", std::nullopt},
        {"+GMI", std::nullopt},
    };
    // Compares whole optionals, so a declined line needs no separate check.
    for (const QueryCase& c : cases) EXPECT_EQ(AnswerIdentificationQuery(*model, c.line), c.answer) << c.line;
}

TEST(ModemModels, EveryListedModelCanBeFound) {
    // Takes the names from the list itself, so a model added there is covered without a change
    // here.
    for (const std::string& name : ModemModelNames()) EXPECT_NE(FindModemModel(name), nullptr) << name;
    EXPECT_EQ(FindModemModel("class2"), nullptr);
}

}  // namespace
}  // namespace faxsim
