// A stand-in for the running main program: it holds the main program's single-instance lock and
// its window, prints "ready", then prints each argument list handed over to it, one line each
// ("handover:" and the items separated by "|"), and ends after the first or after 90 s.
#include <cstdio>
#include <string>

#include "client/common/paths.h"
#include "client/common/product_names.h"
#include "movrafax/handover.h"
#include "platform/lock/named_mutex.h"
#include "platform/msg/message_ids.h"
#include "platform/msg/msg.h"

int main() {
    kx::InitSuitePaths();
    platform::SingleInstanceLock instance;
    if (!instance.Acquire("movrafax")) {
        std::printf("lock held\n");
        return 3;
    }
    const unsigned handover = movrafax::HandoverMessage();
    const platform::WindowId window = platform::CreateWindow(
        "TKXForm1", kx::kProductTitle, [handover](platform::WindowId w, uint32_t message, uint64_t wParam, int64_t lParam) {
            if (message == handover) {
                for (const auto& arguments : movrafax::TakeHandovers()) {
                    std::string line = "handover:";
                    for (size_t i = 0; i < arguments.size(); ++i) line += (i ? "|" : "") + arguments[i];
                    std::printf("%s\n", line.c_str());
                }
                std::fflush(stdout);
                platform::PostQuitMessage(0);
                return int64_t{0};
            }
            if (message == platform::WM_TIMER) {
                platform::PostQuitMessage(2);
                return int64_t{0};
            }
            return platform::DefWindowProc(w, message, wParam, lParam);
        });
    if (!window) return 4;
    platform::SetTimer(window, 1, 90000);
    std::printf("ready\n");
    std::fflush(stdout);
    return platform::RunMessageLoop();
}
