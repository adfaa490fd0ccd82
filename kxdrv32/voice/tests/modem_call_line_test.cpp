// The engine's line around a fax session: what the session shows reaches the line record, the
// rings and the caller reach the line's context, and the rate is left for the log book record.
#include "kxdrv32/voice/modem_call_line.h"

#include <gtest/gtest.h>

#include <memory>

#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/modem/line_fax_port.h"
#include "platform/codepage/codepage.h"

namespace voice {
namespace {

// Sets up an engine with a single line and no line thread, then calls ModemCallLine as a fax or
// voice session would and reads the effects back from the line's context and its status record.
// Each test stacks a LineFaxPort, a FaxLink and a ModemCallLine over the same context, and they
// are destroyed in the reverse order. The engine state is global, so it is reset both before and
// after each test.
class EngineLine : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEngineState();
        // The slot count and the mask are set before the contexts are allocated. Bit 0 of the mask
        // goes with the context at index 1.
        gEngine.lineSlots = 1;
        gEngine.lineMask = 1;
        ASSERT_EQ(AllocLineContexts(), 0);
        ctx_ = gEngine.contexts[1];
        ctx_->privateRecord = std::make_unique<LineRecord>();
        // The context owns the record through privateRecord. statusRecord is a plain pointer to
        // it, valid only while that owner keeps it.
        ctx_->statusRecord = ctx_->privateRecord.get();
        ctx_->settings.pCid = 1;
        // These settings must be in place before a ModemCallLine is built, because the first test
        // reads them from waitSettings straight after construction.
        ctx_->settings.rings.fill(3);
    }
    void TearDown() override { ResetEngineState(); }

    LineContext* ctx_ = nullptr;
};

TEST_F(EngineLine, SessionStateReachesTheLineRecordAndTheSessionsRecordValues) {
    ctx_->session.dialNumber = "5551234";
    LineFaxPort port(ctx_);
    fax::FaxLink link(port, ctx_->faxSession);
    ModemCallLine line(link);
    EXPECT_TRUE(line.waitSettings.pCid);  // the line's own settings
    EXPECT_EQ(line.waitSettings.ringLimitOfType[0], 3);

    // A reference to the live record, so each check below sees what the latest call wrote.
    const LineRecord& record = *ctx_->statusRecord;
    line.ShowState(fax::kLineModeSending, fax::kPhaseDialling);
    EXPECT_EQ(record.lineState, 2);
    EXPECT_EQ(record.statusCode, 16);
    EXPECT_STREQ(record.phoneNumber, "5551234");
    // Both callbacks must be set by now, and the assertion ends the test before an empty one could
    // be called.
    ASSERT_TRUE(link.showStatus && link.showNumberText);
    link.showStatus("Набор номера");
    EXPECT_EQ(StatusText(ctx_), "Набор номера");
    link.showNumberText("Fax ID: ФАКС");
    // The record keeps its text in code page 1251, so it is converted back before comparing. The
    // new text has replaced the dialled number.
    EXPECT_EQ(platform::Cp1251ToUtf8(record.phoneNumber), "Fax ID: ФАКС");

    fax::PageDisplay page;
    page.page = 1;
    page.pages = 2;
    page.rate = 9600;
    page.resolution = 1;
    line.ShowPage(page);
    // The unchanged mode moves only the status code, from 16 to 32, while lineState keeps the 2
    // set by the dialling call.
    line.ShowState(fax::kLineModeUnchanged, fax::kPhaseSendingPage);
    EXPECT_EQ(record.lineState, 2);
    EXPECT_EQ(record.statusCode, 32);
    EXPECT_EQ(record.pageNumber, 1);
    EXPECT_EQ(record.pageCount, 2);
    EXPECT_EQ(record.speed, 9600);
    EXPECT_EQ(ctx_->sessionLog.rateCode, 9600);
    EXPECT_EQ(ctx_->sessionLog.resolutionCode, 1);
    EXPECT_EQ(record.faxSessionFlag, 0);

    // The same page shown again with error correction on: the session flag goes from 0 to 1 and
    // the two frame counts fill the values beside it.
    page.ecm = true;
    page.ecmFrames = 300;
    page.ecmBadFrames = 7;
    line.ShowPage(page);
    EXPECT_EQ(record.faxSessionFlag, 1);
    EXPECT_EQ(record.faxSessionValue2, 300);
    EXPECT_EQ(record.faxSessionValue3, 7);
    EXPECT_TRUE(record.flags & kRecordFlagEcmInUse);
}

// Digits the main program left during a call go to the modem once, as the call's next tones.
TEST_F(EngineLine, DigitsTheMainProgramLeftAreTakenForTheCall) {
    LineFaxPort port(ctx_);
    fax::FaxLink link(port, ctx_->faxSession);
    ModemCallLine line(link);
    EXPECT_EQ(line.TakePendingDtmf(), "");
    AppendDtmfText(ctx_->statusRecord, "12#");
    EXPECT_EQ(line.TakePendingDtmf(), "12#");
    EXPECT_EQ(line.TakePendingDtmf(), "");
    // Taking the digits also clears the waiting flag.
    EXPECT_EQ(ctx_->statusRecord->flags & kRecordFlagDtmfWaiting, 0u);
}

TEST_F(EngineLine, RingsAndTheCallerReachTheLine) {
    LineFaxPort port(ctx_);
    fax::FaxLink link(port, ctx_->faxSession);
    ModemCallLine line(link);
    line.AnnounceRing(1, 3);
    // The ring's number is added to the base code, so ring 1 shows as kStatusNoRing + 1.
    EXPECT_EQ(ctx_->statusRecord->statusCode, kStatusNoRing + 1);
    EXPECT_EQ(ctx_->statusRecord->callValues[kCallValueRingsToAnswer], 3);
    EXPECT_EQ(ctx_->ringCount, 1);
    line.CallerIdentified(CallerId{"[5557654]", "IVANOV", "1217", "0930", ""});
    EXPECT_EQ(ctx_->callerId.number, "[5557654]");
    EXPECT_EQ(ctx_->callerId.name, "IVANOV");
}

}  // namespace
}  // namespace voice
