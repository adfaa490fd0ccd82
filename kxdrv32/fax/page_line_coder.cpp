#include "kxdrv32/fax/page_line_coder.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "kxcore32/kxcore32.h"
#include "kxdrv32/fax/page_row_coder.h"
#include "kxdrv32/fax/page_view_rows.h"
#include "kxdrv32/fax/received_fax_writer.h"
#include "kxdrv32/fax/row_routines.h"
#include "kxdrv32/fax/send_pages.h"
#include "kxdrv32/fax/t4_row_decoder.h"

namespace fax {
namespace {

// The coded bytes of a page: first the data handed in, then what the direction supplies.
class PageInput : public CodedInput {
public:
    PageInput(FaxPages& pages, const uint8_t* data, int length)
        : pages_(pages), data_(data), length_(std::max(length, 0)) {}

    int Refill(const uint8_t** data, size_t* size) override {
        if (length_ > 0) {
            *data = data_;
            *size = size_t(length_);
            length_ = 0;
            return 0;
        }
        switch (pages_.transferMode) {
        case kTransferReceive: {
            int r = ReadReceivedPageByte(pages_);
            if (r < 0 || r > 255) return r;
            byte_ = uint8_t(r);
            *data = &byte_;
            *size = 1;
            return 0;
        }
        case kTransferSend: {
            if (!pages_.counters.morePageData) return kInputEnded;
            int r = LoadNativeFaxPage(pages_, pages_.pageFile, pages_.pageNumber);
            if (r != 0) return r;
            if (pages_.counters.pageDataBytes <= 0) return kInputEnded;
            *data = pages_.pageBuffer.data();
            *size = size_t(pages_.counters.pageDataBytes);
            return 0;
        }
        default:
            return kInputEnded;
        }
    }

private:
    FaxPages& pages_;
    const uint8_t* data_;
    int length_;
    uint8_t byte_ = 0;
};

// OutputRow's "go on with the next row".
constexpr int kNextRow = INT32_MIN;

class LineCoder {
public:
    explicit LineCoder(FaxPages& pages)
        : pages_(pages),
          session_(pages.link.session),
          view_(pages.view, pages.link.session.ResolutionCode != 0),
          despeckle_(pages.despeckleMode),
          twoDimensional_((pages.link.session.SessionFlags & kSessionMr) != 0),
          rowCoder_(twoDimensional_, MrLinesPerOneDimensional(pages.link.session.FineMode != 0)) {}

    int Run(const uint8_t* data, int length);

private:
    int OutputRow();
    int SendRow(const uint8_t* row);

    FaxPages& pages_;
    FaxSessionParams& session_;
    ViewReduction view_;
    const int32_t despeckle_;
    const bool twoDimensional_;  // the session's pages travel MR-coded
    PageRowCoder rowCoder_;
    int emptyCountdown_ = kEmptyEolsEndPage;
    alignas(8) uint8_t rows_[3][kRowBufferBytes] = {};
    uint8_t* current_ = rows_[0];
    uint8_t* previous_ = rows_[1];
    uint8_t* above_ = rows_[2];
    uint8_t coded_[kMaxCodedRowBytes];
};

int LineCoder::Run(const uint8_t* data, int length) {
    FaxPageCounters& c = pages_.counters;
    session_.RtcDetected = 0;
    c.runBadLines = 0;
    PageInput input(pages_, data, length);
    T4RowDecoder decoder(input, kRowPixels);
    auto stopped = [&]() { return decoder.StopCode() == kInputEnded ? 0 : decoder.StopCode(); };
    if (!decoder.SyncFirstEol()) return stopped();
    // Pages to send are stored MH; received ones come as the session agreed.
    const bool decodeMr = twoDimensional_ && pages_.transferMode == kTransferReceive;
    // A received page ends at its RTC: what the line brings after it until the carrier goes is fill
    // or noise, and a row made of it is no row of the page.
    const bool endsAtRtc = pages_.transferMode == kTransferReceive;
    for (;;) {
        const MhRowEnd end = decodeMr ? decoder.DecodeMrRow(current_) : decoder.DecodeMhRow(current_);
        if (endsAtRtc && session_.RtcDetected && end != MhRowEnd::kEmptyExact && end != MhRowEnd::kEmptyOther) {
            if (end == MhRowEnd::kStopped) return stopped();
            continue;
        }
        switch (end) {
        case MhRowEnd::kStopped:
            // Pages stored as TIFF strips end without an EOL after their last row; a row that is
            // whole when the data runs out is still a row.
            if (decoder.StopCode() == kInputEnded && decoder.StoppedRowPixels() == kRowPixels) {
                c.runBadLines = 0;
                if (int r = OutputRow(); r != kNextRow) return r;
            }
            return stopped();
        case MhRowEnd::kEmptyExact:
            if (--emptyCountdown_ <= 0) return 0;
            if (emptyCountdown_ <= kRtcCountdown) session_.RtcDetected = 1;
            continue;
        case MhRowEnd::kEmptyOther:
            continue;
        case MhRowEnd::kComplete:
            c.runBadLines = 0;
            break;
        case MhRowEnd::kShort:
            ++c.pageBadLines;
            c.runBadLines = 0;
            break;
        case MhRowEnd::kOverfull:
            ++c.pageBadLines;
            if (c.pageLines > 0) ++c.runBadLines;
            if (pages_.settings.autoCorrection) std::memcpy(current_, previous_, kRowBytes);
            break;
        }
        if (int r = OutputRow(); r != kNextRow) return r;
    }
}

// A row is out: the view gets the row before it (filtered), the modem gets the row itself.
int LineCoder::OutputRow() {
    FaxPageCounters& c = pages_.counters;
    emptyCountdown_ = kEmptyEolsEndPage;
    if (despeckle_) FilterViewRow(previous_, current_, above_, despeckle_);
    if (pages_.calls.drawReceivedLines) pages_.calls.drawReceivedLines();
    view_.AddRow(previous_);
    ++c.pageLines;
    uint8_t* row = current_;
    if (despeckle_) {
        std::swap(above_, previous_);
        std::swap(previous_, current_);
    } else {
        std::swap(previous_, current_);
    }
    if (pages_.transferMode != kTransferSend) return kNextRow;
    if (pages_.pageStopRequest.load(std::memory_order_relaxed)) return 0;
    // A fine page for a receiver without fine resolution: the first row of every pair.
    if (session_.ResolutionCode != 0 && session_.RemoteFine == 0 && c.pageLines % 2 == 0) return kNextRow;
    return SendRow(row);
}

int LineCoder::SendRow(const uint8_t* row) {
    const uint8_t* end = rowCoder_.Code(row, coded_, std::max(session_.MinLineBits - 12, 0));
    CodedPageOutput* out = session_.Ecm.EcmMode ? pages_.ecmOutput : pages_.modemOutput;
    if (!out) return kPortOutputTimeout;
    int r = out->PutCodedBytes(std::span<const uint8_t>(coded_, size_t(end - coded_)));
    return (r < 0 || r >= 256) ? r : kNextRow;
}

}  // namespace

int TransferPageScanlines(FaxPages& pages, const uint8_t* data, int length) {
    LineCoder coder(pages);
    return coder.Run(data, length);
}

}  // namespace fax
