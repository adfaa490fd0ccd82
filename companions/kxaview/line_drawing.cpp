/*
 * Turns a line's shared records into two bitmaps, one for the signal levels and one for the page
 * being received. The free functions do the arithmetic and the drawing, and TLineDrawer's worker
 * thread calls them in a loop. Each round maps the line record; while it asks for levels, those
 * are drawn and the page view is left alone, otherwise PageViewStep looks at the page and says how
 * long to wait. While the thread runs, the bitmaps are shared under pictureLock_ and the stop flag
 * under stopLock_; the mappings, seenTick_ and lastDrawn_ belong to the worker until it is joined.
 */
#include "companions/kxaview/line_drawing.h"

#include <algorithm>
#include <chrono>
#include <cstddef>

#include "kxcore32/kxcore32.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"

namespace kxaview {
namespace {

constexpr int kGreyStep = 14;
constexpr int32_t kDrawGreyRows = 0x02;
// Waits between two looks, in milliseconds; a stop request cuts each of them short.
constexpr int kLevelSleepMs = 25;
constexpr int kNoViewSleepMs = 500;
constexpr int kViewChangedSleepMs = 200;
constexpr int kDrawingSleepMs = 15;
constexpr int kIdleSleepMs = 200;
constexpr int64_t kNothingNewMs = 180'000;
constexpr COLORREF kWhite = 0xFFFFFF;

// The steady clock keeps the three-minute limit right when the system time is changed.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Fill(HDC dc, int width, int height, COLORREF colour) {
    HBRUSH brush = platform::CreateSolidBrush(colour);
    RECT all{0, 0, width, height};
    platform::FillRect(dc, &all, brush);
    platform::DeleteObject(brush);
}

}  // namespace

// Samples fill places 0 to 79 and the spectrum 80 to 255. Bytes are read as signed, so 200 becomes
// -56.
std::array<int8_t, kLevelValues> LevelSeries(const LineRecord& record) {
    std::array<int8_t, kLevelValues> series{};
    constexpr size_t kSamples = sizeof record.signalSamples;
    static_assert(kSamples + sizeof record.spectrum == kLevelValues);
    for (size_t i = 0; i < kSamples; ++i) series[i] = static_cast<int8_t>(record.signalSamples[i]);
    for (size_t i = 0; i < sizeof record.spectrum; ++i) series[kSamples + i] = static_cast<int8_t>(record.spectrum[i]);
    return series;
}

std::vector<int8_t> LevelValues(const std::array<int8_t, kLevelValues>& series, int width) {
    if (width <= 0 || width >= kLevelValues) return {series.begin(), series.end()};
    if (width > kLevelValues / 2) return {series.end() - width, series.end()};
    std::vector<int8_t> values(static_cast<size_t>(width));
    // For width 100, k runs to 49 and output 98 is the mean of inputs 196 and 198, so inputs from
    // 200 on are not shown. An odd width would leave its last value 0; Run passes an even one.
    for (int k = 0; 2 * k + 1 < width; ++k) {
        values[2 * k] = static_cast<int8_t>((series[4 * k] + series[4 * k + 2]) / 2);
        values[2 * k + 1] = static_cast<int8_t>((series[4 * k + 1] + series[4 * k + 3]) / 2);
    }
    return values;
}

bool LevelsActive(const LineRecord& record) {
    const uint8_t mode = record.statusMirror[0];
    return mode == 8 || (mode == 4 && record.statusMirror[2] != 0);
}

void DrawLevels(HDC dc, int width, int height, std::span<const int8_t> values, bool rightward,
                const LevelColours& colours) {
    Fill(dc, width, height, colours.background);
    const int middle = height / 2;
    // A value of 132 reaches the band's edge; a band over 264 pixels high still divides by 1.
    const int divisor = std::max(1, 132 / std::max(1, middle));
    HPEN pen = platform::CreatePen(1, colours.pen);
    HGDIOBJ old = platform::SelectObject(dc, pen);
    const int n = static_cast<int>(values.size());
    // Rightward starts at column 2; leftward puts the first value at width - 3 and goes down from
    // there.
    auto xOf = [&](int i) { return rightward ? 2 + i : width - 3 - i; };
    for (int i = 0; i < n; ++i) {
        // At height 48 the middle is 24 and the divisor 5: a value of 100 lands on row 4, while
        // -128 would land on row 49 and is held at 47.
        const int y = std::clamp(middle - values[static_cast<size_t>(i)] / divisor, 0, height - 1);
        if (i == 0)
            platform::MoveTo(dc, xOf(i), y);
        else
            platform::LineTo(dc, xOf(i), y);
    }
    platform::MoveTo(dc, 0, middle);
    platform::LineTo(dc, width, middle);
    // GDI does not delete a pen properly while it is selected, so the old one goes back first.
    platform::SelectObject(dc, old);
    platform::DeleteObject(pen);
}

void DrawViewRows(HDC dc, int width, int height, const PageViewShared* view, const ViewRows& rows) {
    // With 1000 lines and a height of 240, rows 760 to 999 fill the panel. With 100 lines, all go
    // to y = 140 and the rows above keep what the panel held.
    const int32_t first = std::max(0, rows.lines - height);
    const int32_t count = rows.lines - first;
    const uint8_t* image = reinterpret_cast<const uint8_t*>(view) + kPageViewHeadSize;
    if (rows.bitCount > 1) {
        const auto* info = reinterpret_cast<const BITMAPINFO*>(&view->dibHeader);
        // Source and target have the same size, so nothing is scaled and a wider image is cut at
        // the right.
        const int32_t w = std::min(width, static_cast<int>(view->dibHeader.biWidth));
        platform::StretchDIBits(dc, 0, height - count, w, count, 0, first, w, count, image, info, platform::kSrcCopy);
        return;
    }
    CDrawFaxPage(dc, image, rows.scale, rows.capacity, height, 0, height - count, 0, width, first, count, 0, kGreyStep,
                 kDrawGreyRows);
}

// --- TLineDrawer -------------------------------------------------------------------------------

TLineDrawer::TLineDrawer(Settings settings, std::function<void(Change)> changed)
    : settings_(settings), changed_(std::move(changed)) {
    dc_ = platform::CreateCompatibleDc(0);
    MakePanel(page_, ViewWidth(5), settings_.pageHeight, kWhite);
    MakePanel(levels_, settings_.levelWidth, settings_.levelHeight, settings_.colours.background);
    // Set before the thread starts, so that it cannot overwrite the false that Run stores at its
    // end. The panels are made earlier for the same reason: no lock is needed yet.
    running_ = true;
    thread_ = std::thread([this] { Run(); });
}

TLineDrawer::~TLineDrawer() {
    {
        // Changing the flag under the lock keeps Sleep from missing the wake-up between its test
        // and its wait.
        std::lock_guard lock(stopLock_);
        stop_ = true;
    }
    stopSignal_.notify_all();
    // The worker uses the DC, the bitmaps and the view, so it must have ended before they are
    // released.
    if (thread_.joinable()) thread_.join();
    CloseView();
    platform::DeleteDc(dc_);
    if (page_.bitmap) platform::DeleteBitmap(page_.bitmap);
    if (levels_.bitmap) platform::DeleteBitmap(levels_.bitmap);
}

// The lock is held for the whole callback: it must not call WithPictures again, and a slow one
// holds up the drawing.
void TLineDrawer::WithPictures(const std::function<void(const PanelPicture&, const PanelPicture&)>& use) {
    std::lock_guard lock(pictureLock_);
    use(page_, levels_);
}

bool TLineDrawer::Sleep(int ms) {
    std::unique_lock lock(stopLock_);
    // The predicate is tested before waiting too, so a stop requested earlier returns false at
    // once.
    return !stopSignal_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_; });
}

// With the picture lock held.
void TLineDrawer::MakePanel(PanelPicture& panel, int width, int height, COLORREF fill) {
    // A bitmap of the right size is kept and just filled again. If creation fails the handle stays
    // 0, which the users of the panel test for.
    if (panel.bitmap && (panel.width != width || panel.height != height)) {
        platform::DeleteBitmap(panel.bitmap);
        panel.bitmap = 0;
    }
    if (!panel.bitmap) {
        panel.bitmap = platform::CreateDibSection(width, height, 24, nullptr, 0, nullptr);
        panel.width = width;
        panel.height = height;
    }
    if (!panel.bitmap) return;
    HGDIOBJ old = platform::SelectObject(dc_, panel.bitmap);
    Fill(dc_, width, height, fill);
    platform::SelectObject(dc_, old);
}

void TLineDrawer::CloseView() {
    // A zero seenTick_ makes the next finished view count as a new page, even if it is the same
    // one.
    viewMapping_.Unmap();
    seenTick_ = 0;
    lastDrawn_ = 0;
}

void TLineDrawer::Run() {
    do {
        LineRecord* record = nullptr;
        if (!recordMapping_.mapped()) recordMapping_.Open(LineRecordName(settings_.line, settings_.service));
        if (recordMapping_.mapped() && recordMapping_.size() >= sizeof(LineRecord))
            record = static_cast<LineRecord*>(recordMapping_.data());
        else
            recordMapping_.Unmap();
        // An engine that has gone makes its record anew when it comes back.
        if (record && record->lineState == kLineStateEngineGone) {
            // The pointer dies with the mapping, so both are dropped; the next round opens the
            // record by name again.
            recordMapping_.Unmap();
            record = nullptr;
        }
        if (record && LevelsActive(*record)) {
            if (record->newSamples) {
                const std::array<int8_t, kLevelValues> series = LevelSeries(*record);
                {
                    std::lock_guard lock(pictureLock_);
                    if (levels_.bitmap) {
                        // Leaves room for the 2 columns before and 3 after the curve and rounds
                        // down to even: 261 gives 256, so each value gets its pixel.
                        const int width = (levels_.width - 5) & ~1;
                        const std::vector<int8_t> values = LevelValues(series, std::max(width, 0));
                        HGDIOBJ old = platform::SelectObject(dc_, levels_.bitmap);
                        DrawLevels(dc_, levels_.width, levels_.height, values, record->statusMirror[0] == 8,
                                   settings_.colours);
                        platform::SelectObject(dc_, old);
                    }
                }
                record->newSamples = 0;
                // Called with the picture lock released, since a receiver that calls WithPictures
                // directly would otherwise deadlock.
                if (changed_) changed_(Change::kLevels);
            }
            if (!Sleep(kLevelSleepMs)) break;
            continue;
        }
        if (!Sleep(PageViewStep())) break;
    } while (true);
    running_ = false;
}

int TLineDrawer::PageViewStep() {
    if (!viewMapping_.mapped()) {
        if (!viewMapping_.Open(PageViewName(settings_.line, settings_.service)) ||
            viewMapping_.size() < sizeof(PageViewShared)) {
            // A view that is too small is unmapped as well, so the next look tries to open it
            // afresh.
            viewMapping_.Unmap();
            return kNoViewSleepMs;
        }
        // The three-minute count starts at opening, before any line has come.
        lastNewLineMs_ = NowMs();
    }
    const auto* view = static_cast<const PageViewShared*>(viewMapping_.data());
    const uint32_t tick = static_cast<uint32_t>(PageViewHead(view, offsetof(PageViewShared, creationTick)));
    if (tick != seenTick_) {
        if (seenTick_ != 0) {
            // A new page's view, or the old one closed: look again at what the name holds now.
            CloseView();
            return kViewChangedSleepMs;
        }
        if (tick == 0) return kIdleSleepMs;  // not finished yet
        seenTick_ = tick;
        lastDrawn_ = 0;
        linesShown_ = 0;
        const int width = ViewWidth(PageViewHead(view, offsetof(PageViewShared, scale)));
        {
            std::lock_guard lock(pictureLock_);
            // An unknown scale gives width 0 here, and the panel then keeps its width but is still
            // cleared to white.
            MakePanel(page_, width ? width : page_.width, settings_.pageHeight, kWhite);
        }
        if (changed_) changed_(Change::kPageStarted);
    }
    const bool drawing = PageViewHead(view, offsetof(PageViewShared, activity)) == kViewActivityDrawing;
    ViewRows rows;
    if (DrawableRows(view, viewMapping_.size(), &rows)) {
        // A count falling from 500 to 300 is drawn again; one falling to 0 just resets the counter
        // and leaves the picture.
        if (rows.lines < lastDrawn_) lastDrawn_ = 0;
        if (rows.lines != lastDrawn_) {
            {
                std::lock_guard lock(pictureLock_);
                const int width = ViewWidth(rows.scale);
                // The scale may differ from the one read at the page's start. A new width means a
                // fresh white panel, which the rows below then fill.
                if (width != page_.width) MakePanel(page_, width, settings_.pageHeight, kWhite);
                if (page_.bitmap) {
                    HGDIOBJ old = platform::SelectObject(dc_, page_.bitmap);
                    DrawViewRows(dc_, page_.width, page_.height, view, rows);
                    platform::SelectObject(dc_, old);
                }
            }
            lastDrawn_ = rows.lines;
            linesShown_ = rows.lines;
            lastNewLineMs_ = NowMs();
            if (changed_) changed_(Change::kPage);
        }
    }
    // After three minutes without a new line count the view is let go. If the name still holds it,
    // the next look reports it as a page started.
    if (NowMs() - lastNewLineMs_ > kNothingNewMs) {
        CloseView();
        return kViewChangedSleepMs;
    }
    // The activity sets just the pace, 15 or 200 ms; rows are drawn in either state.
    return drawing ? kDrawingSleepMs : kIdleSleepMs;
}

}  // namespace kxaview
