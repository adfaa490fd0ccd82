// The line window: every served line's hidden window of class MovraFaxDrvMOI, the line's command
// port. Programs, the tray and the engine itself post WM_COMMAND codes to it (LineCommand); it
// turns them into requests for the running line thread or starts a new one.
#pragma once

#include <cstdint>
#include <string_view>

struct LineContext;
struct LineRecord;

inline constexpr std::string_view kLineWindowClass = "MovraFaxDrvMOI";
inline constexpr std::string_view kEngineCaption = "MovraEngine";

// Show commands.
constexpr int kShowNormal = 1;
constexpr int kShowHidden = 6;

constexpr uint32_t WM_CLEAR_NEW_BLINK = 0x400 + 12;
constexpr uint32_t WM_SET_AUTO_RR = 0x400 + 13;

// Sets up the line record and creates the line window. 1, or 0 when it cannot be created.
int CreateLineWindow(LineContext* ctx, int showCommand);

// The window procedure; the context is the window's user data.
int64_t LineWndProc(uint32_t window, uint32_t message, uint64_t wParam, int64_t lParam);

// One WM_COMMAND of the line window.
void LineWindowCommand(LineContext* ctx, int code, int64_t lParam);

// Starts a send, or queues it behind the running job. 1 when a thread was started.
int StartOrQueueSend(LineContext* ctx, int code);

// The apply-settings command (55): the settings are read again and what changed is put into use.
void ApplyLineSettings(LineContext* ctx);

// Writes the line window's placement into the settings.
void SaveLinePlacement(LineContext* ctx);

// Port events (the event mask of the port layer, EV_* bits) into the record's signal lamps.
void ApplyPortEventsToLamps(LineRecord* record, uint32_t events);

// Where the line window starts a line thread; tests put a recorder here.
extern int (*gStartLineThread)(LineContext* ctx, int startCode);

// Port event bits, as the port layer reports them with WM_COMMNOTIFY (lParam).
constexpr uint32_t EV_TXEMPTY = 0x0004, EV_CTS = 0x0008, EV_DSR = 0x0010, EV_RLSD = 0x0020, EV_RING = 0x0100;
// Signal lamps of the record.
constexpr uint32_t kLampTransmit = 0x100, kLampReceive = 0x200, kLampDtr = 0x400, kLampRts = 0x800;
constexpr uint32_t kLampDcd = 0x1000, kLampDsr = 0x2000, kLampCts = 0x4000, kLampRing = 0x8000;
