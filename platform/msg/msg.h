// Windows, window messages, registered messages and timers for the programs of one user.
//
// A window is a numbered address in the user's private runtime folder, owned by the thread that
// created it; that thread's message queue delivers the window's messages to its procedure. Any
// thread, and any process of the same user, can post to a window, send to it and wait for the
// answer, find it by class name and caption, and tell whether it is still alive. Messages carry
// integers only: a parameter is never taken as an address.
//
// A thread that owns windows runs its queue with `GetMessage`/`DispatchMessage` (or
// `RunMessageLoop`); a Qt program lets `MessagePump` (platform/msg/qt/message_pump.h) do it from
// the Qt event loop. Calls that fail set the thread's `LastMessageError`.
#pragma once

#include "platform/msg/message_ids.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Window ids are never 0 and are not reused while the runtime folder lives, so an id kept in a
// shared record never names a later window by accident.
using WindowId = uint32_t;

// The window procedure: what it returns is the answer to a sent message.
using WindowProc = std::function<int64_t(WindowId window, uint32_t message, uint64_t wParam, int64_t lParam)>;

struct Msg {
    WindowId window = 0;
    uint32_t message = WM_NULL;
    uint64_t wParam = 0;
    int64_t lParam = 0;
};

enum class MessageError {
    kNone,
    kNoWindow,         // no such window, or its owner has gone
    kTimedOut,         // the receiver did not answer in time (hung, or busy for too long)
    kQueueFull,        // the receiver has not taken its messages for a long time
    kNotOwner,         // the call is only for the thread that owns the window
    kNoRuntimeFolder,  // the private runtime folder is missing or not ours
    kBadArgument,
    kTableFull,        // no registered message number is left
    kSystem,           // the system refused (see errno in the log of the caller)
};

MessageError LastMessageError();
const char* MessageErrorText(MessageError error);

// --- Windows -------------------------------------------------------------------------------

// Creates a top-level window owned by the calling thread; the thread gets its queue on the first
// window. The procedure receives WM_CREATE before this returns; an answer of -1 refuses the
// window. Returns 0 on failure. Class names (1 to 255 bytes) and captions are UTF-8; a caption
// longer than 1024 bytes is cut at a character boundary.
WindowId CreateWindow(std::string_view className, std::string_view caption, WindowProc proc);

// The owning thread only. The procedure receives WM_DESTROY, then the window's timers stop and
// messages still queued for it are dropped.
bool DestroyWindow(WindowId window);

// What a procedure returns for messages it leaves alone: WM_CLOSE destroys the window, every
// other message is answered with 0.
int64_t DefWindowProc(WindowId window, uint32_t message, uint64_t wParam, int64_t lParam);

// True while the window exists; false once it is destroyed or its process has ended in any way.
bool IsWindow(WindowId window);

// The caption can be changed by the owning process only; both can be read from any process.
bool SetWindowText(WindowId window, std::string_view caption);
std::string GetWindowText(WindowId window);
std::string GetClassName(WindowId window);

// A value of the owning process kept with the window (the procedure's context); never seen by
// other processes.
bool SetWindowUserData(WindowId window, void* data);
void* GetWindowUserData(WindowId window);

// Asks the window to come to the front: it receives WM_ACTIVATE with WA_ACTIVE, and a program
// with visible windows raises the one that stands for it.
bool SetForegroundWindow(WindowId window);

// --- Window search ---------------------------------------------------------------------------

struct WindowInfo {
    WindowId window = 0;
    int processId = 0;
    std::string className;
    std::string caption;
};

// Visits every live window of this user, oldest first, until `visit` returns false.
void EnumWindows(const std::function<bool(const WindowInfo&)>& visit);

// The first window (oldest first) whose class name equals `className` and whose caption begins
// with `captionPrefix`, both compared exactly; an empty prefix matches any caption. 0 if none.
WindowId FindWindow(std::string_view className, std::string_view captionPrefix = {});
std::vector<WindowId> FindWindows(std::string_view className, std::string_view captionPrefix = {});

// --- Messages --------------------------------------------------------------------------------

// Queues the message for the window and returns at once. Any thread may post. Posts from one
// thread to one window arrive in the order they were made, each exactly once. A post to another
// process fails with kQueueFull, rather than waiting, once that process has long stopped taking
// its messages (a few hundred wait unread).
bool PostMessage(WindowId window, uint32_t message, uint64_t wParam, int64_t lParam);

// Runs the window's procedure and returns its answer: directly when the caller owns the window,
// otherwise through the owner's queue, waiting at most `timeoutMs`. Returns true only when the
// procedure ran and answered; `result` then holds the answer. A hung receiver fails with
// kTimedOut; a destroyed window or a receiver that dies fails with kNoWindow. While the caller
// waits, messages sent to its own windows are answered, so two threads sending to each other do
// not lock up.
bool SendMessageTimeout(WindowId window, uint32_t message, uint64_t wParam, int64_t lParam, int timeoutMs,
                        int64_t* result = nullptr);

// SendMessageTimeout without a time limit; 0 when the message could not be delivered or answered.
int64_t SendMessage(WindowId window, uint32_t message, uint64_t wParam, int64_t lParam);

struct BroadcastResult {
    int windows = 0;   // top-level windows the message went to
    int answered = 0;  // those whose procedure answered in time
};

// Sends the message to every window of this user at once and waits at most `timeoutMs` for the
// answers (the caller's own windows answer first, directly).
BroadcastResult BroadcastMessage(uint32_t message, uint64_t wParam, int64_t lParam, int timeoutMs);

// The number of the message called `name` (letter case aside), the same in every process of this
// user, from kFirstRegisteredMessage to kLastRegisteredMessage; 0 on failure. Numbers are handed
// out in turn from a table in the runtime folder and keep their name while that folder lives.
uint32_t RegisterWindowMessage(std::string_view name);

// --- Timers ----------------------------------------------------------------------------------

// WM_TIMER (wParam = timerId, lParam 0) reaches the window every `periodMs` (at least 10 ms),
// counted on TickCount() (platform/clock), so a TestClock drives the timers too.
// A timer is due only while its queue has nothing else to deliver, and a late timer fires once,
// not once per missed period. Setting an existing id restarts it with the new period. Returns
// timerId, or 0 when the window does not belong to this process or timerId is 0.
uint32_t SetTimer(WindowId window, uint32_t timerId, uint32_t periodMs);
bool KillTimer(WindowId window, uint32_t timerId);

// --- The calling thread's queue ----------------------------------------------------------

// Waits for the next posted message or timer of the calling thread, answering sent messages on
// the way. Returns false on WM_QUIT (`msg->wParam` holds the exit code), and with exit code -1
// when the thread's queue cannot be opened.
bool GetMessage(Msg* msg);

// GetMessage without waiting: false when nothing is there. A WM_QUIT is returned as a message.
bool PeekMessage(Msg* msg);

// Hands the message to its window's procedure and returns the answer; 0 for a window that no
// longer exists.
int64_t DispatchMessage(const Msg& msg);

// Makes the next GetMessage of this thread return false with `exitCode`, once the messages
// already posted have been taken.
void PostQuitMessage(int exitCode);

// GetMessage and DispatchMessage until WM_QUIT; returns its exit code.
int RunMessageLoop();

// For a loop of another kind (the Qt pump): a descriptor that polls readable while messages
// wait for the calling thread, and the milliseconds until its next timer is due (-1: no timer;
// 0: due now).
int MessageQueueFd();
int MessageQueueTimeoutMs();

// Delivers what waits now (sent messages, posted messages, due timers), without waiting. Returns
// false when a WM_QUIT was taken; `exitCode` then holds its code.
bool DispatchPendingMessages(int* exitCode);

}  // namespace platform
