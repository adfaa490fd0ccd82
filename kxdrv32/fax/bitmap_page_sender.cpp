#include "kxdrv32/fax/bitmap_page_sender.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "kxcore32/kxcore32.h"
#include "kxcore32/tiffpdf/colour_fax_jpeg.h"
#include "kxcore32/tiffpdf/lab_samples.h"
#include "kxdrv32/fax/fax_results.h"
#include "kxdrv32/fax/page_row_coder.h"
#include "kxdrv32/fax/page_view_rows.h"
#include "kxdrv32/fax/row_routines.h"
#include "kxdrv32/fax/sent_header_line.h"

namespace fax {
namespace {

using kxcore32::ColourJpegWriter;

// The weight of the grey conversion that keeps the contrast of text on a coloured ground.
constexpr int32_t kGreyWeight = 55;
constexpr int32_t kErrorDiffusion = 0;
constexpr int kSendAll = INT_MIN;
constexpr int kPageStopped = INT_MIN + 1;  // the line window stopped the page
constexpr int kDefaultJpegQuality = 50;    // for a quality setting below 1

class BitmapRowSender {
public:
    explicit BitmapRowSender(FaxPages& pages)
        : pages_(pages),
          s_(pages.link.session),
          coder_((s_.SessionFlags & kSessionMr) != 0, MrLinesPerOneDimensional(s_.FineMode != 0)),
          view_(pages.view, s_.FineMode != 0) {}

    // One fax row (1 = black): shown, counted and coded. kSendAll to go on, else the code that
    // ends the page.
    int Send(const uint8_t* row) {
        if (pages_.pageStopRequest.load(std::memory_order_relaxed)) return kPageStopped;
        view_.AddRow(row);
        if (pages_.calls.drawReceivedLines) pages_.calls.drawReceivedLines();
        ++pages_.counters.pageLines;
        CodedPageOutput* out = s_.Ecm.EcmMode ? pages_.ecmOutput : pages_.modemOutput;
        if (!out) return kPortOutputTimeout;
        const uint8_t* end = coder_.Code(row, coded_, std::max(s_.MinLineBits - 12, 0));
        const int r = out->PutCodedBytes(std::span<const uint8_t>(coded_, size_t(end - coded_)));
        return (r < 0 || r >= 256) ? r : kSendAll;
    }

    // Rows of a band or bitmap from its top, every `step`-th; bottom-up storage.
    int SendRows(const uint8_t* bits, int rowBytes, int rows, int width, int bitsPerPixel, int step) {
        uint8_t row[kRowBytes];
        DitheredRows dither(std::min(width, kRowPixels));
        for (int y = 0; y < rows; y += step) {
            const uint8_t* from = bits + size_t(rows - 1 - y) * size_t(rowBytes);
            if (bitsPerPixel == 1) {
                // Bitmap rows are 1 = white: inverted, cut or filled white to the fax width.
                const int bytes = std::min((width + 7) / 8, kRowBytes);
                for (int i = 0; i < bytes; ++i) row[i] = uint8_t(~from[i]);
                if (width < kRowPixels) {
                    row[width / 8] &= uint8_t(0xFF00 >> (width % 8));
                    std::memset(row + (width + 7) / 8, 0, size_t(kRowBytes - (width + 7) / 8));
                }
            } else if (!dither.Add(from, bitsPerPixel, row)) {
                continue;
            }
            if (int r = Send(row); r != kSendAll) return r;
        }
        if (bitsPerPixel != 1 && dither.Finish(row)) {
            if (int r = Send(row); r != kSendAll) return r;
        }
        return kSendAll;
    }

private:
    FaxPages& pages_;
    FaxSessionParams& s_;
    PageRowCoder coder_;
    ViewReduction view_;
    uint8_t coded_[kMaxCodedRowBytes];
};

// A colour or grey page as JPEG data into the error correction block: every row of the band
// and the bitmap, top to bottom, in the page's samples, the coded bytes on their way while the
// rows go in.
class JpegRowSender {
public:
    JpegRowSender(FaxPages& pages, bool colour)
        : pages_(pages),
          colour_(colour),
          writer_([this](std::span<const uint8_t> bytes) { return Put(bytes); }),
          pixels_(size_t(kRowPixels) * 3),
          samples_(size_t(kRowPixels) * 3) {}

    int Start(int rows, int quality) { return writer_.Start(kRowPixels, rows, colour_, quality) ? kSendAll : Failed(); }

    int SendRows(const uint8_t* bits, int rowBytes, int rows, int width, int bitsPerPixel) {
        for (int y = 0; y < rows; ++y) {
            if (pages_.pageStopRequest.load(std::memory_order_relaxed)) return kPageStopped;
            if (!WriteRow(bits + size_t(rows - 1 - y) * size_t(rowBytes), width, bitsPerPixel)) return Failed();
            ++pages_.counters.pageLines;
            if (pages_.calls.drawReceivedLines) pages_.calls.drawReceivedLines();
        }
        return kSendAll;
    }

    int Finish() { return writer_.Finish() ? kSendAll : Failed(); }

private:
    // The output's code that stopped the page, or the coder's failure.
    int Failed() {
        if (code_ != 0) return code_;
        PageLog(pages_, "* TIFFJPEG Error: %s", writer_.Error().c_str());
        pages_.link.sessionResult = kResultImageException;
        return kSessionEndedByRemote;
    }

    bool Put(std::span<const uint8_t> bytes) {
        // Colour pages travel with error correction; the demonstration line takes them plain.
        CodedPageOutput* out = pages_.link.session.Ecm.EcmMode ? pages_.ecmOutput : pages_.modemOutput;
        if (!out) {
            code_ = kPortOutputTimeout;
            return false;
        }
        const int r = out->PutCodedBytes(bytes);
        if (r < 0 || r >= 256) {
            code_ = r;
            return false;
        }
        return true;
    }

    // A bitmap row into the coder, cut or filled white to the fax width: blue-green-red (colour,
    // converted to Lab by the coder; a full colour row goes as it stands) or grey, then L.
    bool WriteRow(const uint8_t* row, int width, int bitsPerPixel) {
        if (colour_ && bitsPerPixel == 24 && width >= kRowPixels) return writer_.WriteBgrRow(row);
        Samples(row, width, bitsPerPixel);
        return colour_ ? writer_.WriteBgrRow(pixels_.data()) : writer_.WriteRow(samples_.data());
    }

    void Samples(const uint8_t* row, int width, int bitsPerPixel) {
        const int used = std::min(width, kRowPixels);
        const int channels = colour_ ? 3 : 1;
        std::fill(pixels_.begin(), pixels_.end(), uint8_t{255});
        uint8_t* out = pixels_.data();
        if (bitsPerPixel == 24 && colour_) {
            std::memcpy(out, row, size_t(used) * 3);
        } else if (bitsPerPixel == 24) {
            // RGB2Gray reads blue-green-red as the bitmap stores it.
            RGB2Gray(out, row, used);
        } else {
            for (int x = 0; x < used; ++x) {
                // 1-bit bitmap rows are 1 = white.
                const uint8_t grey = bitsPerPixel == 1 ? ((row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0) : row[x];
                std::memset(out + size_t(x) * size_t(channels), grey, size_t(channels));
            }
        }
        if (!colour_) kxcore32::GreyRowToLightness(out, samples_.data(), kRowPixels);
    }

    FaxPages& pages_;
    const bool colour_;
    ColourJpegWriter writer_;
    std::vector<uint8_t> pixels_, samples_;
    int code_ = 0;
};

// The band's rows in use: they fill it from its top, and it is stored bottom-up, so they are the
// last of its memory, which a sender reading `headerLines` rows bottom-up takes from their start.
const uint8_t* BandRowsInUse(const HeaderBitmap& band, int headerLines) {
    if (band.bits.empty()) return band.bits.data();
    return band.bits.data() + size_t(std::max(band.rows - headerLines, 0)) * kRowBytes;
}

int SendJpegPage(FaxPages& pages, const PageBitmapRows& bitmap, const HeaderBitmap& band) {
    FaxSessionParams& s = pages.link.session;
    FaxPageCounters& c = pages.counters;
    const bool colour = (s.SessionFlags & kSessionFullColour) != 0;
    const int quality = pages.settings.jpegQualityOut < 1 ? kDefaultJpegQuality : std::min(pages.settings.jpegQualityOut, 100);
    PageLog(pages, "Sending color page is started: %d + %d, jq=%d", c.headerLines, bitmap.height, quality);
    JpegRowSender sender(pages, colour);
    int r = sender.Start(c.headerLines + bitmap.height, quality);
    if (r == kSendAll) r = sender.SendRows(BandRowsInUse(band, c.headerLines), kRowBytes, c.headerLines, kRowPixels, 1);
    if (r == kSendAll) r = sender.SendRows(bitmap.bits, bitmap.rowBytes, bitmap.height, bitmap.width, bitmap.bitsPerPixel);
    if (r == kSendAll) r = sender.Finish();
    PageLog(pages, "Sending color page is stopped: %d from %d + %d", r == kSendAll || r == kPageStopped ? c.pageLines : r,
            c.headerLines, bitmap.height);
    return r;
}

}  // namespace

void DitheredRows::Grey(const uint8_t* row, int bitsPerPixel, int16_t* values) {
    if (bitsPerPixel == 24) {
        RGB2GrayW(values, row, width_, kGreyWeight);
    } else {
        Gray2GrayW(values, row, width_, kGreyWeight);
    }
}

void DitheredRows::Emit(int16_t* next, uint8_t* out) {
    std::memset(out, 0, kRowBytes);
    // Gray2BW sets light pixels; fax rows set black ones.
    Gray2BW(out, values_[current_], reinterpret_cast<intptr_t>(next), kErrorDiffusion, width_, 0xFF);
    if (width_ < kRowPixels) {
        out[width_ / 8] &= uint8_t(0xFF00 >> (width_ % 8));
        std::memset(out + (width_ + 7) / 8, 0, size_t(kRowBytes - (width_ + 7) / 8));
    }
}

bool DitheredRows::Add(const uint8_t* row, int bitsPerPixel, uint8_t* out) {
    const int next = pending_ ? 1 - current_ : current_;
    Grey(row, bitsPerPixel, values_[next]);
    if (!pending_) {
        pending_ = true;
        return false;
    }
    Emit(values_[next], out);
    current_ = next;
    return true;
}

bool DitheredRows::Finish(uint8_t* out) {
    if (!pending_) return false;
    Emit(nullptr, out);
    pending_ = false;
    return true;
}

int SendBitmapPage(FaxPages& pages) {
    FaxSessionParams& s = pages.link.session;
    PageBitmapRows bitmap;
    if (!pages.calls.pageBitmapRows || !pages.calls.pageBitmapRows(bitmap)) {
        PageLog(pages, "!! The page bitmap cannot be read");
        pages.link.sessionResult = kResultPageView;
        return kSessionEndedByRemote;
    }
    if (bitmap.bitsPerPixel != 1 && !(s.SessionFlags & kSessionColour)) {
        PageLog(pages, "Colour page %d is sent in black and white: the remote takes no colour", pages.pageNumber);
    }
    if (pages.calls.updatePageViewImage) pages.calls.updatePageViewImage();
    const bool twoDimensional = (s.SessionFlags & kSessionMr) != 0;
    const bool fine = s.FineMode != 0;
    FaxPageCounters& c = pages.counters;
    c.pageLines = 0;
    HeaderBitmap band;
    if (pages.headerPending == 1) {
        pages.headerPending = 0;
        RenderHeaderBitmap(pages, pages.pageNumber, band);
    } else {
        c.headerLines = 0;
    }
    int r;
    if (s.SessionFlags & kSessionColour) {
        r = SendJpegPage(pages, bitmap, band);
    } else {
        if (twoDimensional) {
            PageLog(pages, "Sending tiff page is started: %d + %d", c.headerLines, bitmap.height);
        }
        BitmapRowSender sender(pages);
        // A band made at fine spacing goes every second row at normal resolution; so does the page.
        const bool bandFine = (s.ResolutionCode & FAX_ATTR_FINE) != 0;
        r = sender.SendRows(BandRowsInUse(band, c.headerLines), kRowBytes, c.headerLines, kRowPixels, 1,
                            bandFine && !fine ? 2 : 1);
        if (r == kSendAll) {
            r = sender.SendRows(bitmap.bits, bitmap.rowBytes, bitmap.height, bitmap.width, bitmap.bitsPerPixel,
                                bitmap.fineRows && !fine ? 2 : 1);
        }
    }
    if (twoDimensional) {
        PageLog(pages, "Sending tiff page is stopped: %d from %d + %d", r == kSendAll || r == kPageStopped ? c.pageLines : r,
                c.headerLines, bitmap.height);
    }
    if (r == kPageStopped) {
        pages.link.sessionResult = kResultUserAbort;
        return 0;
    }
    return r == kSendAll ? 0 : r;
}

}  // namespace fax
