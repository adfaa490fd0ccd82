/*
 * Translates a message box request into a notifier command line, starts it in the console user's
 * session and, if asked to wait, turns the line it prints back into an answer. Each button's
 * answer number serves as the name of its action, so the number sent out is the one that comes
 * back. The notifier's program name is the only state that changes between calls, and a mutex
 * guards it.
 */
#include "platform/session/console_notice.h"

#include "platform/session/run_as_user.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <vector>

namespace platform {
namespace {

constexpr uint32_t kButtonMask = 0x0F;
constexpr uint32_t kIconMask = 0xF0;
constexpr uint32_t kIconError = 0x10;
constexpr uint32_t kIconWarning = 0x30;
constexpr uint32_t kWaitWithoutTimeoutSeconds = 120;

struct Button {
    int32_t answer;
    const char* text;
};

// The buttons of each message box kind, in the order the box shows them.
const std::vector<Button>& ButtonsOf(uint32_t style) {
    // The position in this table is the kind, so rows must not be reordered. Style 0x34 masked
    // with 0x0F gives 4, the Yes and No row; a kind above 5 falls back to the single OK.
    static const std::vector<Button> kKinds[] = {
        {{kAnswerOk, "OK"}},
        {{kAnswerOk, "OK"}, {kAnswerCancel, "Cancel"}},
        {{kAnswerAbort, "Abort"}, {kAnswerRetry, "Retry"}, {kAnswerIgnore, "Ignore"}},
        {{kAnswerYes, "Yes"}, {kAnswerNo, "No"}, {kAnswerCancel, "Cancel"}},
        {{kAnswerYes, "Yes"}, {kAnswerNo, "No"}},
        {{kAnswerRetry, "Retry"}, {kAnswerCancel, "Cancel"}},
    };
    const uint32_t kind = style & kButtonMask;
    return kKinds[kind < std::size(kKinds) ? kind : 0];
}

struct Notifier {
    std::mutex lock;
    std::string program = "notify-send";
};

Notifier& TheNotifier() {
    static Notifier notifier;
    return notifier;
}

// The first line the notifier writes, waiting at most `timeoutMs`.
std::string ReadAnswer(int fd, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    // Fixed once, so that output arriving in pieces cannot stretch the wait: every round polls
    // only for the time left.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string text;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        struct pollfd p {fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) break;
        char buffer[64];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        // End of output: the notifier has ended, and what it wrote so far is the answer, possibly
        // nothing.
        if (got <= 0) break;
        text.append(buffer, static_cast<size_t>(got));
        if (text.find('\n') != std::string::npos) break;
    }
    // Without a line break find gives npos, and substr then returns the whole text.
    return text.substr(0, text.find('\n'));
}

}  // namespace

bool ShowConsoleNotice(const std::string& title, const std::string& message, uint32_t style,
                       uint32_t timeoutSeconds, bool wait, int32_t* answer) {
    // Set before anything can fail, so the caller finds a defined value on every return, also when
    // the result is false.
    if (answer) *answer = wait ? kAnswerTimeout : kAnswerAsync;
    const std::vector<LoginSession> sessions = ListLoginSessions();
    const LoginSession* console = FindConsoleSession(sessions);
    if (!console) return false;

    std::string program;
    {
        // The name is copied and the lock released at once; holding it through the wait for an
        // answer would block other notices and SetConsoleNotifier.
        std::lock_guard guard(TheNotifier().lock);
        program = TheNotifier().program;
    }
    const uint32_t icon = style & kIconMask;
    std::vector<std::string> argv = {program, "--app-name=MovraFax",
                                     icon == kIconError ? "--urgency=critical" : "--urgency=normal"};
    if (icon == kIconError) argv.push_back("--icon=dialog-error");
    if (icon == kIconWarning) argv.push_back("--icon=dialog-warning");
    // The option takes milliseconds, so 5 seconds become 5000; the 64-bit product cannot wrap.
    if (timeoutSeconds > 0) argv.push_back("--expire-time=" + std::to_string(uint64_t{timeoutSeconds} * 1000));
    if (wait) {
        argv.push_back("--wait");
        for (const Button& button : ButtonsOf(style))
            argv.push_back("--action=" + std::to_string(button.answer) + "=" + button.text);
    }
    // The texts come last, after "--", so that no text can read as an option.
    argv.push_back("--");
    argv.push_back(title);
    argv.push_back(message);

    pid_t pid = 0;
    int output = -1;
    if (StartForSessionUser(*console, argv, &pid, wait ? &output : nullptr) != 0) return false;
    if (wait) {
        const uint32_t seconds = timeoutSeconds > 0 ? timeoutSeconds : kWaitWithoutTimeoutSeconds;
        const std::string chosen = ReadAnswer(output, static_cast<int>(seconds * 1000));
        close(output);
        // Only the number of a button that was offered counts: "6" on a Yes and No box gives
        // kAnswerYes. Empty or other output matches nothing and leaves kAnswerTimeout from the
        // start of the call.
        for (const Button& button : ButtonsOf(style))
            if (chosen == std::to_string(button.answer) && answer) *answer = button.answer;
    }
    return true;
}

void SetConsoleNotifier(std::string program) {
    std::lock_guard guard(TheNotifier().lock);
    TheNotifier().program = program.empty() ? "notify-send" : std::move(program);
}

}  // namespace platform
