// The Class 1 receiver against a scripted sender: its answer to each training check and page,
// what stays in the received document, and which result each way of ending leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kxdrv32/fax/class1_sessions.h"
#include "kxdrv32/fax/hdlc_frames.h"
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

// A speed index, not a rate. The tests give the others as plain numbers: 2 is 7200, 4 is 12000 and
// 5 is 14400.
constexpr int k9600 = 3;

// A training check whose longest run of zeros is `run` bytes, `total` bytes long.
Bytes TrainingCheck(int run, int total) {
    Bytes tcf(static_cast<size_t>(total), 0x00);
    // Puts a nonzero byte after each run of zeros. A run of 359 in 1800 bytes sets bytes 359, 719,
    // 1079 and so on, and so never leaves more than 359 zeros together. With `run` equal to
    // `total` the loop does nothing and the check is all zeros.
    for (int at = run; at < total; at += run + 1) tcf[static_cast<size_t>(at)] = 0x01;
    return tcf;
}

// A page of `rows` pattern rows, coded as a sender puts it on the line.
Bytes Page(int rows, int seed = 0) {
    test::PageRows pageRows;
    for (int y = 0; y < rows; ++y) {
        test::Row row(216, 0);
        // Two marks wander over the 216 bytes of a row, so each row differs from the one before,
        // and the remainder keeps them inside it. `seed` moves the first mark only, which is
        // enough to tell a repeated page from the copy it replaces. Where both fall on one byte,
        // as in row 25 with seed 0, the second wins.
        row[static_cast<size_t>((y * 7 + seed) % 216)] = 0xF0;
        row[static_cast<size_t>((y * 3 + 100) % 216)] = 0x3C;
        pageRows.push_back(row);
    }
    return test::CodedRows(pageRows, 0, true);
}

// A test first queues in `modem.receptions` all that the sender will put on the line, in call
// order, then runs the whole session in one call, and only afterwards looks at the frames sent,
// the pages kept and the result. A missing or misplaced entry therefore shifts everything the
// receiver hears after it.
class Class1Receiving : public ::testing::Test {
protected:
    Class1Receiving() {
        InitT30FrameTemplates(session);
        session.ModemMaxRecvCode = SpeedCode(5);
        call.receivePages = &pages;
        call.settings.localId = "ENGINE 2";
        // With this on, a bad training is answered with FTT at any rate. The tests of the lower
        // offer turn it off again.
        call.settings.fttOn = 1;
    }

    // What a sender transmits before each training: its identification, then the DCS with the
    // rate.
    void Sender(int speedIndex) {
        modem.receptions.push_back(Reception::Frame(IdFrame(FCF_TSI, "SENDER")));
        modem.receptions.push_back(Reception::Frame(test::DcsFor(speedIndex)));
    }
    // The default of 1800 bytes is 1.5 s at 9600 bit/s: 9600 * 1.5 / 8. The same time is 1350
    // bytes at 7200 and 2700 at 14400, which is why tests at other rates pass their own sizes.
    void Training(int run = 1800, int total = 1800) { modem.receptions.push_back(Reception::Data(TrainingCheck(run, total))); }
    void PageData(int rows, int seed = 0) { modem.receptions.push_back(Reception::Data(Page(rows, seed))); }
    // Queues one bare frame for each code, with the X bit set as a calling station sends it.
    void Then(std::initializer_list<uint8_t> frames) {
        for (uint8_t fcf : frames) modem.receptions.push_back(Reception::Frame(Frame(fcf | FCF_X_BIT)));
    }

    int Receive() { return Class1Receive(call, kReceiveAnswerPrepared); }

    // One count for each document, so {2} is a single file of two pages and {1, 1} two files of
    // one page.
    std::vector<size_t> KeptPages() const {
        std::vector<size_t> counts;
        for (const auto& document : pages.documents) counts.push_back(document.pages.size());
        return counts;
    }

    faxsim::TempFolder folder;
    test::ScriptedModem modem;
    FaxSessionParams session;
    // The order of these members matters: the link refers to the modem and the session, the line
    // and the pages to the link, and the call to the link and the line. Each must be constructed
    // after what it refers to and is destroyed before it.
    FaxLink link{modem, session};
    test::BenchLine line{link};
    test::RawReceivePages pages{link, folder.Path()};
    FaxCall call{link, line};
};

TEST_F(Class1Receiving, APageWithItsEopIsAnsweredAndTheCallEndsNormally) {
    Sender(k9600);
    Training();
    PageData(40);
    Then({FCF_EOP, FCF_DCN});
    EXPECT_EQ(Receive(), 0);
    EXPECT_EQ(link.sessionResult, kResultOk);
    EXPECT_EQ(call.pagesDone, 1);
    // The last page is confirmed with RTP as long as `mcfOn` is not set; the next test sets it and
    // gets MCF.
    EXPECT_EQ(modem.SentFcfs(), (std::vector<uint8_t>{FCF_CSI, FCF_DIS, FCF_CFR, FCF_RTP}));
    EXPECT_EQ(modem.sentFrames[0][2], FCF_CSI) << "no X bit for the called station";
    EXPECT_EQ(KeptPages(), (std::vector<size_t>{1}));
    EXPECT_STREQ(session.RemoteId, "              SENDER");
    EXPECT_TRUE(line.hungUp);
}

TEST_F(Class1Receiving, WithMcfOnTheLastPageIsConfirmedWithMcf) {
    call.settings.mcfOn = 1;
    Sender(k9600);
    Training();
    PageData(40);
    Then({FCF_EOP, FCF_DCN});
    EXPECT_EQ(Receive(), 0);
    EXPECT_EQ(modem.SentFcfs().back(), FCF_MCF);
}

TEST_F(Class1Receiving, TheTrainingCheckNeedsItsShareOfZeros) {
    // 9600 bit/s: 25 % of 1440 bytes.
    struct Case {
        int run;
        uint8_t answer;
    } cases[] = {{359, FCF_FTT}, {360, FCF_CFR}};
    for (const Case& c : cases) {
        // The modem keeps both its script and the frames sent, so each case needs a new one, with
        // a link, line and call of its own around it. Only the session is shared, and its
        // templates are set up again below.
        test::ScriptedModem fresh;
        FaxLink freshLink{fresh, session};
        test::BenchLine freshLine{freshLink};
        test::RawReceivePages freshPages{freshLink, folder.Path()};
        FaxCall freshCall{freshLink, freshLine};
        freshCall.receivePages = &freshPages;
        freshCall.settings.fttOn = 1;
        InitT30FrameTemplates(session);
        fresh.receptions.push_back(Reception::Frame(test::DcsFor(k9600)));
        fresh.receptions.push_back(Reception::Data(TrainingCheck(c.run, 1800)));
        Class1Receive(freshCall, kReceiveAnswerPrepared);
        std::vector<uint8_t> fcfs = fresh.SentFcfs();
        ASSERT_GE(fcfs.size(), 2u);
        // No local identification is set on this call, so no CSI goes out: the DIS is frame 0 and
        // the answer to the training is frame 1.
        EXPECT_EQ(fcfs[1], c.answer) << c.run;
        char logged[64];
        std::snprintf(logged, sizeof logged, "%d(360)/1800 Bytes in the TCF received", c.run);
        EXPECT_TRUE(fresh.Logged(logged)) << c.run;
    }
}

TEST_F(Class1Receiving, ABadTrainingBelow12000IsAnsweredWithALowerOfferUnlessFttIsOn) {
    call.settings.fttOn = 0;
    session.FttMode = 0;
    Sender(k9600);
    // A run of 100 zeros is well below the 360 needed at 9600.
    Training(100, 1800);
    Sender(2);
    Training();
    PageData(40);
    Then({FCF_EOP, FCF_DCN});
    EXPECT_EQ(Receive(), 0);
    // The second CSI and DIS stand where an FTT would otherwise be, and the sender then trains
    // again at 7200.
    EXPECT_EQ(modem.SentFcfs(), (std::vector<uint8_t>{FCF_CSI, FCF_DIS, FCF_CSI, FCF_DIS, FCF_CFR, FCF_RTP}));
}

TEST_F(Class1Receiving, ABadTrainingAt14400IsAnsweredWithFtt) {
    call.settings.fttOn = 0;
    session.FttMode = 0;
    Sender(5);
    Training(100, 2700);
    Sender(4);
    Training(2700, 2700);
    PageData(40);
    Then({FCF_EOP, FCF_DCN});
    EXPECT_EQ(Receive(), 0);
    // At 14400 the FTT goes out even with the setting off. The DIS is not repeated, and the sender
    // comes back with 12000.
    EXPECT_EQ(modem.SentFcfs(), (std::vector<uint8_t>{FCF_CSI, FCF_DIS, FCF_FTT, FCF_CFR, FCF_RTP}));
}

TEST_F(Class1Receiving, ABadPageIsRefusedAndLeavesTheDocument) {
    Sender(k9600);
    Training();
    PageData(40);
    Then({FCF_MPS});
    PageData(6, 1);  // too few lines: a bad page
    Then({FCF_MPS});
    Sender(2);  // the sender trains again and repeats the page
    Training(1350, 1350);
    PageData(40, 2);
    Then({FCF_EOP, FCF_DCN});
    EXPECT_EQ(Receive(), 0);
    // RTN answers the short page, and the CFR after it belongs to the new training, without
    // another DIS in between.
    EXPECT_EQ(modem.SentFcfs(), (std::vector<uint8_t>{FCF_CSI, FCF_DIS, FCF_CFR, FCF_MCF, FCF_RTN, FCF_CFR, FCF_RTP}));
    ASSERT_EQ(KeptPages(), (std::vector<size_t>{2})) << "the refused copy is not kept beside the good one";
    EXPECT_EQ(pages.documents[0].pages[1], Page(40, 2));
    EXPECT_EQ(call.pagesDone, 2);
}

TEST_F(Class1Receiving, EachPageIsReceivedInsideAViewOfItsOwnAndPrintedAfterIt) {
    Sender(k9600);
    Training();
    PageData(40);
    Then({FCF_MPS});
    PageData(6, 1);  // too few lines for the page to be kept, enough to be printed
    Then({FCF_MPS});
    Sender(2);
    Training(1350, 1350);
    PageData(40, 2);
    Then({FCF_EOP, FCF_DCN});
    EXPECT_EQ(Receive(), 0);
    // The refused page and its repetition are both printed as page 2: the number moves on only
    // when a page is kept.
    EXPECT_EQ(line.pageEvents, (std::vector<std::string>{"view", "view end", "print 1", "view", "view end", "print 2",
                                                         "view", "view end", "print 2"}));
}

TEST_F(Class1Receiving, ASenderThatTrainsAgainInsteadOfEndingThePageGetsItAgain) {
    Sender(k9600);
    Training();
    PageData(40);
    Then({FCF_MPS});
    PageData(40, 1);
    modem.receptions.push_back(Reception::Frame(test::DcsFor(k9600)));  // instead of MPS
    Training();
    PageData(40, 2);
    Then({FCF_EOP, FCF_DCN});
    EXPECT_EQ(Receive(), 0);
    ASSERT_EQ(KeptPages(), (std::vector<size_t>{2}));
    // The seeds tell the copies apart: the page sent with seed 1 was never ended by a post-page
    // command and is dropped for the one with seed 2.
    EXPECT_EQ(pages.documents[0].pages[1], Page(40, 2));
}

TEST_F(Class1Receiving, ThreePagesWithoutCarrierEndTheCallWithTooManyErrors) {
    Sender(k9600);
    for (int i = 0; i < 3; ++i) {
        // The first round has its DCS from `Sender`; the later ones need another, because the
        // sender trains again after each RTN.
        if (i > 0) modem.receptions.push_back(Reception::Frame(test::DcsFor(k9600)));  // after RTN
        Training();
        modem.receptions.push_back(Reception::Silence());  // no carrier for the page
        Then({FCF_MPS});
    }
    EXPECT_EQ(Receive(), kSessionFailed);
    EXPECT_EQ(link.sessionResult, kResultTooManyErrors);
    std::vector<uint8_t> fcfs = modem.SentFcfs();
    // Only the first two failures are answered with RTN; the third ends the call instead.
    EXPECT_EQ(std::count(fcfs.begin(), fcfs.end(), FCF_RTN), 2);
    EXPECT_TRUE(pages.documents.empty());
}

TEST_F(Class1Receiving, AProcedureInterruptIsAnsweredLikeAnEndOfProcedure) {
    Sender(k9600);
    Training();
    PageData(40);
    Then({FCF_PRI_EOM, FCF_DCN});
    EXPECT_EQ(Receive(), 0);
    EXPECT_EQ(modem.SentFcfs().back(), FCF_RTP);
    // The code is kept as EOP although the frame was PRI-EOM, so the receiver confirms the last
    // page and does not go back to its DIS as it does after EOM.
    EXPECT_EQ(session.PostPageCode, FCF_EOP);
}

TEST_F(Class1Receiving, TwoDocumentsOfACallGoIntoTwoFilesEachWithItsRecord) {
    Sender(k9600);
    Training();
    PageData(40);
    Then({FCF_EOM});
    modem.receptions.push_back(Reception::Silence());  // the sender waits for our DIS
    Sender(k9600);
    Training();
    PageData(40, 1);
    Then({FCF_EOP, FCF_DCN});
    EXPECT_EQ(Receive(), 0);
    EXPECT_EQ(modem.SentFcfs(),
              (std::vector<uint8_t>{FCF_CSI, FCF_DIS, FCF_CFR, FCF_MCF, FCF_CSI, FCF_DIS, FCF_CFR, FCF_RTP}));
    EXPECT_EQ(KeptPages(), (std::vector<size_t>{1, 1}));
    // Only the document closed by the EOM gets its record during the session, so one entry is
    // right for two files.
    ASSERT_EQ(line.documentsEnded.size(), 1u);
    EXPECT_EQ(line.documentsEnded[0].file, pages.documents[0].path);
    EXPECT_EQ(line.documentsEnded[0].result, kResultOk);
    EXPECT_EQ(call.documentsDone, 1);
    // The first document is kept (and so converted where the settings ask) before its record is
    // made; the last one is the session end's.
    ASSERT_GE(line.documentSteps.size(), 2u);
    EXPECT_EQ(line.documentSteps[0], "kept " + pages.documents[0].path);
    EXPECT_EQ(line.documentSteps[1], "ended " + pages.documents[0].path);
}

TEST_F(Class1Receiving, ADcnBeforeAnyPageIsNoFaxConnection) {
    Then({FCF_DCN});
    EXPECT_EQ(Receive(), kSessionFailed);
    // A station that was heard but left before a page differs from a silent line, which the next
    // test expects as no answer from a fax.
    EXPECT_EQ(link.sessionResult, kResultNoFaxConnection);
    EXPECT_TRUE(pages.documents.empty());
}

TEST_F(Class1Receiving, ALineWithoutAnyFrameIsNoAnswerFromAFax) {
    EXPECT_EQ(Receive(), kSessionFailed);
    EXPECT_EQ(link.sessionResult, kResultNoFaxAnswer);
    std::vector<uint8_t> fcfs = modem.SentFcfs();
    EXPECT_EQ(std::count(fcfs.begin(), fcfs.end(), FCF_DIS), 6) << "six DIS, then it gives up";
}

TEST_F(Class1Receiving, NoCarrierAfterTheAnswerIsNoAnswerFromAFax) {
    modem.answerToAta = "NO CARRIER";
    EXPECT_EQ(Receive(), kSessionFailed);
    EXPECT_EQ(link.sessionResult, kResultNoFaxAnswer) << "not the text of a refused command";
    EXPECT_TRUE(modem.SentFcfs().empty());
}

TEST_F(Class1Receiving, AModemThatRefusesTheAnswerCommandSaysSo) {
    modem.answerToAta = "ERROR";
    EXPECT_EQ(Receive(), kSessionFailed);
    EXPECT_EQ(link.sessionResult, kResultErrorAnswer);
}

TEST_F(Class1Receiving, ACallerThatPollsGetsThePollingFileOnTheSameCall) {
    std::string polled = folder.File("polled.tif");
    ASSERT_TRUE(test::WritePatternTiff(polled, 1, 24));
    test::TiffSendPages sendPages{link};
    call.sendPages = &sendPages;
    call.settings.pollingFile = polled;
    modem.receptions.push_back(Reception::Frame(IdFrame(FCF_CIG, "POLLER")));
    modem.receptions.push_back(Reception::Frame(test::V17Dis()));
    // A DTC carries the same capabilities as a DIS, so changing the code at index 2 is enough to
    // turn the ready-made frame into a poll.
    modem.receptions.back().bytes[2] = FCF_DTC;
    // The roles are now reversed: CFR is the caller's answer to our training, and MCF its answer
    // to our EOP.
    Then({FCF_CFR, FCF_MCF});
    EXPECT_EQ(Receive(), kSessionTurnedAround);
    EXPECT_EQ(link.sessionResult, kResultOk);
    EXPECT_EQ(modem.SentFcfs(), (std::vector<uint8_t>{FCF_CSI, FCF_DIS, FCF_TSI, FCF_DCS, FCF_EOP, FCF_DCN}));
    ASSERT_EQ(sendPages.loaded.size(), 1u);
    EXPECT_EQ(sendPages.loaded[0].first, polled);
}

// Polling: this station calls, the called one holds the document. The pages received on the
// turned-around call are the ones the record counts.
TEST_F(Class1Receiving, APollCountsThePagesItReceived) {
    modem.receptions.push_back(Reception::Frame(IdFrame(FCF_CSI, "POLLED")));
    modem.receptions.push_back(Reception::Frame(test::V17Dis()));
    Sender(k9600);
    Training();
    PageData(40);
    Then({FCF_EOP, FCF_DCN});
    // The pages arrive through `receivePages` although the session began as a sending one, and the
    // list of files to send is empty.
    EXPECT_EQ(Class1Send(call, 1, kSendPoll, "5551234", {}), kSessionTurnedAround);
    EXPECT_EQ(link.sessionResult, kResultOk);
    EXPECT_EQ(KeptPages(), std::vector<size_t>{1});
    EXPECT_EQ(call.pagesDone, 1);
}

}  // namespace
}  // namespace fax
