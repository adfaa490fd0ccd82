#include "install/common/close_programs.h"

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "client/common/message_dialogs.h"
#include "client/common/text_utils.h"
#include "install/common/installer_texts.h"
#include "platform/binder/binder.h"
#include "platform/msg/msg.h"
#include "platform/session/sessions.h"

namespace kxinstall {
namespace {

using Clock = std::chrono::steady_clock;
using TestProcessExecFn = int32_t(int32_t skipSelf, const char* path);

constexpr int kAnswerMs = 3000;
constexpr auto kGiveUp = std::chrono::seconds(3);
constexpr auto kPause = std::chrono::milliseconds(100);

bool AnySuiteProgramRunning(TestProcessExecFn* test) {
    for (const char* program : kSuitePrograms)
        if (test(1, program) != 0) return true;
    return false;
}

void BroadcastCloseAll() {
    if (const uint32_t closeAll = platform::RegisterWindowMessage("KXCloseAllApplMes"))
        platform::BroadcastMessage(closeAll, 0, 0, kAnswerMs);
}

std::string UserName(uid_t uid) {
    const struct passwd* pw = getpwuid(uid);
    return pw ? pw->pw_name : std::to_string(uid);
}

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

TCloseResult CloseSuitePrograms(const std::string& productName, const std::function<void()>& repaint) {
    platform::SharedLibrary kxcore32;
    TestProcessExecFn* test = nullptr;
    if (kxcore32.Load(platform::SharedLibraryFileName("kxcore32"))) test = kxcore32.Bind<TestProcessExecFn>("TestProcessExec");
    if (!test) {
        ShowMessageBox(Format(Text("Ошибка при загрузке %s", "msgLoadError", "[common]"), "TestProcessExec"), kBoxError,
                       kButtonsOk);
        BroadcastCloseAll();
        return TCloseResult::kGoOn;
    }
    auto start = Clock::now();
    for (bool first = true; AnySuiteProgramRunning(test); first = false) {
        if (first) {
            std::string question = Format(Text("Программа установки обнаружила, что запущено одно из приложений %s. Для продолжения установки необходимо завершить его работу. Завершить?",
                                               "cAnyAppRun", "[setup]"),
                                          productName);
            if (const std::vector<std::string> others = OtherUsersSuitePrograms(); !others.empty()) {
                std::string names;
                for (const std::string& name : others) names += (names.empty() ? "" : ", ") + name;
                question += "\n\n" + Format(Text("Приложения других пользователей (%s) продолжат работу со старыми файлами до своего перезапуска.",
                                                 "cOtherUsersApps", "[setup]"),
                                            names);
            }
            if (ShowMessageBox(question, kBoxWarning, kButtonsYesNo) != kx::mrYes) {
                if (ShowMessageBox(Text("Вы действительно хотите прервать установку?", "cRealyAbort", "[setup]"),
                                   kBoxConfirm, kButtonsYesNo) == kx::mrYes)
                    return TCloseResult::kEndProgram;
                break;
            }
        }
        if (repaint) repaint();
        if (first) start = Clock::now();
        BroadcastCloseAll();
        if (Clock::now() - start > kGiveUp && AnySuiteProgramRunning(test)) {
            const int answer = ShowMessageBox(Text("Не удалось завершить работу приложения. Прервать установку?",
                                                   "cErrCloseApp", "[setup]"),
                                              kBoxError, kButtonsYesNoRetry);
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
