// What the controller draws for a line while the engine cannot draw on the desktop itself: the
// page in reception from the line's page view ("MovraFax_View<line>"), growing from the bottom as
// paper leaves a fax machine, and the signal levels from the line record. One drawing thread per
// line reads the shared memories and draws into the line's two panel pictures; the window thread
// shows them. The thread only reads what the engine shares (and clears the record's new-samples
// byte) and stops at its owner's request, at the latest one short sleep later.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "shared_records/line_record.h"
#include "shared_records/page_view_rows.h"
#include "shared_records/page_view_shared.h"
#include "platform/gdi/gdi_types.h"
#include "platform/shm/shared_memory.h"

namespace kxaview {

// [History] DisplayColor and DisplayPen.
struct LevelColours {
    COLORREF background = 0x9EA98A;
    COLORREF pen = 0x404040;
};

// --- The drawing steps, callable without a thread ------------------------------------------------

constexpr int kLevelValues = 256;
// The 80 samples and the 176 spectrum values of the record as one series of signed values.
std::array<int8_t, kLevelValues> LevelSeries(const LineRecord& record);
// The values a display `width` pixels wide shows: all 256 for 0 and from 256 on, the last `width`
// above 128, else `width` values, each pair the means of two interleaved pairs of inputs.
std::vector<int8_t> LevelValues(const std::array<int8_t, kLevelValues>& series, int width);
// True while the record asks for the level display (recording, or a fax call with the handset up).
bool LevelsActive(const LineRecord& record);
// The panel filled with the background, the values as a line around the middle (one pixel a value,
// rightward or leftward) and the middle line.
void DrawLevels(HDC dc, int width, int height, std::span<const int8_t> values, bool rightward,
                const LevelColours& colours);

using ::DrawableRows;
using ::ViewRows;
// Draws the page rows up to `rows.lines` into a panel `width` x `height`, bottom-aligned: the
// newest `height` lines at most.
void DrawViewRows(HDC dc, int width, int height, const PageViewShared* view, const ViewRows& rows);
using ::ViewWidth;

// --- The drawing thread of one line ------------------------------------------------------------

struct PanelPicture {
    HBITMAP bitmap = 0;
    int width = 0, height = 0;
};

class TLineDrawer {
public:
    struct Settings {
        int line = 1;
        bool service = false;
        LevelColours colours;
        int pageHeight = 240;
        int levelWidth = 261, levelHeight = 48;
    };
    enum class Change { kPageStarted, kPage, kLevels };

    // `changed` is called on the drawing thread after each picture change; it must not block.
    TLineDrawer(Settings settings, std::function<void(Change)> changed);
    ~TLineDrawer();  // stops the thread and waits for it
    TLineDrawer(const TLineDrawer&) = delete;
    TLineDrawer& operator=(const TLineDrawer&) = delete;

    // With the pictures locked: `use` sees the page panel and the level panel.
    void WithPictures(const std::function<void(const PanelPicture& page, const PanelPicture& levels)>& use);
    // Lines of the current page drawn so far (0 before the first).
    int LinesShown() const { return linesShown_.load(); }
    bool Running() const { return running_.load(); }

private:
    void Run();
    // One look at the page view; the time to the next look.
    int PageViewStep();
    void CloseView();
    bool Sleep(int ms);  // false when asked to stop
    void MakePanel(PanelPicture& panel, int width, int height, COLORREF fill);

    Settings settings_;
    std::function<void(Change)> changed_;
    std::mutex pictureLock_;
    PanelPicture page_, levels_;
    HDC dc_ = 0;

    platform::SharedMemory recordMapping_, viewMapping_;
    uint32_t seenTick_ = 0;
    int lastDrawn_ = 0;
    int64_t lastNewLineMs_ = 0;

    std::atomic<int> linesShown_{0};
    std::atomic<bool> running_{false};
    std::mutex stopLock_;
    std::condition_variable stopSignal_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace kxaview
