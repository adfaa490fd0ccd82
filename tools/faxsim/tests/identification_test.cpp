/*
 * Checks the functions that answer a command line from a modem model instead of the modem. The
 * tests walk tables that pair a line with the expected answer, where nullopt means the function
 * declined the line. That is different from an answer with no lines, which still carries a final
 * result such as OK or ERROR. Later tests cover the caller ID switch and whether a model fits a
 * Class 1 modem.
 */
#include "tools/faxsim/identification.h"

#include <gtest/gtest.h>

namespace faxsim {
namespace {

// Letter case and spaces inside the line do not matter, so "at + gmr" is answered. A line without
// the AT prefix, or with a second command as in ATE0I3, is declined.
TEST(Identification, QueriesAnswerFromTheModelAndTheRestGoesToTheModem) {
    auto model = modemsim::BuiltInModel("class1");
    ASSERT_TRUE(model.has_value());
    struct Case {
        const char* line;
        std::optional<IdentificationAnswer> answer;
    } cases[] = {
        {"ATI", IdentificationAnswer{{"33600"}, "OK"}},
        {"ati3", IdentificationAnswer{{"FAXLINK 336 CLASS 1 FAX MODEM V1.40"}, "OK"}},
        {"ATI9", IdentificationAnswer{{}, "ERROR"}},
        {"ATI7", IdentificationAnswer{{}, "ERROR"}},  // no row: the model's "otherwise"
        {"AT+GMI", IdentificationAnswer{{"FAXLINK"}, "OK"}},
        {"AT+GMM?", IdentificationAnswer{{"FL336"}, "OK"}},
        {"at + gmr", IdentificationAnswer{{"V1.40"}, "OK"}},
        {"AT+FMI?", IdentificationAnswer{{"FAXLINK"}, "OK"}},
        {"AT+FCLASS=?", IdentificationAnswer{{"0,1"}, "OK"}},
        {"AT+FCLASS=1", std::nullopt},
        {"AT+FTM=?", std::nullopt},
        {"ATE0I3", std::nullopt},
        {"+GMI", std::nullopt},
    };
    for (const Case& c : cases) {
        auto answer = AnswerIdentificationQuery(*model, c.line, "1");
        // Has to be an ASSERT: with an answer on one side only, the comparisons below would
        // dereference an empty optional.
        ASSERT_EQ(answer.has_value(), c.answer.has_value()) << c.line;
        if (!answer) continue;
        EXPECT_EQ(answer->lines, c.answer->lines) << c.line;
        EXPECT_EQ(answer->result, c.answer->result) << c.line;
    }
}

// A fax-only modem refuses the voice and phone commands its model has no row for, as a real one does.
TEST(Identification, CommandsTheFaxModemLacksAreTheModelsToAnswer) {
    auto model = modemsim::BuiltInModel("class1");
    // Has two rows, one with text and one without: #CLS=? answers "0,1,8" and OK, #CLS=8 a bare
    // OK. #VLS=? has no row and gives ERROR, while +VLS=? is declined here though the class1 model
    // refuses it.
    auto voice = modemsim::ParseModel("name v\nclasses 0,1,8\nreply #CLS=?\n  0,1,8\nreply #CLS=8\n", nullptr);
    ASSERT_TRUE(model && voice);
    struct Case {
        const modemsim::Model* model;
        const char* line;
        std::optional<IdentificationAnswer> answer;
    } cases[] = {
        {&*model, "AT#CLS=?", IdentificationAnswer{{}, "ERROR"}},
        {&*model, "AT#CLS=8", IdentificationAnswer{{}, "ERROR"}},
        {&*model, "AT#VLS=?", IdentificationAnswer{{}, "ERROR"}},
        {&*model, "AT+VLS=?", IdentificationAnswer{{}, "ERROR"}},
        {&*model, "AT+CGMI", IdentificationAnswer{{}, "ERROR"}},
        {&*model, "AT+CRC=1;+CLIP=1", IdentificationAnswer{{}, "ERROR"}},
        {&*model, "ATE0#CLS=0", IdentificationAnswer{{}, "ERROR"}},
        {&*voice, "AT#CLS=?", IdentificationAnswer{{"0,1,8"}, "OK"}},
        {&*voice, "AT#CLS=8", IdentificationAnswer{{}, "OK"}},
        {&*voice, "AT#VLS=?", IdentificationAnswer{{}, "ERROR"}},
        {&*voice, "ATE0#CLS=8", std::nullopt},
        {&*voice, "AT+VLS=?", std::nullopt},
        {&*model, "AT+FCLASS=1", std::nullopt},
        {&*model, "ATE0V1", std::nullopt},
    };
    for (const Case& c : cases) {
        auto answer = AnswerModelOnlyCommands(*c.model, c.line, "0");
        ASSERT_EQ(answer.has_value(), c.answer.has_value()) << c.line;
        if (!answer) continue;
        EXPECT_EQ(answer->lines, c.answer->lines) << c.line;
        EXPECT_EQ(answer->result, c.answer->result) << c.line;
    }
}

TEST(Identification, CallerIdSwitchesAreTheModelsOwn) {
    auto withCallerId = modemsim::BuiltInModel("class1-cid");
    auto without = modemsim::BuiltInModel("class1");
    ASSERT_TRUE(withCallerId && without);
    EXPECT_TRUE(ModelFitsClassOneModem(*withCallerId, nullptr));
    struct Case {
        const char* line;
        // The number itself and not just on or off, so "AT #CID = 2" gives 2. A query, an empty or
        // non-numeric value and a compound line give nullopt.
        std::optional<int> value;
    } cases[] = {
        {"AT#CID=1", 1}, {"at#cid=0", 0}, {"AT+VCID=1", 1}, {"AT #CID = 2", 2},
        {"AT#CID?", std::nullopt}, {"AT#CID=", std::nullopt}, {"AT#CID=x", std::nullopt},
        {"ATE0#CID=1", std::nullopt}, {"AT+CLIP=1", std::nullopt}, {"#CID=1", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CallerIdSwitchValue(*withCallerId, c.line), c.value) << c.line;
        // The same lines give no value with this model, so a well-formed switch alone is not
        // enough: the model must have it too.
        EXPECT_EQ(CallerIdSwitchValue(*without, c.line), std::nullopt) << c.line;
    }
}

TEST(Identification, ModelsClaimingOtherFaxClassesDoNotFitTheModem) {
    std::string why;
    EXPECT_TRUE(ModelFitsClassOneModem(*modemsim::BuiltInModel("class1"), &why));
    EXPECT_FALSE(ModelFitsClassOneModem(*modemsim::BuiltInModel("rockwell-voice"), &why));
    // Looks for part of the reason only, so the rest of the message can change.
    EXPECT_NE(why.find("claims fax class 2"), std::string::npos) << why;
}

}  // namespace
}  // namespace faxsim
