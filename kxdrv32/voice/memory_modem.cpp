#include "kxdrv32/voice/memory_modem.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stop_token>
#include <thread>
#include <utility>

#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/line_thread.h"
#include "kxdrv32/core/modem/line_fax_port.h"
#include "kxdrv32/core/session/session_end.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/modem/modem_port.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/settings/message_names.h"
#include "kxdrv32/core/settings/settings_writers.h"
#include "kxdrv32/fax/fax_pages.h"
#include "kxdrv32/fax/page_line_coder.h"
#include "kxdrv32/fax/received_fax_pdf.h"
#include "kxdrv32/fax/received_fax_writer.h"
#include "kxdrv32/fax/row_routines.h"
#include "kxdrv32/fax/send_pages.h"
#include "kxdrv32/fax/t30_protocol.h"
#include "kxdrv32/voice/line_modes.h"
#include "kxdrv32/voice/modem_voice_formats.h"
#include "kxdrv32/voice/call_settings.h"
#include "kxdrv32/voice/voice_line.h"
#include "kxdrv32/voice/voice_messages.h"
#include "kxdrv32/voice/voice_profile.h"
#include "kxdrv32/voice/voice_stream.h"
#include "kxdrv32/voice/script_run.h"
#include "kxdrv32/voice/voice_recording.h"

namespace voice {
namespace {

int HexDigit(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool NotSet(int value) { return value >= 254; }

// The pages of one download, shared by the line thread that fetches them and the worker that
// turns them into messages: the worker reads a page only once its flag says it is complete.
struct PageBuffer {
    explicit PageBuffer(int count) : pages(count), bytes(static_cast<size_t>(count) * kMemoryPageBytes) {}
    int pages;
    std::vector<uint8_t> bytes;
    std::unique_ptr<std::atomic<uint8_t>[]> state{new std::atomic<uint8_t>[kMemoryMaxPages]{}};  // 1 complete, 2 lost
    std::atomic<bool> fetchEnded{false};
    std::atomic<bool> workerDone{false};

    bool Complete(int page) const { return state[page].load() == 1; }
};

// Waits until the pages [first, last] are complete: false when one is lost or the worker is
// asked to stop.
bool WaitForPages(PageBuffer& b, int first, int last, std::stop_token stop) {
    for (int page = first; page <= last; ++page) {
        if (page >= b.pages) return false;
        for (int i = 0; !b.Complete(page); ++i) {
            if (stop.stop_requested() || b.state[page].load() == 2 || i > 1000) return false;
            if (b.fetchEnded.load() && !b.Complete(page)) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return true;
}

// The bytes of a stored fax as the line sends them: the bit order reversed, DLE DLE one DLE, DLE
// ETX the end of a page (kEndDataEnded, as the end of the data is).
struct MemoryFaxReader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    int Next() {
        while (at < size) {
            uint8_t b = data[at++];
            if (b == fax::DLE) {
                if (at >= size) break;
                const uint8_t code = data[at++];
                if (code == fax::ETX) return fax::kEndDataEnded;
                if (code != fax::DLE) continue;  // a stray code: not page data
            }
            return fax::ReversedBits(b);
        }
        return fax::kEndDataEnded;
    }
};

// Pages of more lines than this are taken as fine-resolution pages: the store does not say.
constexpr int kStandardPageMostLines = 1800;
// A broken reception leaves more than this after its last whole page: that part is a page too.
constexpr size_t kPartPageBytes = 68;
constexpr int kEraseGreetingsTicks = 270;

// A stored fax into a received fax document through the line's received-page path: true when the
// document holds its pages. `pagesDone` the pages in it.
bool SaveFaxMessage(MemoryDownload& d, const MemoryMessageHeader& h, const uint8_t* data, size_t size,
                    std::string& file, int& pagesDone) {
    // A link of its own: the line thread goes on with the download on the line's.
    fax::FaxSessionParams session;
    fax::FaxLink link(d.link.port, session);
    fax::FaxPageCounters counters;
    fax::FaxPages pages(link, counters);
    if (d.ctx) fax::PreparePages(pages, *d.ctx);
    pages.calls.nextReceivedFileName = d.nextFaxName;
    pages.transferMode = fax::kTransferReceive;
    pages.received.memoryModem = 1;
    MemoryFaxReader reader{data, size};
    pages.calls.readMemoryFaxData = [&reader] { return reader.Next(); };
    session.FaxClassInUse = 1;
    std::snprintf(session.RemoteId, sizeof session.RemoteId, "%s", h.id.c_str());
    if (fax::CreateReceivedFaxFile(pages) != 0) return false;
    file = pages.receivedPath;
    d.link.port.Log(file + " is receiving");
    bool ok = true;
    for (int page = 0; ok && reader.at < size; ++page) {
        if (page >= h.info && (h.status == 0 || h.status == 255 || page > h.info || size - reader.at <= kPartPageBytes))
            break;
        session.ResolutionCode = 0;
        session.PostPageCode = 0;
        session.RtcDetected = 0;
        if (fax::BeginReceivedPage(pages) != 0) {
            ok = false;
            break;
        }
        const int r = fax::TransferPageScanlines(pages, nullptr, 0);
        if (r < 0) {
            ok = false;
            break;
        }
        if (counters.pageLines > kStandardPageMostLines)
            pages.received.pageResolution[counters.documentPages - 1] = 1;
        if (fax::WriteReceivedPageData(pages, 1) != 0) {
            ok = false;
            break;
        }
        fax::AddPageLineTotals(pages);
        fax::FinishReceivedPage(pages);
    }
    pagesDone = counters.documentPages;
    // The message is the PDF once it is made (the TIFF may be gone then).
    if (ok && pagesDone > 0 && fax::ConvertReceivedFaxToPdf(pages) == 1) file = pages.receivedPath;
    pages.receivedMark.Release();
    if (!ok || pagesDone == 0) {
        std::error_code ec;
        std::filesystem::remove(file, ec);
        return false;
    }
    return true;
}

// A voice message's GSM packets into a new wave file: true when the file is complete.
bool SaveVoiceMessage(MemoryDownload& d, const uint8_t* data, size_t size, size_t maxPackets, std::string& file) {
    // Framed packets start with their sync word and carry a second one in the middle.
    const bool framed = size >= kGsmUsrFramedBytes && ((data[0] == 0xFE && data[1] == 0xFE) || (data[0] == 0xB6 && data[1] == 0xB6)) &&
                        data[34] == 0xA5 && data[35] == 0xA5;
    const int32_t format = framed ? kVoiceGsmUsrFramed : kVoiceGsmUsrPlain;
    const size_t packet = framed ? kGsmUsrFramedBytes : kGsmUsrPlainBytes;
    VoiceRecording rec;
    if (CreateVoiceFile(d.ctx, rec, d.folder, "") != 0) return false;
    file = rec.fileName;
    d.link.port.Log(file + " is receiving");
    BeginRecordingFile(rec, d.wavFormat, format, 8000, 0);
    WriteWavHeaderPlaceholder(d.ctx, rec);
    ModemVoiceCodec codec;
    InitModemVoiceCodec(&codec, format);
    int16_t samples[kMaxSamplesPerVoiceByte];
    size = std::min(size, maxPackets * packet);
    for (size_t at = 0; at + packet <= size; at += packet) {
        // The end mark of the data comes between packets.
        if (data[at] == 0x10 && data[at + 1] == 0x03) break;
        for (size_t i = 0; i < packet; ++i) {
            const int n = DecodeModemVoiceByte(&codec, data[at + i], samples);
            for (int k = 0; k < n; ++k) StoreRecordedSample(d.ctx, rec, samples[k]);
        }
    }
    WriteWavHeader(d.ctx, rec, 0, false);
    if (rec.writeFailed) {
        std::error_code ec;
        std::filesystem::remove(file, ec);
        return false;
    }
    return true;
}

// The worker: every message from the first message page on, as long as its pages are complete.
void ProcessMessages(MemoryDownload& d, PageBuffer& b, std::vector<SavedMemoryMessage>& saved, std::stop_token stop) {
    size_t position = static_cast<size_t>(kMemoryFirstMessagePage) * kMemoryPageBytes;
    const size_t total = b.bytes.size();
    for (int count = 0; count < 255 && position + kMemoryHeaderBytes <= total; ++count) {
        const int page = static_cast<int>(position / kMemoryPageBytes);
        if (!WaitForPages(b, page, static_cast<int>((position + kMemoryHeaderBytes - 1) / kMemoryPageBytes), stop)) {
            ++d.kept;
            break;
        }
        const MemoryMessageHeader h = ParseMemoryMessageHeader(&b.bytes[position]);
        if (h.type != 1 && h.type != 2) break;  // no more messages
        char line[128];
        std::snprintf(line, sizeof line, "USR MsgIndex=%d, Type=%d, Info=%d, Status=%d, NextP=%d, NextA=%d", h.index,
                      h.type, h.info, h.status, h.nextPage, h.nextOffset);
        d.link.port.Log(line);
        const size_t next = static_cast<size_t>(h.nextPage) * kMemoryPageBytes + static_cast<size_t>(h.nextOffset);
        const bool last = next <= position;  // the last message runs to the end of the used pages
        const size_t end = std::min(last ? total : next, total);
        if (!WaitForPages(b, page, static_cast<int>((end - 1) / kMemoryPageBytes), stop)) {
            ++d.kept;
            break;
        }
        const uint8_t* data = &b.bytes[position + kMemoryHeaderBytes];
        const size_t size = end - position - kMemoryHeaderBytes;
        if (h.type == 2 && h.info <= d.minSeconds) {
            d.link.port.Log("USR Voice message is too short - cancelled");
            ++d.dropped;
        } else if (h.type == 2) {
            std::string file;
            // The last message has no next one to end it: its length says where it ends (a
            // packet holds two GSM frames, 40 ms).
            const size_t packets = last ? static_cast<size_t>(h.info) * 25 : size;
            if (SaveVoiceMessage(d, data, size, packets, file)) {
                saved.push_back({h, file, 0, h.info * 10});
            } else {
                ++d.kept;
            }
        } else {
            std::string file;
            int pages = 0;
            if (SaveFaxMessage(d, h, data, size, file, pages)) {
                saved.push_back({h, file, 0, pages});
            } else {
                // A fax that did not reach the disk stays in the memory: clearing would lose it.
                d.link.port.Log("USR Fax message is kept in the modem");
                ++d.kept;
            }
        }
        if (last || stop.stop_requested()) break;
        position = next;
    }
    if (!stop.stop_requested()) d.link.port.Log("USR Loading normal stopped");
    b.workerDone = true;
}

int Fail(MemoryDownload& d, int32_t result) {
    d.link.sessionResult = result;
    return 1;
}

}  // namespace

bool ParseMemoryStatus(std::string_view line, MemoryStatus& status) {
    int units = 0, used = 0;
    const std::string text(line);
    if (std::sscanf(text.c_str(), "%d,%d", &units, &used) != 2 || units < 0 || used < 0 || used > 100) return false;
    status.sizePages = (units & (1 << 26)) ? 64 : std::min(32 * units, kMemoryMaxPages);
    status.usedPercent = used;
    int field[8] = {};
    if (std::sscanf(text.c_str(), "%d,%d,%d,%d,%d,%d,%d,%d", &field[0], &field[1], &field[2], &field[3], &field[4],
                    &field[5], &field[6], &field[7]) == 8) {
        status.outgoingGreetingHeld = field[6] != 0;
        status.fullGreetingHeld = field[7] != 0;
    }
    return true;
}

int MemoryPagesToFetch(const MemoryStatus& status) {
    if (status.usedPercent == 0) return 0;
    return std::min((status.sizePages * status.usedPercent + 99) / 100 + kMemoryFirstMessagePage, status.sizePages);
}

MemoryMessageHeader ParseMemoryMessageHeader(const uint8_t* b) {
    MemoryMessageHeader h;
    h.index = b[0];
    h.type = b[1];
    h.info = b[2];
    h.status = b[4];
    h.days = b[5];
    h.hours = b[6];
    h.minutes = b[7];
    int first = 8;
    while (first < 28 && b[first] == 0) ++first;  // leading zero bytes
    for (int i = first; i < 28 && b[i] != 0; ++i) h.id += static_cast<char>(b[i]);
    while (!h.id.empty() && h.id.back() == ' ') h.id.pop_back();
    h.nextPage = b[31];
    h.nextOffset = ((b[32] << 8) | b[33]) & 0x7FFF;
    return h;
}

std::time_t FullTimeToTime(uint32_t fullTime) {
    if (fullTime == 0) return 0;
    // The seconds were multiplied in 32 bits: of the 60 ways back, the one that is a date of
    // this century and the next.
    constexpr uint32_t kMinutesBase = 13049344u;
    for (uint64_t wrap = 0; wrap < 60; ++wrap) {
        const uint64_t whole = uint64_t{fullTime} + (wrap << 32);
        for (uint32_t second = 0; second < 60; ++second) {
            if ((whole - second) % 60 != 0) continue;
            const uint64_t minutes = (whole - second) / 60;
            if (minutes < kMinutesBase) continue;
            // Day 31 of December runs past 372 days: each place is found above its least value.
            const uint64_t all = minutes - kMinutesBase;
            if (all < 46080) continue;
            const uint64_t year = (all - 46080) / 535680;
            const uint64_t inYear = all - year * 535680;
            const uint64_t month = (inYear - 1440) / 44640;
            const uint64_t inMonth = inYear - month * 44640;
            const uint64_t day = inMonth / 1440;
            const uint64_t rest = inMonth % 1440;
            if (year < 1980 || year > 2107 || month < 1 || month > 12 || day < 1 || day > 31) continue;
            std::tm t{};
            t.tm_year = static_cast<int>(year) - 1900;
            t.tm_mon = static_cast<int>(month) - 1;
            t.tm_mday = static_cast<int>(day);
            t.tm_hour = static_cast<int>(rest / 60);
            t.tm_min = static_cast<int>(rest % 60);
            t.tm_sec = static_cast<int>(second);
            t.tm_isdst = -1;
            return std::mktime(&t);
        }
    }
    return 0;
}

std::time_t MemoryMessageTime(const MemoryMessageHeader& h, std::time_t resetTime, std::time_t now) {
    if (NotSet(h.days) || NotSet(h.hours) || NotSet(h.minutes)) return now;
    const std::time_t base = resetTime ? resetTime : now;
    return base + h.days * 86400 + h.hours * 3600 + h.minutes * 60 + h.index % 60;
}

int ReadMemoryPage(fax::FaxLink& link, int number, uint8_t* page, bool& complete) {
    complete = false;
    int hex[2];
    for (int& c : hex) {
        c = link.port.ReadByte(72);
        if (c < 0) return c;
    }
    if (hex[0] == '\r' && hex[1] == '\n') return 1;  // the end of the list
    const int high = HexDigit(hex[0]), low = HexDigit(hex[1]);
    unsigned sum = 0;
    for (int i = 0; i < kMemoryPageBytes; ++i) {
        const int c = link.port.ReadByte(72);
        if (c < 0) return c;
        page[i] = static_cast<uint8_t>(c);
        sum += static_cast<unsigned>(c);
    }
    const int expected = high < 0 || low < 0 ? -1 : high * 16 + low;
    char line[64];
    if (expected == static_cast<int>(sum & 0xFF))
        std::snprintf(line, sizeof line, "USR MemPage %d, CSym: %02X", number, expected);
    else
        std::snprintf(line, sizeof line, "USR MemPage %d, CSym: %02X %02X", number, expected & 0xFF, sum & 0xFF);
    link.port.Log(line);
    complete = expected == static_cast<int>(sum & 0xFF);
    return 0;
}

int DownloadMemoryModemMessages(MemoryDownload& d, int flags) {
    fax::FaxLink& link = d.link;
    const bool mca = (d.options & kMemoryMcaFamily) != 0;
    if (flags & (kMemoryDownload | kMemoryClear)) {
        const char* on = mca ? ((d.options & kMemoryStandAlone) ? "AT+MCA=1" : "AT+MCA=0") : "AT+MCS=1";
        if (int rc = LinkCommandOk(link, on, 162); rc == fax::kPortAbort) return Fail(d, kResultMemoryAborted);
    }
    bool everythingSaved = true;
    std::vector<SavedMemoryMessage> saved;
    if (flags & kMemoryDownload) {
        if (d.setPortSpeed && d.setPortSpeed(kMemoryPortSpeed) == fax::kPortAbort) return Fail(d, kResultMemoryAborted);
        std::vector<std::string> info;
        const int rc = LinkCommandOk(link, "AT+MSR=0", 162, &info);
        if (rc == fax::kPortAbort) return Fail(d, kResultMemoryAborted);
        MemoryStatus status;
        if (rc != 0 || info.empty() || !ParseMemoryStatus(info.front(), status)) return Fail(d, kResultMemoryStatusRefused);
        const int pages = MemoryPagesToFetch(status);
        if (pages > kMemoryFirstMessagePage) {
            // The pages follow their command at once: no echo may come before them.
            if (LinkCommandOk(link, "ATE0", 162) == fax::kPortAbort) return Fail(d, kResultMemoryAborted);
            PageBuffer buffer(pages);
            std::jthread worker([&](std::stop_token stop) { ProcessMessages(d, buffer, saved, stop); });
            auto page = [&](int k) { return &buffer.bytes[static_cast<size_t>(k) * kMemoryPageBytes]; };
            int result = 0;
            // The fast form streams every page in use; the pages it did not get right are
            // fetched one by one.
            if (d.options & kMemoryFastDownload) {
                if (int r = link.port.SendCommand("AT+MTM"); fax::PortStopped(r)) result = r;
                for (int k = kMemoryFirstMessagePage; result == 0 && k < pages; ++k) {
                    bool complete = false;
                    const int r = ReadMemoryPage(link, k, page(k), complete);
                    if (r == 1) break;
                    if (fax::PortStopped(r)) result = r;
                    if (r != 0) break;
                    if (complete) buffer.state[k] = 1;
                }
                std::string line;
                if (result == 0) link.port.ReadResponse(72, line);
            }
            for (int k = kMemoryFirstMessagePage; result == 0 && k < pages; ++k) {
                for (int attempt = 0; attempt < kMemoryPageRetries && !buffer.Complete(k); ++attempt) {
                    const std::string command = "ATE0+MTP=" + std::to_string(k);
                    if (int r = link.port.SendCommand(command); r != 0) {
                        result = r;
                        break;
                    }
                    bool complete = false;
                    const int r = ReadMemoryPage(link, k, page(k), complete);
                    if (fax::PortStopped(r)) {
                        result = r;
                        break;
                    }
                    std::string line;
                    if (r == 0) link.port.ReadResponse(72, line);
                    if (complete) buffer.state[k] = 1;
                }
                if (!buffer.Complete(k)) {
                    // The messages from this page on stay in the modem.
                    buffer.state[k] = 2;
                    break;
                }
            }
            buffer.fetchEnded = true;
            // The worker gets its time per page; a stop of the line ends the wait.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(d.workerWaitMs) * pages;
            while (!buffer.workerDone && std::chrono::steady_clock::now() < deadline &&
                   !(d.ctx && d.ctx->requestWord.load() > 0))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!buffer.workerDone) {
                worker.request_stop();
                if (result == 0) result = 1, link.sessionResult = kResultMemoryNotFinished;
            }
            worker.join();
            if (result == fax::kPortAbort) {
                link.sessionResult = kResultMemoryAborted;
                result = 1;
            }
            // The log book records of the messages on disk, whatever ended the download.
            std::time_t previous = 0;
            for (SavedMemoryMessage& m : saved) {
                ++d.saved;
                m.when = MemoryMessageTime(m.header, d.clockReset, d.now());
                // Two messages stamped with the download time stay apart by a second.
                if (m.when <= previous) m.when = previous + 1;
                previous = m.when;
                if (d.messageSaved) d.messageSaved(m);
            }
            if (result != 0) return result;
            everythingSaved = d.kept == 0;
        }
    }
    if ((flags & kMemoryClear) && everythingSaved) {
        if (LinkCommandOk(link, "AT+MEM", 810) == 0 && LinkCommandOk(link, "AT+MCC", 162) == 0) {
            link.port.Log("USR memory cleared");
            if (d.clockWasReset) d.clockWasReset(d.now());
        }
    } else if (flags & kMemoryClear) {
        link.port.Log("USR memory is not cleared: messages are left in it");
    }
    if (!mca && !(d.options & kMemoryStandAlone) && (flags & (kMemoryDownload | kMemoryClear)))
        LinkCommandOk(link, "AT+MCS=0", 162);
    return 0;
}

namespace {

// The greetings the modem plays itself: each stored, read back and compared with what was sent,
// a second time when they differ. kPortAbort, or 0 (a failure is logged).
int StoreGreetings(MemoryDownload& d) {
    if (!d.storeGreeting || !(d.options & (kMemoryOutgoingGreeting | kMemoryFullGreeting))) return 0;
    fax::FaxLink& link = d.link;
    if (int code = LinkCommandOk(link, "ATS41=4"); fax::PortStopped(code)) return code;
    struct Greeting {
        uint32_t option;
        const std::string& file;
        int page;
        const char* error;
    };
    const Greeting greetings[] = {{kMemoryOutgoingGreeting, d.outgoingGreeting, 0, "USR Outgoing message setting error "},
                                  {kMemoryFullGreeting, d.fullGreeting, 1, "USR Full message setting error "}};
    std::vector<uint8_t> page(kMemoryPageBytes);
    for (const Greeting& g : greetings) {
        std::error_code ec;
        if (!(d.options & g.option) || g.file.empty() || !std::filesystem::exists(g.file, ec)) continue;
        for (int attempt = 0; attempt < 2; ++attempt) {
            std::vector<uint8_t> sent;
            int r = d.storeGreeting(g.page, g.file, sent);
            if (fax::PortStopped(r)) return r;
            bool same = false;
            if (r == 0 && !sent.empty()) {
                const std::string command = "ATE0+MTP=" + std::to_string(g.page);
                link.lastCommand = command;
                if ((r = link.port.SendCommand(command)) == fax::kPortAbort) return r;
                bool complete = false;
                r = ReadMemoryPage(link, g.page, page.data(), complete);
                if (fax::PortStopped(r)) return r;
                std::string line;
                if (r == 0) link.port.ReadResponse(72, line);
                same = r == 0 && complete && std::equal(sent.begin(), sent.end(), page.begin());
            }
            if (same) break;
            link.port.Log(g.error + g.file);
        }
    }
    return 0;
}

// The port of a greeting's playback: it passes everything on and keeps the first data bytes
// written, their DLE shielding undone.
class FirstBytesPort final : public fax::FaxPort {
public:
    FirstBytesPort(fax::FaxPort& port, std::vector<uint8_t>& kept) : port_(port), kept_(kept) {}
    int ReadByte(int ticks) override { return port_.ReadByte(ticks); }
    int WriteBytes(std::span<const uint8_t> bytes) override {
        for (uint8_t b : bytes) {
            if (kept_.size() >= kGreetingCheckBytes || ended_) break;
            if (std::exchange(dle_, false)) {
                if (b == fax::DLE) kept_.push_back(b);
                else ended_ = true;
            } else if (b == fax::DLE) {
                dle_ = true;
            } else {
                kept_.push_back(b);
            }
        }
        return port_.WriteBytes(bytes);
    }
    int SendCommand(std::string_view text) override { return port_.SendCommand(text); }
    int ReadResponse(int ticks, std::string& line) override { return port_.ReadResponse(ticks, line); }
    int Sleep(int ms) override { return port_.Sleep(ms); }
    uint32_t Ticks() override { return port_.Ticks(); }
    int SetFlowMode(bool sending) override { return port_.SetFlowMode(sending); }
    void PurgeInput() override { port_.PurgeInput(); }
    void PurgeOutput() override { port_.PurgeOutput(); }
    uint32_t BytesWritten() override { return port_.BytesWritten(); }
    void HandleDleEvent(int code) override { port_.HandleDleEvent(code); }
    void Log(std::string_view text) override { port_.Log(text); }
    void LogBytes(bool sent, std::span<const uint8_t> bytes) override { port_.LogBytes(sent, bytes); }

private:
    fax::FaxPort& port_;
    std::vector<uint8_t>& kept_;
    bool dle_ = false;
    bool ended_ = false;
};

}  // namespace

int StoreMemoryGreeting(LineContext* ctx, fax::FaxLink& link, int page, const std::string& file,
                        std::vector<uint8_t>& sent) {
    sent.clear();
    FirstBytesPort port(link.port, sent);
    fax::FaxLink playLink(port, link.session);
    fax::FaxLine quiet;
    VoiceLine v(playLink, quiet, ctx);
    {
        std::lock_guard lock(ctx->settingsLock);
        v.settings = LoadVoiceSettings(ctx->settings, ctx->chipCodeInUse);
    }
    // The greeting is played for the modem alone: no analysis, no answer modes.
    v.settings.answerMode = 0;
    v.analysisFlags = 0;
    LoadVoiceProfile(v, kDeviceLine, kDeviceLine, 0, 0);
    int row = FormatRowOf(v.profile, kVoiceGsmUsrPlain);
    if (row < 0) row = FormatRowOf(v.profile, kVoiceGsmUsrFramed);
    if (row < 0) {
        link.port.Log("USR greeting: the modem's profile has no GSM format");
        return 1;
    }
    LoadVoiceProfile(v, ctx->settings.lineDirectIn, ctx->settings.lineDirectIn, row, row);
    // The modem takes the greeting with its store command in place of the play command.
    ChipProfile& chip = v.profile.chip();
    std::snprintf(chip.startPlay, sizeof chip.startPlay, "ATE0+MVC=%d", page);
    const int r = PlayVoiceFile(v, kModeStartPlay | kModeStopAtEnd, file, 0);
    if (r != 0) link.sessionResult = v.link.sessionResult;
    return r;
}

bool IsMemoryModemPin(std::string_view pin) {
    return !pin.empty() && pin.size() <= 15 && std::all_of(pin.begin(), pin.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int ConfigureMemoryModem(MemoryDownload& d) {
    fax::FaxLink& link = d.link;
    const bool mca = (d.options & kMemoryMcaFamily) != 0;
    auto ok = [&](std::string_view command, std::vector<std::string>* info = nullptr) {
        return LinkCommandOk(link, command, 162, info);
    };
    if (d.setPortSpeed && d.setPortSpeed(kMemoryPortSpeed) == fax::kPortAbort) return fax::kPortAbort;
    if (!(d.options & kMemoryStandAlone)) {
        int rc = mca ? ok("AT+MCA=0") : ok("ATZ");
        if (!mca && rc != fax::kPortAbort) rc = ok("AT+MCS=0&W");
        if (!mca && rc != fax::kPortAbort) rc = ok("ATQ0V1E0&D2");
        if (mca && rc != fax::kPortAbort) rc = ok("AT+MCW");
        return fax::PortStopped(rc) ? rc : 0;
    }
    if (int rc = ok(mca ? "AT+MCA=1" : "AT+MCS=1"); fax::PortStopped(rc)) return rc;
    std::vector<std::string> info;
    MemoryStatus status;
    if (int rc = ok("AT+MSR=0", &info); fax::PortStopped(rc)) return rc;
    if (info.empty() || !ParseMemoryStatus(info.front(), status)) return Fail(d, kResultMemoryStatusRefused);
    // A greeting the options no longer want would go on playing to callers from the modem.
    if ((status.outgoingGreetingHeld && !(d.options & kMemoryOutgoingGreeting)) ||
        (status.fullGreetingHeld && !(d.options & kMemoryFullGreeting)))
        if (int rc = LinkCommandOk(link, "AT+MEU", kEraseGreetingsTicks); rc == fax::kPortAbort) return rc;
    ok("AT+MCR=" + std::to_string(d.maxRings));
    if (d.options & kMemoryFax) {
        ok("AT+MCF=1");
        if (!d.stationId.empty()) {
            char quoted[32];
            std::snprintf(quoted, sizeof quoted, "\"%-20.20s\"", d.stationId.c_str());
            info.clear();
            ok("AT+MFI?", &info);
            if (info.empty() || info.front() != quoted) ok(std::string("AT+MFI=") + quoted);
        }
    } else {
        ok("AT+MCF=0");
    }
    if (d.options & kMemoryVoice) {
        ok("AT+MCV=1");
        const int seconds = std::clamp(d.maxSeconds, 1, 255);
        info.clear();
        ok("AT+MVD?", &info);
        if (info.empty() || info.front() != std::to_string(seconds)) ok("AT+MVD=" + std::to_string(seconds));
    } else {
        ok("AT+MCV=0");
    }
    ok((d.options & kMemoryMcm) ? "AT+MCM=1" : "AT+MCM=0");
    if (mca) ok((d.options & kMemoryMct) ? "AT+MCT=1" : "AT+MCT=0");
    // Remote access plays the messages to any caller who knows the PIN: never without one.
    const bool remote = (d.options & kMemoryRemoteAccess) && IsMemoryModemPin(d.pin);
    if ((d.options & kMemoryRemoteAccess) && !remote)
        link.port.Log("USR remote access stays off: the PIN is missing or not 1 to 15 digits");
    if (remote) {
        if (d.ctx) {
            SetLogSecret(d.ctx, d.pin);
            d.ctx->modem.logSuppressed = 1;
        }
        ok("AT+MCD=1");
        info.clear();
        ok("AT+MCP?", &info);
        if (info.empty() || info.front() != d.pin) ok("AT+MCP=" + d.pin);
        if (d.ctx) {
            d.ctx->modem.logSuppressed = 0;
            SetLogSecret(d.ctx, {});
        }
    } else {
        ok("AT+MCD=0");
    }
    if (int rc = StoreGreetings(d); fax::PortStopped(rc)) return rc;
    if (int rc = ok("AT+MCW"); fax::PortStopped(rc)) return rc;
    if (!mca) {
        ok("ATZ");
        ok("AT+MCS=1&W");
    }
    return 0;
}

namespace {

// The log book record of a message out of the memory, with the time it came.
void LogMemoryMessage(LineContext* ctx, const SavedMemoryMessage& m) {
    const bool fax = m.header.type == 1;
    {
        std::lock_guard lock(ctx->textsLock);
        ctx->callerId.number = fax ? std::string() : m.header.id;
    }
    std::snprintf(ctx->faxSession.RemoteId, sizeof ctx->faxSession.RemoteId, "%s", fax ? m.header.id.c_str() : "");
    SessionState& w = ctx->session;
    w.receivedFile = m.file;
    w.pagesReceived = m.length;
    std::tm local{};
    localtime_r(&m.when, &local);
    SessionLogState& s = ctx->sessionLog;
    s.startTime.year = static_cast<uint16_t>(local.tm_year + 1900);
    s.startTime.month = static_cast<uint16_t>(local.tm_mon + 1);
    s.startTime.day = static_cast<uint16_t>(local.tm_mday);
    s.startTime.hour = static_cast<uint16_t>(local.tm_hour);
    s.startTime.minute = static_cast<uint16_t>(local.tm_min);
    s.startTime.second = static_cast<uint16_t>(local.tm_sec);
    // A voice message lasted its length; a fax is given none.
    s.startTickMs = EngineTickMs() - (fax ? 0u : static_cast<uint32_t>(m.length) * 100u);
    int32_t result = 0;
    if (fax && m.header.status != 0 && m.header.status != 255) {
        char text[48];
        std::snprintf(text, sizeof text, "USRReceptionStatus=%d", m.header.status);
        AppendEventText(ctx, text, ' ');
        result = m.length > 0 ? 20 : 18;
    }
    ctx->resultDetail = result;
    EndSession(ctx, result ? 1 : 0, kSessionIncoming, 0);
    // The next message starts without this one's texts.
    ctx->faxSession.RemoteId[0] = 0;
    ctx->sessionLog.comment.clear();
    w.receivedFile.clear();
}

}  // namespace

void InstallMemoryModemCalls() {
    gLineJobs.memoryModemJob = [](LineContext* ctx, int subCommand) {
        LineFaxPort port(ctx);
        fax::FaxLink link(port, ctx->faxSession);
        MemoryDownload d(link);
        d.ctx = ctx;
        const uint32_t options = static_cast<uint32_t>(ctx->settings.usrOption);
        // Only a modem identified as a memory modem gets the +M commands (they reset others).
        if (!(options & 0x80000000u)) {
            if (subCommand & 8) {
                ctx->requestWord = kRequestLineClosing;
                ctx->usrCloseJobDone = 1;
            }
            return 0;
        }
        d.options = (options & ~(0xFu << 28)) ? options : options | kMemoryDefaultOptions;
        d.minSeconds = ctx->settings.minRecTime;
        d.wavFormat = ctx->settings.wavFormat;
        d.folder = ctx->settings.recPath;
        d.clockReset = FullTimeToTime(static_cast<uint32_t>(ctx->settings.usResetTime));
        d.clockWasReset = [ctx](std::time_t) { SaveModemResetTime(ctx); };
        d.setPortSpeed = [ctx](int32_t speed) {
            if (ctx->modem.portSettings.speed >= static_cast<uint32_t>(speed)) return 0;
            return ModemSetPortSpeed(ctx, speed, 0, 1) == kModemAborted ? fax::kPortAbort : 0;
        };
        d.nextFaxName = [ctx] { return NextFaxFileName(ctx) == 0 ? ctx->messageFilePath : std::string(); };
        d.messageSaved = [ctx](const SavedMemoryMessage& m) { LogMemoryMessage(ctx, m); };
        d.maxRings = ctx->settings.usrMaxRing > 0 ? ctx->settings.usrMaxRing : 3;
        d.maxSeconds = ctx->settings.recTime[0] > 0 ? ctx->settings.recTime[0] * fax::kTickMs / 1000 : 60;
        d.pin = ctx->settings.usrPassword;
        d.outgoingGreeting = ctx->settings.usrOutgoing;
        d.fullGreeting = ctx->settings.usrFullMessage;
        d.storeGreeting = [ctx, &link](int page, const std::string& file, std::vector<uint8_t>& sent) {
            return StoreMemoryGreeting(ctx, link, page, file, sent);
        };
        // Without a download asked, the job sets the modem up from the line's settings.
        const int flags = subCommand & (kMemoryDownload | kMemoryClear);
        const int r = flags ? DownloadMemoryModemMessages(d, flags) : ConfigureMemoryModem(d);
        if (r != 0 && link.sessionResult) ctx->resultDetail = link.sessionResult;
        // The engine's stop waits for its close job.
        if (subCommand & 8) {
            ctx->requestWord = kRequestLineClosing;
            ctx->usrCloseJobDone = 1;
        }
        return r;
    };
}

}  // namespace voice
