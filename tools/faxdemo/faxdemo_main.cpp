// faxdemo: sends a document to the fax machine on a simulated line and receives one from it,
// with the engine's dialling, ring wait and Class 1 sessions, and says what happened.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "client/kxlib/log_book_writer.h"
#include "kxdrv32/fax/class1_sessions.h"
#include "kxdrv32/fax/fax_results.h"
#include "kxdrv32/fax/hdlc_frames.h"
#include "kxdrv32/fax/tests/serial_fax_port.h"
#include "kxdrv32/fax/tests/session_bench.h"
#include "tools/faxsim/faxsim_client.h"

namespace {

constexpr int kComPort = 9;
constexpr const char* kRemoteNumber = "5551234";

// The line as a user watches it: the status texts of the session, one a line.
class DemoLine : public fax::test::BenchLine {
public:
    using BenchLine::BenchLine;
    void AnnounceRing(int ring, int limit) override { std::printf("  ring %d of %d\n", ring, limit); }
};

template <size_t N>
void CopyText(char (&field)[N], const std::string& text) {
    std::snprintf(field, N, "%s", text.c_str());
}

struct Session {
    faxsim::BenchProcess bench;
    std::unique_ptr<fax::SerialFaxPort> port;
    fax::FaxSessionParams params;
    std::unique_ptr<fax::FaxLink> link;
    std::unique_ptr<DemoLine> line;
    std::unique_ptr<fax::FaxCall> call;
    std::string lastStatus;

    bool Start(const std::vector<std::string>& options) {
        std::string error;
        if (!bench.Start(options, &error)) {
            std::fprintf(stderr, "faxdemo: the simulated line did not start: %s\n", error.c_str());
            return false;
        }
        port = std::make_unique<fax::SerialFaxPort>(kComPort, bench.Pty());
        if (!port->Ok()) {
            std::fprintf(stderr, "faxdemo: the line's port %s cannot be opened\n", bench.Pty().c_str());
            return false;
        }
        link = std::make_unique<fax::FaxLink>(*port, params);
        link->showStatus = [this](std::string_view text) {
            if (text == lastStatus) return;
            lastStatus = text;
            std::printf("  %.*s\n", static_cast<int>(text.size()), text.data());
        };
        line = std::make_unique<DemoLine>(*link);
        call = std::make_unique<fax::FaxCall>(*link, *line);
        call->settings.localId = "MOVRAFAX DEMO";
        fax::InitT30FrameTemplates(params);
        params.ModemMaxSendCode = fax::SpeedCode(5);
        params.ModemMaxRecvCode = fax::SpeedCode(5);
        std::string answer;
        for (const char* command : {"ATE0", "AT+FCLASS=1"}) {
            if (fax::CommandAnswer(*link, command, 36, answer) != 0) return false;
            if (answer != "OK" && port->ReadResponse(36, answer) != 0) return false;  // an echo came first
        }
        return true;
    }

    int Rate() const { return 2400 * (params.SpeedIndex + 1); }
};

int WriteLogRecord(const std::string& logBook, bool outgoing, const std::string& phone, const std::string& file,
                   int result, int rate, int pages, const std::string& remoteId) {
    TLogRecord record{};
    CopyText(record.Phone, phone);
    CopyText(record.FileName, file);
    CopyText(record.RemoteId, remoteId);
    CopyText(record.Description, outgoing ? "faxdemo: sent fax" : "faxdemo: received fax");
    record.Result = static_cast<uint16_t>(result);
    record.Speed = static_cast<uint16_t>(rate);
    record.Resolution = 1;
    record.Pages = static_cast<uint16_t>(pages);
    record.Line = 1;
    record.Flags = outgoing ? (kLogFlagOutgoing | kLogFlagSentFromHere) : kLogFlagNew;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    record.Start.Year = static_cast<uint16_t>(local.tm_year + 1900);
    record.Start.Month = static_cast<uint16_t>(local.tm_mon + 1);
    record.Start.Day = static_cast<uint16_t>(local.tm_mday);
    record.Start.Hour = static_cast<uint16_t>(local.tm_hour);
    record.Start.Minute = static_cast<uint16_t>(local.tm_min);
    record.Start.Second = static_cast<uint16_t>(local.tm_sec);
    std::string error;
    int serial = kx::AppendLogRecord(record, kx::kLogBookUnlimited, logBook, &error);
    if (serial < 0) std::printf("  the log book record could not be written: %s\n", error.c_str());
    return serial;
}

std::string Trimmed(const char* id) {
    std::string text = id;
    size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first);
}

int Send(const std::string& document, const std::string& folder, const std::string& logBook, int rate) {
    std::printf("\nSending %s to the fax machine at %s (at most %d bit/s)\n", document.c_str(), kRemoteNumber, rate);
    std::string remoteFile = folder + "/remote-received.tif";
    Session s;
    if (!s.Start({"--mode", "answer", "--rx", remoteFile, "--ident", "FAXSIM REMOTE", "--max-rate",
                  std::to_string(rate), "--timeout", "150"}))
        return 1;
    fax::test::TiffSendPages pages(*s.link);
    s.call->sendPages = &pages;
    int r = fax::Class1Send(*s.call, 1, fax::kSendDial, kRemoteNumber, {document});
    int result = s.link->sessionResult;
    std::string remoteId = Trimmed(s.params.RemoteId);
    std::printf("Result: %s (code %d); %d page(s) sent at %d bit/s to \"%s\"\n", fax::FaxResultName(result), result,
                s.call->pagesDone, s.Rate(), remoteId.c_str());
    auto remote = s.bench.WaitResult(30000);
    if (remote)
        std::printf("The fax machine on the line says: %s; it received %d page(s), kept in %s\n",
                    remote->Text("text").c_str(), remote->Number("pages_rx"), remoteFile.c_str());
    int serial = WriteLogRecord(logBook, true, kRemoteNumber, document, result, s.Rate(), s.call->pagesDone, remoteId);
    if (serial > 0) std::printf("Log book %s: record %d (sent, %d page(s))\n", logBook.c_str(), serial, s.call->pagesDone);
    s.bench.WaitExit(20000);
    return r == 0 && result == fax::kResultOk ? 0 : 1;
}

int Receive(const std::string& document, const std::string& folder, const std::string& logBook) {
    std::printf("\nWaiting for a call: the fax machine on the line calls and sends %s\n", document.c_str());
    Session s;
    if (!s.Start({"--mode", "call", "--tx", document, "--ident", "FAXSIM REMOTE", "--timeout", "150"})) return 1;
    s.line->waitSettings.ringLimitOfType.fill(2);
    fax::test::RawReceivePages pages(*s.link, folder);
    s.call->receivePages = &pages;
    int r = fax::Class1Receive(*s.call, fax::kReceiveWaitForCall);
    int result = s.link->sessionResult;
    std::string remoteId = Trimmed(s.params.RemoteId);
    std::string file = pages.documents.empty() ? "" : pages.documents.back().path;
    if (!pages.WriteFiles()) std::printf("  the received file could not be written\n");
    std::printf("Result: %s (code %d); %d page(s) received at %d bit/s from \"%s\"\n", fax::FaxResultName(result),
                result, s.call->pagesDone, s.Rate(), remoteId.c_str());
    if (!file.empty()) std::printf("Received file: %s\n", file.c_str());
    int serial = WriteLogRecord(logBook, false, s.line->ringState.caller.number, file, result, s.Rate(),
                                s.call->pagesDone, remoteId);
    if (serial > 0) std::printf("Log book %s: record %d (received, %d page(s))\n", logBook.c_str(), serial, s.call->pagesDone);
    s.bench.WaitResult(30000);
    s.bench.WaitExit(20000);
    return r == 0 && result == fax::kResultOk ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: faxdemo DOCUMENT.tif FOLDER [MAX-RATE]\n"
                             "Sends the document to a fax machine on a simulated line, then receives it back\n"
                             "from that machine into FOLDER, and keeps a log book there.\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string document = argv[1];
    std::string folder = argv[2];
    int rate = argc > 3 ? std::atoi(argv[3]) : 14400;
    std::string logBook = folder + "/" + kLogBookFileName;
    int sent = Send(document, folder, logBook, rate);
    int received = Receive(document, folder, logBook);
    return sent || received ? 1 : 0;
}
