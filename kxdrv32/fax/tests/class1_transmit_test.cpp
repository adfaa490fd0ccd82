// The Class 1 transmitter against a scripted receiver: what it sends in answer to each verdict,
// and which result each way of ending leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kxdrv32/fax/class1_sessions.h"
#include "kxdrv32/fax/hdlc_frames.h"
#include "kxdrv32/fax/session_parameters.h"
#include "kxdrv32/fax/t30_protocol.h"
#include "kxdrv32/fax/tests/scripted_modem.h"
#include "kxdrv32/fax/tests/session_bench.h"
#include "tools/faxsim/faxsim_client.h"

namespace fax {
namespace {

using test::Bytes;
using test::Frame;
using test::IdFrame;
using test::Reception;

Reception Received(uint8_t fcf) { return Reception::Frame(Frame(fcf)); }

// The rate bits of every DCS sent, in order.
std::vector<int> DcsRates(const test::ScriptedModem& modem) {
    std::vector<int> rates;
    for (const Bytes& frame : modem.sentFrames)
        if (frame.size() > 4 && (frame[2] & ~FCF_X_BIT) == FCF_DCS) rates.push_back(BitRateOfIndex(DcsRateIndex(frame) & 0x7F));
    return rates;
}

class Class1Transmit : public ::testing::Test {
protected:
    Class1Transmit() {
        InitT30FrameTemplates(session);
        session.ModemMaxSendCode = SpeedCode(5);
        call.sendPages = &pages;
        call.settings.localId = "ENGINE 1";
    }

    std::string Document(const std::string& name, int pageCount) {
        std::string path = folder.File(name);
        EXPECT_TRUE(test::WritePatternTiff(path, pageCount, 24));
        return path;
    }

    // The called fax answers with CSI and DIS.
    void RemoteAnswers() {
        modem.receptions.push_back(Reception::Frame(IdFrame(FCF_CSI, "REMOTE")));
        modem.receptions.push_back(Reception::Frame(test::V17Dis()));
    }
    void Then(std::initializer_list<uint8_t> verdicts) {
        for (uint8_t fcf : verdicts) modem.receptions.push_back(Received(fcf));
    }

    int Send(const std::vector<std::string>& documents) {
        return Class1Send(call, 1, kSendDial, "5551234", documents);
    }

    faxsim::TempFolder folder;
    test::ScriptedModem modem;
    FaxSessionParams session;
    FaxLink link{modem, session};
    test::BenchLine line{link};
    test::TiffSendPages pages{link};
    FaxCall call{link, line};
};

TEST_F(Class1Transmit, APageConfirmedWithMcfEndsWithDcnAndSuccess) {
    std::string document = Document("a.tif", 1);
    RemoteAnswers();
    Then({FCF_CFR, FCF_MCF});
    EXPECT_EQ(Send({document}), 0);
    EXPECT_EQ(link.sessionResult, kResultOk);
    EXPECT_EQ(call.pagesDone, 1);
    EXPECT_EQ(modem.SentFcfs(), (std::vector<uint8_t>{FCF_TSI, FCF_DCS, FCF_EOP, FCF_DCN}));
    EXPECT_EQ(DcsRates(modem), (std::vector<int>{14400}));
    EXPECT_EQ(modem.sentFrames[1][2], FCF_DCS | FCF_X_BIT) << "the caller's X bit";
    EXPECT_TRUE(line.hungUp);
}

TEST_F(Class1Transmit, APageRefusedOnceIsSentAgainOneRateLowerAndCounts) {
    std::string document = Document("a.tif", 1);
    RemoteAnswers();
    Then({FCF_CFR, FCF_RTN, FCF_CFR, FCF_MCF});
    EXPECT_EQ(Send({document}), 0);
    EXPECT_EQ(call.pagesDone, 1);
    EXPECT_EQ(DcsRates(modem), (std::vector<int>{14400, 12000}));
    EXPECT_EQ(modem.SentFcfs(), (std::vector<uint8_t>{FCF_TSI, FCF_DCS, FCF_EOP, FCF_DCS, FCF_EOP, FCF_DCN}));
    ASSERT_EQ(pages.loaded.size(), 2u);
    EXPECT_EQ(pages.loaded[1].second, 1) << "the same page again";
}

TEST_F(Class1Transmit, APageRefusedBeyondItsRepeatsIsNotCountedAsSent) {
    struct Case {
        const char* name;
        int pageCount;
        std::initializer_list<uint8_t> verdicts;
        int confirmed;
        std::vector<uint8_t> frames;
    } cases[] = {
        {"the only page", 1, {FCF_CFR, FCF_RTN, FCF_CFR, FCF_RTN}, 0,
         {FCF_TSI, FCF_DCS, FCF_EOP, FCF_DCS, FCF_EOP, FCF_DCN}},
        {"the first of two", 2, {FCF_CFR, FCF_RTN, FCF_CFR, FCF_RTN, FCF_CFR, FCF_MCF}, 1,
         {FCF_TSI, FCF_DCS, FCF_MPS, FCF_DCS, FCF_MPS, FCF_DCS, FCF_EOP, FCF_DCN}},
        {"refused with PIN", 1, {FCF_CFR, FCF_PIN, FCF_CFR, FCF_PIN}, 0,
         {FCF_TSI, FCF_DCS, FCF_EOP, FCF_DCS, FCF_EOP, FCF_DCN}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedModem fresh;
        FaxLink freshLink{fresh, session};
        test::BenchLine freshLine{freshLink};
        test::TiffSendPages freshPages{freshLink};
        FaxCall freshCall{freshLink, freshLine};
        freshCall.sendPages = &freshPages;
        freshCall.settings.localId = "ENGINE 1";
        InitT30FrameTemplates(session);
        fresh.receptions.push_back(Reception::Frame(IdFrame(FCF_CSI, "REMOTE")));
        fresh.receptions.push_back(Reception::Frame(test::V17Dis()));
        for (uint8_t fcf : c.verdicts) fresh.receptions.push_back(Received(fcf));
        std::string document = Document("r.tif", c.pageCount);
        EXPECT_EQ(Class1Send(freshCall, 1, kSendDial, "1", {document}), kSessionFailed);
        EXPECT_EQ(freshLink.sessionResult, kResultTooManyErrors);
        EXPECT_EQ(freshCall.pagesDone, c.confirmed);
        EXPECT_EQ(fresh.SentFcfs(), c.frames);
    }
}

TEST_F(Class1Transmit, RepeatsOfARefusedPageAlternateTheRotationWhenAsked) {
    std::string document = Document("a.tif", 1);
    call.settings.maxPagesRep = 2;
    call.settings.rtnRotatePage = 1;
    RemoteAnswers();
    Then({FCF_CFR, FCF_RTN, FCF_CFR, FCF_RTN, FCF_CFR, FCF_MCF});
    std::vector<int> rotations;
    struct RecordingPages : test::TiffSendPages {
        using TiffSendPages::TiffSendPages;
        int LoadPage(const std::string& file, int page) override {
            rotations->push_back(session->RotatePage);
            return TiffSendPages::LoadPage(file, page);
        }
        std::vector<int>* rotations = nullptr;
        FaxSessionParams* session = nullptr;
    } recording{link};
    recording.rotations = &rotations;
    recording.session = &session;
    call.sendPages = &recording;
    EXPECT_EQ(Send({document}), 0);
    EXPECT_EQ(rotations, (std::vector<int>{0, 1, 0}));
}

TEST_F(Class1Transmit, AnAnswerToThePageThatIsNoVerdictEndsInFailureAfterFiveTries) {
    std::string document = Document("a.tif", 1);
    RemoteAnswers();
    Then({FCF_CFR, FCF_CRP, FCF_CRP, FCF_CRP, FCF_CRP, FCF_CRP});
    EXPECT_EQ(Send({document}), kSessionFailed);
    EXPECT_EQ(link.sessionResult, kResultDisconnected);
    EXPECT_EQ(call.pagesDone, 0);
    std::vector<uint8_t> fcfs = modem.SentFcfs();
    EXPECT_EQ(std::count(fcfs.begin(), fcfs.end(), FCF_EOP), 5);
    EXPECT_EQ(fcfs.back(), FCF_DCN);
}

TEST_F(Class1Transmit, ADcnInsteadOfAVerdictOnTheLastPageIsADisconnection) {
    std::string document = Document("a.tif", 1);
    RemoteAnswers();
    Then({FCF_CFR, FCF_DCN});
    EXPECT_EQ(Send({document}), kSessionFailed);
    EXPECT_EQ(link.sessionResult, kResultDisconnected);
    EXPECT_EQ(call.pagesDone, 0);
}

TEST_F(Class1Transmit, TheSecondDocumentWaitsForTheReceiversDis) {
    std::string first = Document("a.tif", 1);
    std::string second = Document("b.tif", 1);
    RemoteAnswers();
    Then({FCF_CFR, FCF_MCF});
    RemoteAnswers();  // phase B again after MCF to EOM
    Then({FCF_CFR, FCF_MCF});
    EXPECT_EQ(Send({first, second}), 0);
    EXPECT_EQ(modem.SentFcfs(), (std::vector<uint8_t>{FCF_TSI, FCF_DCS, FCF_EOM, FCF_TSI, FCF_DCS, FCF_EOP, FCF_DCN}));
    EXPECT_TRUE(modem.receptions.empty()) << "CSI and DIS were read before the second DCS";
    ASSERT_EQ(line.documentsEnded.size(), 1u);
    EXPECT_EQ(line.documentsEnded[0].file, first);
    EXPECT_EQ(line.documentsEnded[0].result, kResultOk);
    EXPECT_EQ(line.documentsEnded[0].pages, 1);
    EXPECT_EQ(call.currentDocument, second);
    EXPECT_EQ(call.pagesDone, 1);
}

TEST_F(Class1Transmit, DocumentsACallDidNotReachAreReportedAsNotSent) {
    std::string first = Document("a.tif", 1);
    std::string second = Document("b.tif", 1);
    std::string third = Document("c.tif", 1);
    RemoteAnswers();
    Then({FCF_CFR, FCF_DCN});
    EXPECT_EQ(Send({first, second, third}), kSessionFailed);
    EXPECT_EQ(call.currentDocument, first);
    ASSERT_EQ(line.documentsEnded.size(), 2u);
    EXPECT_EQ(line.documentsEnded[0].file, second);
    EXPECT_EQ(line.documentsEnded[0].result, kResultDisconnected);
    EXPECT_EQ(line.documentsEnded[0].pages, 0);
    EXPECT_EQ(line.documentsEnded[1].file, third);
}

TEST_F(Class1Transmit, FttLowersTheRateDownToTheLowestAndTheThirdThereFails) {
    std::string document = Document("a.tif", 1);
    RemoteAnswers();
    for (int i = 0; i < 8; ++i) Then({FCF_FTT});
    EXPECT_EQ(Send({document}), kSessionFailed);
    EXPECT_EQ(link.sessionResult, kResultNoFaxConnection);
    EXPECT_EQ(DcsRates(modem), (std::vector<int>{14400, 12000, 9600, 7200, 4800, 2400, 2400, 2400}));
}

TEST_F(Class1Transmit, TheTrainingCheckIsOneAndAHalfSecondsOfZerosAtTheRate) {
    std::string document = Document("a.tif", 1);
    modem.receptions.push_back(Reception::Frame(Frame(FCF_DIS, {0x00, 0x46, 0x70})));  // V.29 only
    Then({FCF_CFR, FCF_MCF});
    EXPECT_EQ(Send({document}), 0);
    ASSERT_GE(modem.sentData.size(), 1u);
    EXPECT_EQ(modem.sentData[0].size(), 2u + 1800u);
    EXPECT_EQ(modem.sentData[0][0], 0xFF);
    EXPECT_EQ(modem.sentData[0][2], 0x00);
    EXPECT_TRUE(modem.Logged("1802 Bytes in the TCF transmitted"));
}

TEST_F(Class1Transmit, WithoutALocalIdNoTsiGoesOut) {
    std::string document = Document("a.tif", 1);
    call.settings.localId.clear();
    RemoteAnswers();
    Then({FCF_CFR, FCF_MCF});
    EXPECT_EQ(Send({document}), 0);
    EXPECT_EQ(modem.SentFcfs(), (std::vector<uint8_t>{FCF_DCS, FCF_EOP, FCF_DCN}));
}

TEST_F(Class1Transmit, NoAnswerFromTheCalledNumberIsNoAnswerFromAFax) {
    std::string document = Document("a.tif", 1);
    struct Case {
        int32_t dialResult;
        bool answered, faxTone;
        int32_t result;
    } cases[] = {
        {kResultNoAnswer, false, false, kResultNoFaxAnswer},
        {kResultNoAnswer, true, false, kResultNoFaxAfterAnswer},
        {kResultNoAnswer, false, true, kResultNoFaxConnection},
        {kResultBusy, false, false, kResultBusy},
        {kResultBusy, false, true, kResultNoFaxConnection},
    };
    for (const Case& c : cases) {
        struct DialFails : test::BenchLine {
            using BenchLine::BenchLine;
            int WaitDialResult(int) override {
                *result = code;
                return 1;
            }
            int32_t* result = nullptr;
            int32_t code = 0;
        } failing{link};
        failing.result = &link.sessionResult;
        failing.code = c.dialResult;
        FaxCall failingCall{link, failing};
        failingCall.sendPages = &pages;
        session.CallAnswered = c.answered;
        session.FaxToneDuringIntro = c.faxTone;
        EXPECT_EQ(Class1Send(failingCall, 1, kSendDial, "5551234", {document}), kSessionFailed);
        EXPECT_EQ(link.sessionResult, c.result) << c.dialResult << " " << c.answered << c.faxTone;
    }
}

TEST(TurnaroundResult, IsStoredOnceAndNeverOverwritesAStoredResult) {
    struct Case {
        int32_t stored;
        int returned;
        int32_t result;
        bool errorCommandKept;
    } cases[] = {
        {kResultOk, 0, kResultOk, false},
        {kResultNoFaxAnswer, kSessionFailed, kResultNoFaxAnswer, false},
        {kResultOk, kPortErrorAnswer, kResultErrorAnswer, true},
        {kResultOk, kPortTimeout, kResultInputTimeout, true},
        {kResultNoFaxConnection, kPortErrorAnswer, kResultNoFaxConnection, false},
        {kResultDisconnected, kSessionEndedByRemote, kResultDisconnected, false},
        {kResultOk, kPortAbort, kResultUserAbort, false},
        {kResultDisconnected, kPortAbort, kResultDisconnected, false},
    };
    for (const Case& c : cases) {
        test::ScriptedModem modem;
        FaxSessionParams session;
        FaxLink link{modem, session};
        FaxLine line;
        FaxCall call{link, line};
        link.sessionResult = c.stored;
        link.lastCommand = "AT+FRH=3";
        TakeTurnaroundResult(call, c.returned);
        EXPECT_EQ(link.sessionResult, c.result) << c.stored << " " << c.returned;
        EXPECT_EQ(call.errorCommand.empty(), !c.errorCommandKept) << c.stored << " " << c.returned;
    }
}

}  // namespace
}  // namespace fax
