// The Class 2 and 2.0 sessions against a scripted modem: what they send in answer to each report,
// and which result each way of ending leaves.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "kxdrv32/fax/class2_sessions.h"
#include "kxdrv32/fax/hdlc_frames.h"
#include "kxdrv32/fax/row_routines.h"
#include "kxdrv32/fax/session_parameters.h"
#include "kxdrv32/fax/t30_protocol.h"
#include "kxdrv32/fax/tests/script_port.h"
#include "kxdrv32/fax/tests/session_bench.h"
#include "tools/faxsim/faxsim_client.h"

namespace fax {
namespace {

// Whole calls run through Class2FamilySend and Class2FamilyReceive on a modem that replays queued
// answers. A command picks its answer by prefix, and page data releases one when its end mark is
// written; the session reads both back as modem input. The answers must be queued before the
// session function is called, because it returns only when the call is over. The tests then look
// at the return value, link.sessionResult, call.pagesDone, the recorded commands and marks, and
// what the line and page stores collected.
constexpr Class2Dialect k2 = Class2Dialect::kClass2;
constexpr Class2Dialect k20 = Class2Dialect::kClass20;

// A Class 2 modem as a script: each command that begins with a scripted prefix gets that
// prefix's next answer (the last one stays), every other command OK; the end of page data the
// session writes (DLE ETX, or a Class 2.0 DLE mark) gets the next page-end answer.
class Class2Modem : public ScriptPort {
public:
    // Repeated calls with one prefix line up answers for successive commands, so the order of the
    // calls is the order of the conversation.
    void On(const std::string& prefix, std::string answer) { scripted_[prefix].push_back(std::move(answer)); }
    void OnPageEnd(std::string answer) { pageEnds_.push_back(std::move(answer)); }

    // Replaces the base method entirely and therefore records the command itself. It returns 0 in
    // either case: a refusal is played as answer text, not as a failed write.
    int SendCommand(std::string_view text) override {
        commands.emplace_back(text);
        const std::string* best = nullptr;
        std::deque<std::string>* queue = nullptr;
        // The longest matching prefix wins whatever the map's order, so an answer for "AT+FET=2"
        // would be preferred to one for "AT+FET". Keys are unique, so two matches cannot have
        // equal length.
        for (auto& [prefix, answers] : scripted_)
            if (text.substr(0, prefix.size()) == prefix && (!best || prefix.size() > best->size())) {
                best = &prefix;
                queue = &answers;
            }
        if (!queue) {
            Send("\r\nOK\r\n");
            return 0;
        }
        Send(queue->front());
        // The last answer is kept, so one On call serves a command that is repeated for every
        // page.
        if (queue->size() > 1) queue->pop_front();
        return 0;
    }

    // Undoes the DLE shielding byte by byte. DLE DLE is one data byte of value DLE and the page
    // goes on; DLE with another code ends the page, which is stored together with that code. For
    // example A, DLE, DLE, B, DLE, ETX gives the page A, DLE, B and the mark ETX.
    int WriteBytes(std::span<const uint8_t> bytes) override {
        for (uint8_t b : bytes) {
            if (dle_) {
                dle_ = false;
                if (b == DLE) {
                    page_.push_back(DLE);
                    continue;
                }
                marks.push_back(b);
                pages.push_back(page_);
                page_.clear();
                // With no page-end answer queued the modem stays silent after the mark.
                if (!pageEnds_.empty()) {
                    Send(pageEnds_.front());
                    if (pageEnds_.size() > 1) pageEnds_.pop_front();
                }
                continue;
            }
            if (b == DLE) dle_ = true;
            else page_.push_back(b);
        }
        // The raw bytes still go to the base class, shielding included; the reception test reads
        // the ready marks from its written list.
        return ScriptPort::WriteBytes(bytes);
    }

    // The codes after DLE that ended each page's data, and the pages' bytes (DLE undone).
    std::vector<uint8_t> marks;
    std::vector<std::vector<uint8_t>> pages;

    // How many commands began with `prefix`.
    int Count(const std::string& prefix) const {
        // Only a match at position 0 counts. A longer command with the same beginning is included,
        // so "AT+FK" also counts AT+FKS.
        int n = 0;
        for (const std::string& c : commands) n += c.rfind(prefix, 0) == 0;
        return n;
    }

private:
    std::map<std::string, std::deque<std::string>> scripted_;
    std::deque<std::string> pageEnds_;
    // Data since the last end mark. A page that is broken off stays here and does not show up in
    // pages.
    std::vector<uint8_t> page_;
    // Kept between writes, since a DLE may be the last byte of one write and its code the first of
    // the next.
    bool dle_ = false;
};

// One call on a scripted modem: the session, the line, the pages to send and those received.
struct CallBench {
    // The body runs when all members exist, so the call can be given pointers to the page stores
    // beside it. Those pointers refer to this very object, so a CallBench must not be copied or
    // moved.
    CallBench(const std::string& folder, int32_t faxClass) : receivePages(link, folder) {
        session.ModemMaxSendCode = session.ModemMaxRecvCode = SpeedCode(5);
        session.PageLengthCode = 2;
        session.FaxClassInUse = faxClass;
        call.sendPages = &sendPages;
        call.receivePages = &receivePages;
        call.settings.localId = "ENGINE 1";
    }
    Class2Modem modem;
    FaxSessionParams session;
    // Line, page stores and call are all built on this link, so it has to stay declared before
    // them, and after modem and session.
    FaxLink link{modem, session};
    test::BenchLine line{link};
    test::TiffSendPages sendPages{link};
    test::RawReceivePages receivePages;
    FaxCall call{link, line};
};

class Class2Sessions : public ::testing::Test {
protected:

    // Writes 40 rows a page, the number the sending test counts again in the coded data.
    std::string Document(const std::string& name, int pageCount) {
        std::string path = folder.File(name);
        EXPECT_TRUE(test::WritePatternTiff(path, pageCount, 40));
        return path;
    }
    int Send(Class2Dialect dialect, const std::vector<std::string>& documents) {
        // The fixture builds its bench as Class 2, so the class in use has to follow the dialect
        // before the session starts: 2 for Class 2, 3 for Class 2.0.
        session.FaxClassInUse = dialect == k2 ? 2 : 3;
        return Class2FamilySend(call, dialect, 1, kSendDial, "5551234", documents);
    }
    int Receive(Class2Dialect dialect) {
        session.FaxClassInUse = dialect == k2 ? 2 : 3;
        return Class2FamilyReceive(call, dialect, kReceiveAnswer);
    }
    // The called fax answers and the modem reports it.
    void RemoteAnswers(Class2Dialect dialect) {
        modem.On("ATD", dialect == k2 ? "\r\n+FCON\r\n+FCSI:\"REMOTE 2\"\r\n+FDIS:1,5,0,2,0,0,0,0\r\nOK\r\n"
                                      : "\r\n+FCO\r\n+FCI:\"REMOTE 2\"\r\n+FIS:1,5,0,2,0,0,0,0\r\nOK\r\n");
        const std::string dcs = dialect == k2 ? "+FDCS" : "+FCS";
        // One queued answer is enough for a document of several pages, because the last answer
        // stays. The session report comes before CONNECT, so the rate is known before page data
        // goes out.
        modem.On("AT+FDT", "\r\n" + dcs + ":1,5,0,2,0,0,0,0\r\nCONNECT\r\n");
    }

    // Declared first because the bench takes its path; it is also destroyed last, after the
    // objects that were given the path.
    faxsim::TempFolder folder;
    CallBench bench{folder.Path(), 2};
    Class2Modem& modem = bench.modem;
    FaxSessionParams& session = bench.session;
    FaxLink& link = bench.link;
    test::BenchLine& line = bench.line;
    test::TiffSendPages& sendPages = bench.sendPages;
    test::RawReceivePages& receivePages = bench.receivePages;
    FaxCall& call = bench.call;
};

// --- Sending ---

TEST_F(Class2Sessions, Class2SendsEachPageWithAtFetAndEndsAfterTheModemsHangUp) {
    std::string document = Document("a.tif", 2);
    RemoteAnswers(k2);
    modem.OnPageEnd("\r\nOK\r\n");
    // AT+FET=0 announces another page and AT+FET=2 the end of the call, so a document of two pages
    // uses one of each. +FPTS:1 accepts the page, and only the last answer carries the hang-up
    // report.
    modem.On("AT+FET=0", "\r\n+FPTS:1\r\nOK\r\n");
    modem.On("AT+FET=2", "\r\n+FPTS:1\r\n+FHNG:0\r\nOK\r\n");
    EXPECT_EQ(Send(k2, {document}), 0);
    EXPECT_EQ(link.sessionResult, kResultOk);
    EXPECT_EQ(call.pagesDone, 2);
    EXPECT_EQ(modem.Count("AT+FDT"), 2);
    EXPECT_EQ(modem.marks, (std::vector<uint8_t>{ETX, ETX}));
    EXPECT_EQ(modem.Count("AT+FK"), 0) << "the modem ended the call itself";
    EXPECT_STREQ(session.RemoteId, "REMOTE 2");
    ASSERT_EQ(modem.pages.size(), 2u);
    // Each page starts with 80 zero bytes and the first EOL, and holds every row of the page.
    for (const auto& page : modem.pages) {
        // 80 bytes of fill and one byte of EOL must be there before they are indexed below.
        ASSERT_GT(page.size(), 81u);
        EXPECT_EQ(std::vector<uint8_t>(page.begin(), page.begin() + 80), std::vector<uint8_t>(80, 0));
        // The single set bit closes the EOL; the zero bits an EOL needs before it come from the
        // fill.
        EXPECT_EQ(page[80], 0x80);
        EXPECT_EQ(test::ScanMhData(page).lines, 40);
    }
    // The line is put down even though the modem has already ended the call.
    EXPECT_TRUE(line.hungUp);
}

TEST_F(Class2Sessions, Class20MarksEachPagesEndAndReadsItsStatus) {
    std::string document = Document("a.tif", 3);
    RemoteAnswers(k20);
    modem.OnPageEnd("\r\n+FPS:1,0028,0000,0000,0000\r\nOK\r\n");
    modem.OnPageEnd("\r\n+FPS:1,0028,0000,0000,0000\r\nOK\r\n");
    modem.OnPageEnd("\r\n+FPS:1,0028,0000,0000,0000\r\n+FHS:00\r\nOK\r\n");
    EXPECT_EQ(Send(k20, {document}), 0);
    EXPECT_EQ(call.pagesDone, 3);
    // Class 2.0 has the page's outcome asked for by the mark itself: a comma means another page
    // follows, a full stop that this was the last one. There is no AT+FET step, so +FPS comes
    // straight after the mark.
    EXPECT_EQ(modem.marks, (std::vector<uint8_t>{',', ',', '.'}));
    EXPECT_EQ(modem.Count("AT+FKS"), 0);
}

TEST_F(Class2Sessions, ARefusedPageGoesOnceMoreAndASecondRefusalLeavesItNotSent) {
    std::string document = Document("a.tif", 1);
    RemoteAnswers(k2);
    modem.OnPageEnd("\r\nOK\r\n");
    // This answer stays, so the repeated page is refused as well. After two refusals the session
    // gives up with kResultTooManyErrors and counts no page.
    modem.On("AT+FET=2", "\r\n+FPTS:2\r\nOK\r\n");
    EXPECT_EQ(Send(k2, {document}), 1);
    EXPECT_EQ(link.sessionResult, kResultTooManyErrors);
    EXPECT_EQ(call.pagesDone, 0);
    EXPECT_EQ(modem.Count("AT+FDT"), 2);
    ASSERT_EQ(sendPages.loaded.size(), 2u);
    EXPECT_EQ(sendPages.loaded[1].second, 1) << "the same page again";
}

TEST_F(Class2Sessions, APageWithoutAKnownOutcomeIsNotTakenAsSent) {
    struct Case {
        const char* name;
        Class2Dialect dialect;
        const char* pageEnd;
        const char* fet;
    };
    const Case cases[] = {
        {"Class2OkWithoutStatus", k2, "\r\nOK\r\n", "\r\nOK\r\n"},
        {"Class2StrangeStatus", k2, "\r\nOK\r\n", "\r\n+FPTS:9\r\nOK\r\n"},
        // The modem answers AT+FPS? twice without a digit.
        {"Class20NoStatus", k20, "\r\nOK\r\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A bench of its own for each case, so that answers and counts of the case before do not
        // carry over.
        CallBench b(folder.Path(), 2);
        std::string document = Document("b.tif", 2);
        b.modem.On("ATD", "\r\n+FCON\r\n+FDIS:1,5,0,2,0,0,0,0\r\nOK\r\n");
        b.modem.On("AT+FDT", "\r\n+FDCS:1,5,0,2,0,0,0,0\r\nCONNECT\r\n");
        b.modem.OnPageEnd(c.pageEnd);
        // Null for Class 2.0, where the status belongs to the page-end answer and no AT+FET is
        // sent.
        if (c.fet) b.modem.On("AT+FET", c.fet);
        b.modem.On("AT+FPS?", "\r\nOK\r\n");
        EXPECT_EQ(Class2FamilySend(b.call, c.dialect, 1, kSendDial, "5551234", {document}), 1);
        // An OK without a status, or with a number that has no meaning, counts as a lost page. The
        // document has two pages, but the session must stop after the first.
        EXPECT_EQ(b.link.sessionResult, kResultDisconnected);
        EXPECT_EQ(b.call.pagesDone, 0);
        EXPECT_EQ(b.modem.Count(c.dialect == k2 ? "AT+FK" : "AT+FKS"), 1) << "the call is ended from here";
    }
}

TEST_F(Class2Sessions, ASecondDocumentFollowsEomAndOneTheCallDidNotReachIsReportedNotSent) {
    std::string first = Document("a.tif", 1);
    std::string second = Document("b.tif", 1);
    std::string third = Document("c.tif", 1);
    RemoteAnswers(k20);
    modem.OnPageEnd("\r\n+FPS:1\r\nOK\r\n");
    // The second document's data end in a hang-up with a cause and no page status, so its page
    // stays unconfirmed and the third document has no turn.
    modem.OnPageEnd("\r\n+FHS:54\r\n");
    EXPECT_EQ(Send(k20, {first, second, third}), 1);
    // A semicolon ends a document when another follows in the same call. Both marks are semicolons
    // because a third document was still waiting.
    EXPECT_EQ(modem.marks, (std::vector<uint8_t>{';', ';'}));
    EXPECT_EQ(link.sessionResult, kResultDisconnected);
    // The first and third documents are reported while the session runs. The second, in which the
    // call broke, is missing here: it remains currentDocument and takes the session's own result.
    ASSERT_EQ(line.documentsEnded.size(), 2u);
    EXPECT_EQ(line.documentsEnded[0].file, first);
    EXPECT_EQ(line.documentsEnded[0].result, kResultOk);
    EXPECT_EQ(line.documentsEnded[0].pages, 1);
    EXPECT_EQ(line.documentsEnded[1].file, third);
    EXPECT_EQ(line.documentsEnded[1].result, kResultDisconnected);
    EXPECT_EQ(line.documentsEnded[1].pages, 0);
    EXPECT_EQ(call.currentDocument, second);
}

TEST_F(Class2Sessions, ARateBelowTheLowestAllowedEndsTheCallFromHere) {
    for (Class2Dialect dialect : {k2, k20}) {
        CallBench b(folder.Path(), 2);
        b.link.minSendIndex = 3;
        b.modem.On("ATD", "\r\n+FCON\r\n+FDIS:1,5,0,2,0,0,0,0\r\nOK\r\n");
        // The modem reports rate index 1 while the call allows no less than 3. CONNECT has come
        // already, yet the session must end the call before it writes page data.
        b.modem.On("AT+FDT", "\r\n+FDCS:1,1,0,2,0,0,0,0\r\nCONNECT\r\n");
        EXPECT_EQ(Class2FamilySend(b.call, dialect, 1, kSendDial, "5551234", {Document("a.tif", 1)}), 1);
        EXPECT_EQ(b.link.sessionResult, kResultNoFaxConnection);
        EXPECT_EQ(b.modem.Count(dialect == k2 ? "AT+FK" : "AT+FKS"), 1);
        EXPECT_TRUE(b.modem.pages.empty()) << "no page data";
    }
}

TEST_F(Class2Sessions, TheCallsParametersGoToTheModemBeforeTheDialCommand) {
    RemoteAnswers(k2);
    modem.OnPageEnd("\r\nOK\r\n");
    modem.On("AT+FET=2", "\r\n+FPTS:1\r\n+FHNG:0\r\nOK\r\n");
    EXPECT_EQ(Send(k2, {Document("a.tif", 1)}), 0);
    // Position of the first command with the prefix, or -1 when there is none.
    auto at = [&](const std::string& prefix) {
        for (size_t i = 0; i < modem.commands.size(); ++i)
            if (modem.commands[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
        return -1;
    };
    // Without this a missing command would pass the next compare, as -1 is less than a valid
    // position, and would be used as an index further down.
    ASSERT_GE(at("AT+FDCC="), 0);
    EXPECT_LT(at("AT+FDCC="), at("ATD"));
    EXPECT_LT(at("AT+FLID="), at("ATD"));
    EXPECT_EQ(modem.commands[at("AT+FDCC=")], "AT+FDCC=1,5,0,2,0,0,0,0") << "a fine document";
}

TEST_F(Class2Sessions, ABusyLineAndAHangUpInThePageEndWithTheirResults) {
    modem.On("ATD", "\r\nBUSY\r\n");
    EXPECT_EQ(Send(k2, {Document("a.tif", 1)}), 1);
    EXPECT_EQ(link.sessionResult, kResultBusy);
    // A busy line made no call, so there is nothing to end with AT+FK.
    EXPECT_EQ(modem.Count("AT+FK"), 0);

    // Here the first page is confirmed by +FPS:1 and the hang-up replaces the second page's
    // status, so exactly one page counts as sent.
    CallBench b(folder.Path(), 2);
    b.modem.On("ATD", "\r\n+FCO\r\n+FIS:1,5,0,2,0,0,0,0\r\nOK\r\n");
    b.modem.On("AT+FDT", "\r\n+FCS:1,5,0,2,0,0,0,0\r\nCONNECT\r\n");
    b.modem.OnPageEnd("\r\n+FPS:1\r\nOK\r\n");
    b.modem.OnPageEnd("\r\n+FHS:40\r\n");
    EXPECT_EQ(Class2FamilySend(b.call, k20, 1, kSendDial, "5551234", {Document("b.tif", 2)}), 1);
    EXPECT_EQ(b.link.sessionResult, kResultDisconnected);
    EXPECT_EQ(b.call.pagesDone, 1);
}

// --- Receiving ---

// A page's data as the modem delivers it: MH rows, bits reversed for Class 2, DLE doubled, and
// DLE ETX at the end.
std::string PageData(const test::PageRows& rows, bool reversed, bool withRtc = true) {
    std::vector<uint8_t> coded = test::CodedRows(rows, 0, withRtc);
    // Reversal must come before the shielding. A coded byte 0x08 turns into 0x10, which is DLE,
    // and has to be doubled in that form.
    if (reversed)
        for (uint8_t& b : coded) b = ReversedBits(b);
    std::vector<uint8_t> shielded;
    AppendDleData(coded, shielded);
    shielded.push_back(DLE);
    shielded.push_back(ETX);
    // Built from the range and not from a C string, because coded rows may contain zero bytes.
    return std::string(shielded.begin(), shielded.end());
}

TEST_F(Class2Sessions, BothDialectsReceiveTwoPagesAndEndWithTheModemsHangUp) {
    std::string source = Document("source.tif", 2);
    const test::PageRows one = test::ReadTiffPage(source, 1), two = test::ReadTiffPage(source, 2);
    for (Class2Dialect dialect : {k2, k20}) {
        SCOPED_TRACE(dialect == k2 ? "Class 2" : "Class 2.0");
        CallBench b(folder.Path(), dialect == k2 ? 2 : 3);
        const bool reversed = dialect == k2;
        const std::string dcs = dialect == k2 ? "+FDCS:1,5,0,2,0,0,0,0" : "+FCS:1,5,0,2,0,0,0,0";
        const std::string hangUp = dialect == k2 ? "+FHNG:0" : "+FHS:00";
        const char* connected = dialect == k2 ? "+FCON\r\n+FTSI:\"REMOTE 9\"\r\n" : "+FCO\r\n+FTI:\"REMOTE 9\"\r\n";
        b.modem.On("ATA", std::string("\r\n") + connected + dcs + "\r\nOK\r\n");
        // Three answers for two pages. +FET:0 says another page follows, +FET:2 that the last has
        // come, and the third AT+FDR fetches the modem's hang-up report. The second page also
        // shows that new session parameters may come before CONNECT.
        b.modem.On("AT+FDR", "\r\nCONNECT\r\n" + PageData(one, reversed) + "\r\n+FPTS:1\r\n+FET:0\r\nOK\r\n");
        b.modem.On("AT+FDR", "\r\n" + dcs + "\r\nCONNECT\r\n" + PageData(two, reversed) + "\r\n+FET:2\r\nOK\r\n");
        b.modem.On("AT+FDR", "\r\n" + hangUp + "\r\nOK\r\n");
        EXPECT_EQ(Class2FamilyReceive(b.call, dialect, kReceiveAnswer), 0);
        EXPECT_EQ(b.link.sessionResult, kResultOk);
        EXPECT_EQ(b.call.pagesDone, 2);
        EXPECT_STREQ(b.session.RemoteId, "REMOTE 9");
        EXPECT_EQ(b.modem.Count("AT+FDR"), 3);
        // Neither dialect's command for refusing a page may appear, as both pages are good.
        EXPECT_EQ(b.modem.Count("AT+FPTS=2") + b.modem.Count("AT+FPS=2"), 0);
        // The ready mark after each CONNECT: DC2, and for Class 2 DC1 with it.
        const std::vector<uint8_t> ready = dialect == k2 ? std::vector<uint8_t>{DC2, XON} : std::vector<uint8_t>{DC2};
        EXPECT_EQ(std::vector<uint8_t>(b.modem.written.begin(), b.modem.written.begin() + ready.size()), ready);
        ASSERT_EQ(b.receivePages.documents.size(), 1u);
        ASSERT_EQ(b.receivePages.documents[0].pages.size(), 2u);
        // The pages are held in memory until written; reading the file back compares them pixel by
        // pixel with the source.
        ASSERT_TRUE(b.receivePages.WriteFiles());
        EXPECT_EQ(test::ReadTiffPage(b.receivePages.documents[0].path, 1), one);
        EXPECT_EQ(test::ReadTiffPage(b.receivePages.documents[0].path, 2), two);
    }
}

TEST_F(Class2Sessions, ABadPageIsRefusedAndTheCopySentAgainTakesItsPlace) {
    std::string source = Document("source.tif", 1);
    const test::PageRows page = test::ReadTiffPage(source, 1);
    test::PageRows damaged(page.begin(), page.begin() + 5);  // too few lines
    const std::string dcs = "+FDCS:1,5,0,2,0,0,0,0";
    modem.On("ATA", "\r\n+FCON\r\n" + dcs + "\r\nOK\r\n");
    // A good page goes first, so that the refused one has a kept neighbour which must survive the
    // replacement.
    modem.On("AT+FDR", "\r\nCONNECT\r\n" + PageData(page, true) + "\r\n+FET:0\r\nOK\r\n");
    // Five rows instead of 40. The session answers with AT+FPTS=2, and the next AT+FDR brings the
    // repeated page.
    modem.On("AT+FDR", "\r\nCONNECT\r\n" + PageData(damaged, true) + "\r\n+FET:2\r\nOK\r\n");
    modem.On("AT+FDR", "\r\n" + dcs + "\r\nCONNECT\r\n" + PageData(page, true) + "\r\n+FET:2\r\nOK\r\n");
    modem.On("AT+FDR", "\r\n+FHNG:0\r\nOK\r\n");
    EXPECT_EQ(Receive(k2), 0);
    EXPECT_EQ(modem.Count("AT+FPTS=2"), 1);
    // Three pages were delivered, and the refused one is not counted.
    EXPECT_EQ(call.pagesDone, 2);
    ASSERT_EQ(receivePages.documents.size(), 1u);
    EXPECT_EQ(receivePages.documents[0].pages.size(), 2u) << "the bad copy is not kept beside the good one";
}

TEST_F(Class2Sessions, EachDocumentAfterEomGoesToAFileOfItsOwnWithItsRecord) {
    std::string source = Document("source.tif", 1);
    const test::PageRows page = test::ReadTiffPage(source, 1);
    const std::string dcs = "+FCS:1,5,0,2,0,0,0,0";
    modem.On("ATA", "\r\n+FCO\r\n" + dcs + "\r\nOK\r\n");
    // The second document comes without new session parameters: the modem kept them.
    modem.On("AT+FDR", "\r\nCONNECT\r\n" + PageData(page, false) + "\r\n+FET:1\r\nOK\r\n");
    modem.On("AT+FDR", "\r\nCONNECT\r\n" + PageData(page, false) + "\r\n+FET:1\r\nOK\r\n");
    modem.On("AT+FDR", "\r\n" + dcs + "\r\nCONNECT\r\n" + PageData(page, false) + "\r\n+FET:2\r\nOK\r\n");
    modem.On("AT+FDR", "\r\n+FHS:00\r\nOK\r\n");
    EXPECT_EQ(Receive(k20), 0);
    ASSERT_EQ(receivePages.documents.size(), 3u);
    for (const auto& document : receivePages.documents) EXPECT_EQ(document.pages.size(), 1u);
    // The first two have their records now; the last one's is the session's own.
    ASSERT_EQ(line.documentsEnded.size(), 2u);
    EXPECT_EQ(line.documentsEnded[0].file, receivePages.documents[0].path);
    EXPECT_EQ(line.documentsEnded[1].file, receivePages.documents[1].path);
    EXPECT_EQ(line.documentsEnded[1].pages, 1);
    // The count starts again with every document, so it holds the last one's page and not three;
    // the two finished ones are in documentsDone.
    EXPECT_EQ(call.pagesDone, 1);
    EXPECT_EQ(call.documentsDone, 2);
    // Each of them is kept (and so converted where the settings ask) before its record is made.
    ASSERT_GE(line.documentSteps.size(), 4u);
    for (size_t i = 0; i < 2; ++i) {
        // Steps come in pairs for a document, "kept" at an even index and "ended" after it. Making
        // the record first would describe a file that is not finished yet.
        EXPECT_EQ(line.documentSteps[2 * i], "kept " + receivePages.documents[i].path);
        EXPECT_EQ(line.documentSteps[2 * i + 1], "ended " + receivePages.documents[i].path);
    }
}

TEST_F(Class2Sessions, AReceptionEndsWithTheRightResultWhenTheCallBreaks) {
    std::string source = Document("source.tif", 1);
    const test::PageRows page = test::ReadTiffPage(source, 1);
    struct Case {
        const char* name;
        std::vector<std::string> fdr;  // the answers to each AT+FDR
        // A break before any page is kResultNoFaxConnection; once page data have started it is
        // kResultDisconnected, even where no page could be kept.
        int32_t result;
        int pages;
    };
    const std::string dcs = "+FCS:1,5,0,2,0,0,0,0";
    // The cut takes the closing DLE ETX away, so the session sees data that simply stop.
    const std::string half = PageData(page, false).substr(0, 300);
    const std::string first = "\r\nCONNECT\r\n" + PageData(page, false) + "\r\n+FET:0\r\nOK\r\n";
    // The call's outcome and the page's are judged apart. A page with its end-of-page code is kept
    // even if no post-page message follows, while the result is still a broken call. Hang-up code
    // A0 after a page is an error, unlike the 00 that ends the good calls.
    const Case cases[] = {
        {"HangUpBeforeAnyPage", {"\r\n+FHS:70\r\nOK\r\n"}, kResultNoFaxConnection, 0},
        {"DataBreaksOffInPageTwo", {first, "\r\nCONNECT\r\n" + half}, kResultDisconnected, 1},
        {"HangUpWithACodeAfterAPage", {first, "\r\n+FHS:A0\r\nOK\r\n"}, kResultDisconnected, 1},
        {"NoPostPageMessage", {"\r\nCONNECT\r\n" + PageData(page, false)}, kResultDisconnected, 1},
        // The data stop without the page's end and nothing follows: a broken page is not kept.
        {"NoEndOfPageNorPostPage", {"\r\nCONNECT\r\n" + PageData(page, false, false)}, kResultDisconnected, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CallBench b(folder.Path(), 3);
        b.modem.On("ATA", "\r\n+FCO\r\n" + dcs + "\r\nOK\r\n");
        for (const std::string& answer : c.fdr) b.modem.On("AT+FDR", answer);
        EXPECT_EQ(Class2FamilyReceive(b.call, k20, kReceiveAnswer), 1);
        EXPECT_EQ(b.link.sessionResult, c.result);
        EXPECT_EQ(b.call.pagesDone, c.pages);
    }
}

TEST_F(Class2Sessions, APollAsksTheModemBeforeDiallingAndReceivesWhatTheRemoteHolds) {
    std::string source = Document("source.tif", 1);
    const test::PageRows page = test::ReadTiffPage(source, 1);
    // The session function is called directly here and not through Send, so the class in use is
    // set by hand.
    session.FaxClassInUse = 3;
    // +FPO among the reports tells that the remote has a document to fetch, which lets the session
    // go on to receive.
    modem.On("ATD", "\r\n+FCO\r\n+FCI:\"REMOTE 4\"\r\n+FIS:1,5,0,2,0,0,0,0\r\n+FPO\r\nOK\r\n");
    modem.On("AT+FDR", "\r\n+FCS:1,5,0,2,0,0,0,0\r\nCONNECT\r\n" + PageData(page, false) + "\r\n+FET:2\r\nOK\r\n");
    modem.On("AT+FDR", "\r\n+FHS:00\r\nOK\r\n");
    // No documents are passed, as nothing is sent. The return value says that the call changed
    // from sending to receiving; success itself shows in sessionResult.
    EXPECT_EQ(Class2FamilySend(call, k20, 1, kSendPoll, "5551234", {}), kSessionTurnedAround);
    EXPECT_EQ(link.sessionResult, kResultOk);
    EXPECT_EQ(call.pagesDone, 1);
    auto at = [&](const std::string& prefix) {
        for (size_t i = 0; i < modem.commands.size(); ++i)
            if (modem.commands[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
        return -1;
    };
    // The polling request must be in force before the call is negotiated, so its place before ATD
    // matters and not only its presence.
    ASSERT_GE(at("AT+FSP=1"), 0);
    EXPECT_LT(at("AT+FSP=1"), at("ATD"));
    EXPECT_LT(at("AT+FPI="), at("ATD"));
    ASSERT_EQ(receivePages.documents.size(), 1u);
    ASSERT_TRUE(receivePages.WriteFiles());
    EXPECT_EQ(test::ReadTiffPage(receivePages.documents[0].path, 1), page);
}

}  // namespace
}  // namespace fax
