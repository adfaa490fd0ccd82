// The page side of a line's fax session: the page buffer, the page counters, the files being sent
// and received, the page view, and the settings and engine services the page routines use. A send
// or receive session owns one FaxPages next to its FaxLink and hands it to every page routine.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "kxdrv32/fax/ecm_blocks.h"
#include "kxdrv32/fax/fax_page_counters.h"
#include "kxdrv32/fax/fax_port.h"
#include "platform/lock/write_mark.h"
#include "platform/gdi/gdi_types.h"

struct LineSettings;
struct EngineSettings;
struct LineContext;

namespace fax {

constexpr int kPageBufferBytes = 16384;

enum PageTransferMode : int32_t {
    kTransferNone = 0,
    kTransferReceive = 1,
    kTransferSend = 2,
};

// Where the coded lines of a page being sent go: the modem (DLE doubled) or the error correction
// block of the session.
class CodedPageOutput {
public:
    virtual ~CodedPageOutput() = default;
    // The coded bytes of one line: 0 when taken; a negative code, or one of 256 or more, ends the
    // page with that code.
    virtual int PutCodedBytes(std::span<const uint8_t> bytes) = 0;
};

// The page data of a non-ECM page for the modem: every DLE doubled, written in chunks that start
// at 80 bytes and double up to 4000, so the modem has data soon after the carrier starts and the
// writes grow to few large ones.
class ModemPageOutput : public CodedPageOutput {
public:
    explicit ModemPageOutput(FaxPort& port) : port_(port) {}
    int PutCodedBytes(std::span<const uint8_t> bytes) override;
    // Writes what is queued; 0 or the port's code.
    int Flush();
    // The next page starts with a small chunk again.
    void StartPage() { chunk_ = kFirstChunk; }

    static constexpr size_t kFirstChunk = 80;
    static constexpr size_t kLargestChunk = 4000;

private:
    FaxPort& port_;
    std::vector<uint8_t> queued_;
    size_t chunk_ = kFirstChunk;
};

// The line's page view as the page routines feed it: a reduced picture of the page the engine's
// view window shows.
struct PageView {
    int32_t active = 0;
    int32_t reduction = 0;     // 1..32
    int32_t grey = 0;          // 4-bit grey rows instead of black and white
    int32_t totalRows = 0;
    int32_t rowCounter = 0;
    int32_t verticalPeriod = 0;
    int32_t rowWeight = 0;
    uint8_t* image = nullptr;
};

// What a page routine learns of a page the engine loaded into the line's page bitmap: its shape
// and the page's attribute byte (resolution and colour bits) as its document gives it.
struct LoadedBitmap {
    int32_t width = 0, height = 0, bitsPerPixel = 0;
    uint32_t attribute = 0;
};

// A bitmap the page routines own from one step of a page to the next: deleted when replaced or
// when its holder ends.
class HeldBitmap {
public:
    HeldBitmap() = default;
    explicit HeldBitmap(HBITMAP bitmap) : handle_(bitmap) {}
    ~HeldBitmap() { Reset(); }
    HeldBitmap(const HeldBitmap&) = delete;
    HeldBitmap& operator=(const HeldBitmap&) = delete;
    void Reset(HBITMAP bitmap = 0);
    // The bitmap handed on, no longer held here.
    HBITMAP Release() { return std::exchange(handle_, HBITMAP(0)); }
    HBITMAP get() const { return handle_; }
    explicit operator bool() const { return handle_ != 0; }

private:
    HBITMAP handle_ = 0;
};

// The page bitmap a page is sent from, as the sender reads it: rows bottom-up as the bitmap
// stores them (1 bit a pixel with 1 = white, 8-bit grey, or 24-bit blue-green-red), held alive
// while the page is sent whatever the line does with its bitmaps meanwhile.
struct PageBitmapRows {
    std::shared_ptr<const void> hold;
    const uint8_t* bits = nullptr;
    int32_t width = 0, height = 0, rowBytes = 0, bitsPerPixel = 0;
    bool fineRows = true;  // rows at fine spacing (a normal page's rows doubled count as fine)
};

// Engine services the page routines call. Any may be left unset: an unset one does nothing (or,
// where it gives an answer, reports failure).
struct PageLineCalls {
    // Rows were added to the page: refresh the page panel and the shared page view.
    std::function<void()> drawReceivedLines;
    std::function<void()> refreshPageView;
    // Loads a page into the line's page bitmap: 0 when the page is now there (colour, grey,
    // picture and cover pages, and with `forHeaderTemplate` a black-and-white page too, whose
    // header band is drawn from a template), a positive value when it is to be sent from its
    // coded data, negative on failure.
    std::function<int(const std::string& file, int page, LoadedBitmap& loaded, bool forHeaderTemplate)>
        loadPageForView;
    std::function<void()> releasePageBitmaps;
    // The line's page bitmap for sending; false when there is none to read.
    std::function<bool(PageBitmapRows& rows)> pageBitmapRows;
    // The page bitmap is shown in the page view.
    std::function<void()> updatePageViewImage;
    // Page `templatePage` of a cover-page template with the session's fields, `currentPage` of
    // `pageCount`, through the cover-page library: a bitmap that is the caller's, or 0.
    std::function<HBITMAP(const std::string& templatePath, int templatePage, int pageCount, int currentPage)>
        loadCoverPageBitmap;
    // The page preload of the document checked, from its first page to send; and its end.
    std::function<void(const std::string& file, int firstPage)> startPreload;
    std::function<void()> stopPreload;
    std::function<void()> loadTiffPreview;
    // The name of the next received fax by the line's naming rule; empty when there is none.
    std::function<std::string()> nextReceivedFileName;
    // The error correction block exchange of the receiver: 0 the next block of the page follows,
    // 1 the page is complete, or a negative code.
    std::function<int(int timeoutTicks)> receiveEcmBlock;
    // The next byte of a fax page read out of a memory modem (0..255, or an end code).
    std::function<int()> readMemoryFaxData;
    // The log book lock, held while the log book is read; false when it could not be had.
    std::function<bool()> lockLogBook;
    std::function<void()> unlockLogBook;
    // The last received page, two-dimensionally coded, is loaded as a bitmap (repaired as the
    // line says) and saved again.
    std::function<int()> rewriteBitmapPage;
};

// The settings the page routines use, copied from the line's settings at the session's start.
struct PageSettings {
    int32_t lineNumber = 1;
    bool multiLine = false;        // received files are created under the engine-wide lock
    bool demoLine = false;
    int32_t autoCorrection = 0;    // 0, or 2048: damaged rows are repaired
    int32_t correctionInpFaxPage = 0;
    int32_t colorTiffRecompression = 0;  // 0 none, 1 PackBits, 2 LZW, other JPEG
    int32_t jpegQualityOut = 40;         // of colour and grey pages sent
    int32_t convert2Pdf = 0;
    int32_t manRecPrint = 0, autoRecPrint = 0, quickPrint = 0;
    std::string tempFolder;        // the data folder's Temp folder, ending with '/'
    std::string serviceFolder;     // the data folder's Service folder (with the log book), ending with '/'
    int32_t userId = 0;
    bool headerDayFirst = true;    // HeaderDateFormat begins with "d"
    // Header line.
    bool headerOn = true;
    int32_t headerLanguage = 0;    // 0 Russian, nonzero English
    int32_t headerKind = 0;        // 0 full, 1 short with addressee, 2 with destination, 3 without
    int32_t headerVariant = 0;     // bit 0: double-height rows at normal resolution
    bool firstLine = true;
    bool interfaceRussian = true;  // the User key Language names Russian (or nothing)
    bool coverHeader = false;      // the band comes from a cover-header template
    std::array<std::string, 8> coverHeaderFiles;  // by kind, Russian then English
    std::string title, url;        // the product's title and the maker's web address
    std::string phone;             // the line's own fax number
    std::string remoteNumber;      // the number the fax goes to: the header's destination when no company is known
};

// Fills the page settings from the line's and the engine's settings.
void LoadPageSettings(PageSettings& out, const LineSettings& line, const EngineSettings& engine);


// The state of the received page data between the modem and the decoder.
struct ReceivedStream {
    int32_t modemCorrects = 0;      // a Class 2 modem does the error correction (the ECM flag)
    int32_t memoryModem = 0;        // the page comes out of a memory modem's store
    int32_t blockExchangePending = 0;  // run the error correction block exchange first
    // Error correction: zero bytes owed for missing frames, the frame being delivered, the next
    // frame expected and the frames of the block still missing.
    int32_t zeroBytesOwed = 0;
    int32_t frameBytesLeft = 0;
    const uint8_t* frameData = nullptr;
    int32_t nextFrame = 0;
    int32_t blockNumber = 0;
    EcmFrameMap frameMap;
    int32_t framesShown = 0;        // block base + frame + 1, for the line record
    int32_t firstMissingFrame = 0;  // recorded for the colour receiver
    // The block exchange: the block has its full length in the file, PPRs sent for it, and
    // whether frames of the page were written again at their places (its line count is then
    // counted anew from the file).
    int32_t blockFilled = 0;
    int32_t blockFrames = 0;  // the block's frames: the most any of its PPS said
    int32_t pprsInBlock = 0;
    int32_t pageCorrected = 0;
    // What each received page was sent as: its resolution code and session flags; and how the
    // file stores it (a StoredPageCoding: as received, or recompressed).
    int32_t pageResolution[kPageTableEntries] = {};
    uint32_t pageFlags[kPageTableEntries] = {};
    int32_t pageCoding[kPageTableEntries] = {};
    // Rows of the current colour page in the recompression file, 0 when there is none.
    int32_t recompressionRows = 0;
};

struct FaxPages {
    // The counters are the line's, so the session's end finds them for the log book.
    FaxPages(FaxLink& lineLink, FaxPageCounters& lineCounters) : link(lineLink), counters(lineCounters) {}
    FaxPages(const FaxPages&) = delete;
    FaxPages& operator=(const FaxPages&) = delete;

    FaxLink& link;
    FaxPageCounters& counters;
    PageSettings settings;
    PageLineCalls calls;

    int32_t transferMode = kTransferNone;
    int32_t pagePhaseActive = 0;
    std::atomic<int32_t> pageStopRequest{0};  // set by the line window: stop the page
    int32_t despeckleMode = 0;                // 0 or 768; the line window toggles it
    int32_t jobMode = 0;                      // 1: no header line
    int32_t callAnsweredAutomatically = 0;

    // Sending.
    int32_t lastPageToSend = 0;
    int32_t headerPending = 0;    // the page being loaded gets a header line
    bool pageFromBitmap = false;  // the loaded page is in the line's page bitmap
    int32_t codedHeaderBytes = 0; // coded header at the start of the page buffer
    // The page's header template as the cover-page library rendered it at the page's load, for
    // its band when the page is sent from the page bitmap; empty when the band is not a template.
    HeldBitmap headerTemplate;
    bool headerTemplateTried = false;  // the page's template was rendered, or failed to
    std::string description;      // the document's description text (UTF-8)
    std::string senderText;       // the job's sender
    CodedPageOutput* modemOutput = nullptr;
    CodedPageOutput* ecmOutput = nullptr;

    // Files: the received file, the file the log book names after a failure, the temporary
    // document of a report or a rotated page.
    std::string receivedPath;
    // Held on the received file from its creation until its document is closed, so that the
    // message manager does not list a fax still arriving (it lists it at the mark's release).
    platform::FileWriteMark receivedMark;
    std::string currentSource;
    std::string tempDocument;

    // The page being sent from its coded data, for the reloads of its further pieces.
    std::string pageFile;
    int32_t pageNumber = 0;

    // Receiving.
    ReceivedStream received;
    // Page data collected before a TIFF row decoder existed, consumed first by it: the count
    // waiting and the read position in the page buffer; and the end code that stopped the data.
    int32_t prefetchedBytes = 0;
    int32_t prefetchIndex = 0;
    int32_t tiffEndCode = 0;

    PageView view;
    std::array<uint8_t, kPageBufferBytes> pageBuffer{};
};

// Ready for a session of the line: the settings, the session's working copies of the header
// options and texts, the line's number and kind, and the engine's folders.
void PreparePages(FaxPages& pages, LineContext& line);

// A line of the session's log, printf style.
[[gnu::format(printf, 2, 3)]] void PageLog(FaxPages& pages, const char* format, ...);

// The file name's extension from its last '.', in lower case ("" when it has none).
std::string LowerExtension(const std::string& path);

}  // namespace fax
