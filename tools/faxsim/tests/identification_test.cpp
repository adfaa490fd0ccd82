#include "tools/faxsim/identification.h"

#include <gtest/gtest.h>

namespace faxsim {
namespace {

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
        ASSERT_EQ(answer.has_value(), c.answer.has_value()) << c.line;
        if (!answer) continue;
        EXPECT_EQ(answer->lines, c.answer->lines) << c.line;
        EXPECT_EQ(answer->result, c.answer->result) << c.line;
    }
}

TEST(Identification, ModelsClaimingOtherFaxClassesDoNotFitTheModem) {
    std::string why;
    EXPECT_TRUE(ModelFitsClassOneModem(*modemsim::BuiltInModel("class1"), &why));
    EXPECT_FALSE(ModelFitsClassOneModem(*modemsim::BuiltInModel("rockwell-voice"), &why));
    EXPECT_NE(why.find("claims fax class 2"), std::string::npos) << why;
}

}  // namespace
}  // namespace faxsim
