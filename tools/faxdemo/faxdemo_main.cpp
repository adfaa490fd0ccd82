// faxdemo: sends a document to the fax machine on a simulated line and receives one from it,
// through the engine's own fax sessions on its line 1, and says what happened.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "client/kxlib/log_book_writer.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/modem/line_fax_port.h"
#include "kxdrv32/core/modem/modem_port.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/fax/class1_sessions.h"
#include "kxdrv32/fax/fax_results.h"
#include "kxdrv32/fax/hdlc_frames.h"
#include "kxdrv32/fax/line_fax_session.h"
#include "platform/serial/com_ports.h"
#include "tools/faxsim/faxsim_client.h"

namespace {

constexpr int kComPort = 9;
constexpr const char* kRemoteNumber = "5551234";

template <size_t N>
void CopyText(char (&field)[N], const std::string& text) {
    std::snprintf(field, N, "%s", text.c_str());
}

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

// The engine's line 1, its modem port on the simulated line. The engine's data folder is a
// folder of its own under the demo's folder.
struct Session {
    faxsim::BenchProcess bench;
    LineContext* ctx = nullptr;

    ~Session() {
        if (ctx) CloseModemPort(ctx);
        platform::ClearComPortDevices();
        ResetEngineState();
    }

    bool Start(const std::vector<std::string>& options, const std::string& folder) {
        std::string error;
        if (!bench.Start(options, &error)) {
            std::fprintf(stderr, "faxdemo: the simulated line did not start: %s\n", error.c_str());
            return false;
        }
        ResetEngineState();
        std::error_code ec;
        std::filesystem::create_directories(folder + "/engine", ec);
        gEngine.dataFolder = folder + "/engine/";
        gEngine.programFolder = gEngine.dataFolder;
        gEngine.lineSlots = 1;
        gEngine.lineMask = 1;
        if (AllocLineContexts() != 0) return false;
        ctx = gEngine.contexts[1];
        if (AllocLogRing(ctx) != 0) return false;
        LineSettings& s = ctx->settings;
        s.resetSpeed = 19200;
        s.effectiveFlowControl = 2;
        s.modemCmdPause = 20;
        s.phone = "MOVRAFAX DEMO";
        s.recPath = folder + "/";
        s.recFile = "f0000001.tif";
        s.rings.fill(2);
        s.comPort = kComPort;
        if (platform::SetComPortDevice(kComPort, bench.Pty()) != 0 || OpenModemPort(ctx, kComPort) != 0) {
            std::fprintf(stderr, "faxdemo: the line's port %s cannot be opened\n", bench.Pty().c_str());
            return false;
        }
        fax::FaxSessionParams& params = ctx->faxSession;
        fax::InitT30FrameTemplates(params);
        params.FaxClassInUse = 1;
        params.ModemMaxSendCode = fax::SpeedCode(5);
        params.ModemMaxRecvCode = fax::SpeedCode(5);
        LineFaxPort port(ctx);
        fax::FaxLink link(port, params);
        std::string answer;
        for (const char* command : {"ATE0", "AT+FCLASS=1"}) {
            if (fax::CommandAnswer(link, command, 36, answer) != 0) return false;
            if (answer != "OK" && port.ReadResponse(36, answer) != 0) return false;  // an echo came first
        }
        return true;
    }
    int Rate() const { return 2400 * (ctx->faxSession.SpeedIndex + 1); }
    int Result() const { return ctx->session.resultCode; }
    std::string RemoteId() const { return Trimmed(ctx->faxSession.RemoteId); }
};

int Send(const std::string& document, const std::string& folder, const std::string& logBook, int rate) {
    std::printf("\nSending %s to the fax machine at %s (at most %d bit/s)\n", document.c_str(), kRemoteNumber, rate);
    std::string remoteFile = folder + "/remote-received.tif";
    Session s;
    if (!s.Start({"--mode", "answer", "--rx", remoteFile, "--ident", "FAXSIM REMOTE", "--max-rate",
                  std::to_string(rate), "--timeout", "150"},
                 folder))
        return 1;
    int r = fax::SendFax(s.ctx, 1, fax::kSendDial, kRemoteNumber, document);
    int result = s.Result();
    // The line counts the page it reached; a failed page is not one sent.
    int pages = std::max(s.ctx->session.pagesSent - (result != 0 ? 1 : 0), 0);
    std::printf("Result: %s (code %d); %d page(s) sent at %d bit/s to \"%s\"\n", fax::FaxResultName(result), result,
                pages, s.Rate(), s.RemoteId().c_str());
    auto remote = s.bench.WaitResult(30000);
    if (remote)
        std::printf("The fax machine on the line says: %s; it received %d page(s), kept in %s\n",
                    remote->Text("text").c_str(), remote->Number("pages_rx"), remoteFile.c_str());
    int serial = WriteLogRecord(logBook, true, kRemoteNumber, document, result, s.Rate(), pages, s.RemoteId());
    if (serial > 0) std::printf("Log book %s: record %d (sent, %d page(s))\n", logBook.c_str(), serial, pages);
    s.bench.WaitExit(20000);
    return r == 0 && result == fax::kResultOk ? 0 : 1;
}

int Receive(const std::string& document, const std::string& folder, const std::string& logBook) {
    std::printf("\nWaiting for a call: the fax machine on the line calls and sends %s\n", document.c_str());
    Session s;
    if (!s.Start({"--mode", "call", "--tx", document, "--ident", "FAXSIM REMOTE", "--timeout", "150"}, folder))
        return 1;
    int r = fax::ReceiveFax(s.ctx, fax::kReceiveWaitForCall);
    int result = s.Result();
    int pages = s.ctx->session.pagesReceived;
    std::string file = s.ctx->session.receivedFile;
    std::printf("Result: %s (code %d); %d page(s) received at %d bit/s from \"%s\"\n", fax::FaxResultName(result),
                result, pages, s.Rate(), s.RemoteId().c_str());
    if (!file.empty()) std::printf("Received file: %s\n", file.c_str());
    int serial = WriteLogRecord(logBook, false, "", file, result, s.Rate(), pages, s.RemoteId());
    if (serial > 0) std::printf("Log book %s: record %d (received, %d page(s))\n", logBook.c_str(), serial, pages);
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
