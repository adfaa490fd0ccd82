/*
 * Finds running programs of the suite in the process list and gets those of the current user to
 * end before files are changed. CloseSuitePrograms asks once, then repeats a round of broadcasting
 * the close message, looking at the clock and pausing until the list is empty or the user decides
 * otherwise. The list is read anew in each round, so programs count as ended only when their
 * processes are gone. Programs of other users are only mentioned in the question.
 */
#include "install/common/close_programs.h"

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "client/common/message_dialogs.h"
#include "client/common/text_utils.h"
#include "install/common/installer_texts.h"
#include "platform/msg/msg.h"
#include "platform/session/sessions.h"

namespace kxinstall {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kAnswerMs = 3000;
// Counted from the user's consent or last retry; after that the user is asked again.
constexpr auto kGiveUp = std::chrono::seconds(3);
constexpr auto kPause = std::chrono::milliseconds(100);

void BroadcastCloseAll() {
    // Registering can fail and give 0, which must not be broadcast as a message number.
    if (const uint32_t closeAll = platform::RegisterWindowMessage("KXCloseAllApplMes"))
        platform::BroadcastMessage(closeAll, 0, 0, kAnswerMs);
}

std::string UserName(uid_t uid) {
    const struct passwd* pw = getpwuid(uid);
    // An account without a passwd entry is shown by its number.
    return pw ? pw->pw_name : std::to_string(uid);
}

// Without a slash rfind gives npos, and npos + 1 is 0, so the whole text is returned.
std::string FileTitle(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

std::vector<std::string> OtherUsersSuitePrograms() {
    std::vector<std::string> found;
    for (const platform::ProcessEntry& p : platform::ListProcesses()) {
        if (p.uid == getuid()) continue;
        const std::string title = FileTitle(p.executable);
        for (const char* program : kSuitePrograms)
            if (kx::SameText(title, program)) found.push_back(title + " (" + UserName(p.uid) + ")");
    }
    return found;
}

std::vector<std::string> OwnSuitePrograms() {
    std::vector<std::string> found;
    for (const platform::ProcessEntry& p : platform::ListProcesses()) {
        // Skips this process too, since the loop in CloseSuitePrograms would otherwise wait for
        // its own end.
        if (p.uid != getuid() || p.pid == getpid()) continue;
        const std::string title = FileTitle(p.executable);
        for (const char* program : kSuitePrograms)
            if (kx::SameText(title, program))
                found.push_back(kx::ReplacePercentS(Text("%s (процесс %s)", "cProcessOf", "[common]"), {title, std::to_string(p.pid)}));
    }
    return found;
}

namespace {

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

}  // namespace

TCloseResult CloseSuitePrograms(const std::string& productName, const std::function<void()>& repaint, TCloser closer) {
    const bool setup = closer == TCloser::kSetup;
    auto start = Clock::now();
    for (bool first = true;; first = false) {
        const std::vector<std::string> running = OwnSuitePrograms();
        if (running.empty()) break;
        if (first) {
            std::string question =
                setup ? Text("Программа установки обнаружила, что работают приложения %s: %s. Для продолжения установки их необходимо завершить. Завершить?",
                             "cAnyAppRun", "[setup]")
                      : Text("Программа удаления обнаружила, что работают приложения %s: %s. Для продолжения удаления их необходимо завершить. Завершить?",
                             "cAnyAppRun", "[uninstall]");
            question = kx::ReplacePercentS(question, {productName, Joined(running)});
            // Reached only when the user has programs of their own running; if other users alone
            // run some, the loop has ended before and nothing is shown.
            if (const std::vector<std::string> others = OtherUsersSuitePrograms(); !others.empty()) {
                question += "\n\n" + Format(setup ? Text("Приложения других пользователей (%s) продолжат работу со старыми файлами до своего перезапуска.",
                                                          "cOtherUsersApps", "[setup]")
                                                   : Text("Приложения других пользователей (%s) продолжат работу, пока их не закроют.",
                                                          "cOtherUsersApps", "[uninstall]"),
                                             Joined(others));
            }
            // Declining leads to a second question. Only a yes there ends the caller; otherwise
            // the work goes on with the programs still running and no close message sent.
            if (ShowMessageBox(question, kBoxWarning, kButtonsYesNo) != kx::mrYes) {
                const std::string abort = setup ? Text("Вы действительно хотите прервать установку?", "cRealyAbort", "[setup]")
                                                : Text("Вы действительно хотите прервать работу программы?",
                                                       "cRealyAbortUninstall", "[uninstall]");
                if (ShowMessageBox(abort, kBoxConfirm, kButtonsYesNo) == kx::mrYes) return TCloseResult::kEndProgram;
                break;
            }
        }
        if (repaint) repaint();
        // The time spent reading the question must not count towards the three seconds.
        if (first) start = Clock::now();
        BroadcastCloseAll();
        // The list is read once more here, because the broadcast just sent may have ended the last
        // program, and then no error should appear.
        if (Clock::now() - start > kGiveUp && !OwnSuitePrograms().empty()) {
            const int answer = ShowMessageBox(
                setup ? Text("Не удалось завершить работу приложения. Прервать установку?", "cErrCloseApp", "[setup]")
                      : Text("Не удалось завершить работу приложения. Прервать удаление?", "cErrCloseApp", "[uninstall]"),
                kBoxError, kButtonsYesNoRetry);
            // Allows another three seconds of broadcasts before the next question; a no leaves the
            // loop and goes on despite the running programs.
            if (answer == kx::mrRetry) start = Clock::now();
            else if (answer == kx::mrYes) return TCloseResult::kEndProgram;
            else break;
        }
        if (repaint) repaint();
        std::this_thread::sleep_for(kPause);
    }
    return TCloseResult::kGoOn;
}

}  // namespace kxinstall
