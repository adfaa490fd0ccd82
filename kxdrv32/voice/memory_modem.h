// Modems with their own message memory: the memory read page by page with checksums, every voice
// message in it turned into a received wave file with its log book record by a worker beside the
// download, and the memory cleared only once every message is safely on disk.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kxdrv32/fax/fax_port.h"

struct LineContext;

namespace voice {

constexpr int kMemoryPageBytes = 32768;
constexpr int kMemoryFirstMessagePage = 4;
constexpr int kMemoryMaxPages = 256;
constexpr int kMemoryHeaderBytes = 34;
constexpr int kMemoryPageRetries = 3;

// Option bits of the line's memory modem (USROption).
constexpr uint32_t kMemoryStandAlone = 0x1;
constexpr uint32_t kMemoryFastDownload = 0x400;
constexpr uint32_t kMemoryMcaFamily = 0x10000000;
constexpr uint32_t kMemoryDefaultOptions = 3356;

// Download flags.
constexpr int kMemoryDownload = 2;
constexpr int kMemoryClear = 4;

// Session results of the memory download.
constexpr int32_t kResultMemoryStatusRefused = 170;
constexpr int32_t kResultMemoryNotFinished = 171;
constexpr int32_t kResultMemoryNoBuffer = 11;
constexpr int32_t kResultMemoryAborted = 8;

// The memory status line of AT+MSR=0: its size in pages and the percentage in use.
struct MemoryStatus {
    int sizePages = 0;
    int usedPercent = 0;
    bool outgoingGreetingHeld = false;  // the seventh field: the greeting page holds data
    bool fullGreetingHeld = false;      // the eighth: the memory-full greeting page holds data
};
bool ParseMemoryStatus(std::string_view line, MemoryStatus& status);
// The pages a download fetches: the used part rounded up plus the greeting pages, at most the
// memory's size; 0 when nothing is in use.
int MemoryPagesToFetch(const MemoryStatus& status);

// The header before each message in the memory.
struct MemoryMessageHeader {
    int index = 0;
    int type = 0;  // 1 fax, 2 voice
    int info = 0;  // fax pages, or voice seconds
    int status = 0;
    int days = 0, hours = 0, minutes = 0;  // since the clock reset; 254 and 255: not set
    std::string id;  // fax: the remote station; voice: the caller
    int nextPage = 0;
    int nextOffset = 0;
};
MemoryMessageHeader ParseMemoryMessageHeader(const uint8_t* bytes);

// A message of the memory on disk: its file (a received fax document or a wave file), when it
// came, and its length (fax pages, or tenths of a second).
struct SavedMemoryMessage {
    MemoryMessageHeader header;
    std::string file;
    std::time_t when = 0;
    int32_t length = 0;
};

// The port speed of the download and of the set-up.
constexpr int32_t kMemoryPortSpeed = 57600;

// The time_t of a packed full time (minutes counted in 31-day months and 372-day years, times 60,
// in 32 bits); 0 when it is none.
std::time_t FullTimeToTime(uint32_t fullTime);

// When a message came: the reset time of the modem's clock plus the header's days, hours and
// minutes (seconds: the index modulo 60); the download time `now` when they are not set.
std::time_t MemoryMessageTime(const MemoryMessageHeader& header, std::time_t resetTime, std::time_t now);

// Reads one page the modem sends (two hex digits of checksum, then the page's bytes) into `page`:
// 0 with `complete` telling whether the checksum matched, 1 when the modem ended the list, or a
// port code.
int ReadMemoryPage(fax::FaxLink& link, int number, uint8_t* page, bool& complete);

// One download of a line's memory modem.
struct MemoryDownload {
    explicit MemoryDownload(fax::FaxLink& lineLink) : link(lineLink) {}

    fax::FaxLink& link;
    LineContext* ctx = nullptr;
    uint32_t options = kMemoryDefaultOptions;
    int32_t minSeconds = 4;        // shorter voice messages (and those of this length) are dropped
    int32_t wavFormat = 1;
    std::string folder;            // the received messages' folder, ending in '/'
    std::time_t clockReset = 0;    // USResetTime; 0 now
    std::function<std::time_t()> now = [] { return std::time(nullptr); };
    int workerWaitMs = 5000;       // per page at most, for the worker to finish
    // A message saved. Writes the log book record (on the line thread, once the worker ended).
    std::function<void(const SavedMemoryMessage&)> messageSaved;
    // The name of the next received fax document; empty when there is none.
    std::function<std::string()> nextFaxName;
    // Sets the port's speed (hardware flow control) when it runs slower: 0 or a port code.
    std::function<int(int32_t speed)> setPortSpeed;
    // The modem's clock was reset with the memory cleared.
    std::function<void(std::time_t)> clockWasReset;

    // Configuration.
    int32_t maxRings = 3;          // USRMaxRing
    int32_t maxSeconds = 60;       // the longest voice message, at most 255
    std::string stationId;         // the line's fax station ID
    std::string pin;               // USRPassword: the remote access PIN, digits only
    std::string outgoingGreeting;  // USROutgoing: played by the modem to its callers
    std::string fullGreeting;      // USRFullMessage: played when the memory is full
    // Plays a wave file into the modem's greeting page `page` (0 outgoing, 1 memory full): 0 with
    // the first data bytes the modem was sent, else an error.
    std::function<int(int page, const std::string& file, std::vector<uint8_t>& sent)> storeGreeting;

    // Results.
    int saved = 0;
    int dropped = 0;   // too short
    int kept = 0;      // messages left in the memory (a fax, a damaged page, a failed file)
};

// Downloads the memory (flag kMemoryDownload) and clears it afterwards (kMemoryClear): 0, or 1
// with the session result (170, 171, 11, 8) stored. The memory is cleared only when every
// message was saved or deliberately dropped.
int DownloadMemoryModemMessages(MemoryDownload& d, int flags);

// Option bits of the configuration.
constexpr uint32_t kMemoryVoice = 0x4;
constexpr uint32_t kMemoryFax = 0x8;
constexpr uint32_t kMemoryOutgoingGreeting = 0x10;
constexpr uint32_t kMemoryFullGreeting = 0x20;

// The first bytes of a stored greeting that are read back to check it.
constexpr size_t kGreetingCheckBytes = 80;
constexpr uint32_t kMemoryRemoteAccess = 0x40;
constexpr uint32_t kMemoryMcm = 0x80;
constexpr uint32_t kMemoryMct = 0x1000;

// Whether a remote-access PIN is one the modem may be given: 1 to 15 digits. Anything else would
// add commands to the modem's line.
bool IsMemoryModemPin(std::string_view pin);

// Sets the modem's stand-alone answering from the options: rings, fax reception and its station
// ID, voice messages and their length, remote access. Remote access stays off without a valid
// PIN, and the PIN never shows in the line's log. 0, 1 with session result 170 when the modem
// has no memory status, or a port code.
int ConfigureMemoryModem(MemoryDownload& d);

// Plays `file` into greeting page `page` of the line's memory modem in its GSM format and keeps
// the first kGreetingCheckBytes data bytes sent: 0, 1 with the session result, or a port code.
int StoreMemoryGreeting(LineContext* ctx, fax::FaxLink& link, int page, const std::string& file,
                        std::vector<uint8_t>& sent);

// The memory modem's job as the engine's line thread calls it.
void InstallMemoryModemCalls();

}  // namespace voice
