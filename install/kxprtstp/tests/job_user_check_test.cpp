/*
 * Runs CheckJobUser over a table of users and hosts, and CUPS's cupstestppd over the fax printer's
 * driver file. An empty answer from CheckJobUser means the job is taken and the account is filled
 * in; otherwise the answer is the reason for the refusal. The two tests share no state.
 */
#include "install/kxprtstp/job_user_check.h"

#include <gtest/gtest.h>
#include <pwd.h>

#include "platform/process/run_command.h"

namespace kxprtstp {
namespace {

TEST(JobUserCheck, OnlyLocalJobsOfKnownUsersOtherThanRootAreTaken) {
    const struct passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    struct Case {
        const char* user;
        const char* host;
        bool taken;
        const char* reason;
    } cases[] = {
        {"nobody", "localhost", true, ""},
        {"nobody", "127.0.0.1", true, ""},
        {"nobody", "::1", true, ""},
        {"root", "localhost", false, "root"},
        {"no-such-user-here", "localhost", false, "no such user"},
        {"", "localhost", false, "no such user"},
        {"nobody", "192.0.2.7", false, "other machines"},
        {"nobody", "(the scheduler cannot be asked)", false, "other machines"},
    };
    for (const Case& c : cases) {
        // A fresh account for each case, so a uid left by an earlier one cannot satisfy the check.
        platform::UserAccount account;
        const std::string refused = CheckJobUser(c.user, c.host, &account);
        EXPECT_EQ(refused.empty(), c.taken) << c.user << "@" << c.host << ": " << refused;
        if (c.taken) {
            EXPECT_EQ(account.uid, nobody->pw_uid);
        } else {
            EXPECT_NE(refused.find(c.reason), std::string::npos) << refused;
        }
    }
}

}  // namespace
}  // namespace kxprtstp

namespace kxprtstp {
namespace {

// The fax printer's driver file as CUPS's own checker reads it (its filter is checked where CUPS
// runs it, by the fax printer's CUPS test).
TEST(FaxPrinterPpd, PassesTheCupsChecker) {
    platform::CommandOutput output;
    const int code = platform::RunCommand(
        {"cupstestppd", "-I", "filters", std::string(KX_PROGRAM_DIR) + "/MovraFax.ppd"}, &output, 60000);
    EXPECT_EQ(code, 0) << output.out << output.err;
    EXPECT_NE(output.out.find("PASS"), std::string::npos) << output.out;
}

}  // namespace
}  // namespace kxprtstp
