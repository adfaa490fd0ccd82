// modemsim: a simulated modem on a pseudo-terminal, for trying the engine without a modem.
//
//   modemsim [--model <name> | --model-file <path>] [--script <path>] [--link <path>]
//            [--transcript <path>|-] [--list-models]
//
// Prints the terminal to open, runs until interrupted, then writes the transcript.
#include "tools/modemsim/pty_modem.h"
#include "tools/modemsim/script.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

int Usage() {
    std::cerr << "usage: modemsim [--model <name> | --model-file <path>] [--script <path>] [--link <path>]\n"
                 "                [--transcript <path>|-] [--list-models]\n";
    return 2;
}

bool ReadFile(const std::string& path, std::string* text) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream out;
    out << file.rdbuf();
    *text = out.str();
    return true;
}

// The link is replaced only when it is a symbolic link already: never a file of someone else's.
bool MakeLink(const std::string& target, const std::string& link) {
    struct stat st {};
    // lstat looks at the link itself and not its target, so a link whose terminal is gone is found
    // and replaced too. When nothing is there, symlink below simply creates it.
    if (lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) return false;
        unlink(link.c_str());
    }
    return symlink(target.c_str(), link.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string modelName = "rockwell-voice";
    std::string modelFile, scriptFile, linkPath, transcriptPath = "-";
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument as the option's value and moves i past it; false when the line
        // ends first.
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) return false;
            *out = argv[++i];
            return true;
        };
        if (arg == "--list-models") {
            for (const std::string& name : modemsim::BuiltInModelNames()) std::cout << name << "\n";
            return 0;
        }
        // The && runs value only for the option that matches, so one argument is consumed at most
        // once. An unknown option and a missing value both end in the usage text and exit code 2.
        bool ok = (arg == "--model" && value(&modelName)) || (arg == "--model-file" && value(&modelFile)) ||
                  (arg == "--script" && value(&scriptFile)) || (arg == "--link" && value(&linkPath)) ||
                  (arg == "--transcript" && value(&transcriptPath));
        if (!ok) return Usage();
    }

    std::string error;
    // A model file wins over --model when both are given.
    std::optional<modemsim::Model> model =
        modelFile.empty() ? modemsim::BuiltInModel(modelName) : modemsim::LoadModelFile(modelFile, &error);
    if (!model) {
        // BuiltInModel reports no error text, so the message for an unknown name is made here.
        std::cerr << "modemsim: " << (modelFile.empty() ? "no model named " + modelName : error) << "\n";
        return 1;
    }

    // Signals are taken by sigwait below; the sim's thread must not see them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    // A new thread inherits the signal mask of the thread that creates it, so this has to come
    // before PtyModem::Start. sigwait also needs the signals blocked, or their default action
    // would end the process without a transcript.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // The name is copied because the model is moved away in the next statement.
    std::string name = model->name;
    auto modem = modemsim::PtyModem::Start(std::move(*model), &error);
    if (!modem) {
        std::cerr << "modemsim: " << error << "\n";
        return 1;
    }
    if (!scriptFile.empty()) {
        std::string script;
        if (!ReadFile(scriptFile, &script)) {
            std::cerr << "modemsim: " << scriptFile << " cannot be read\n";
            return 1;
        }
        if (!modemsim::ApplyScript(modem->Sim(), script, &error)) {
            std::cerr << "modemsim: " << scriptFile << ": " << error << "\n";
            return 1;
        }
    }
    if (!linkPath.empty() && !MakeLink(modem->DevicePath(), linkPath)) {
        std::cerr << "modemsim: cannot link " << linkPath << " to " << modem->DevicePath() << "\n";
        return 1;
    }
    // endl flushes, so a program reading this through a pipe learns the device before sigwait
    // blocks.
    std::cout << "modemsim: " << name << " on " << modem->DevicePath() << std::endl;

    int signal = 0;
    sigwait(&stopSignals, &signal);
    modem->Stop();
    if (!linkPath.empty()) {
        char target[256] = {};
        // The link is removed only while it still points to this terminal; another run may have
        // replaced it since. readlink adds no terminator, so one byte of the zeroed buffer is left
        // out of the size.
        if (readlink(linkPath.c_str(), target, sizeof target - 1) > 0 && modem->DevicePath() == target)
            unlink(linkPath.c_str());
    }

    std::string transcript = modem->Sim().TranscriptText();
    if (transcriptPath == "-") {
        std::cout << transcript;
    } else {
        std::ofstream out(transcriptPath, std::ios::binary);
        out << transcript;
        // A failed open leaves the stream in a failed state, so this test covers it as well.
        if (!out) {
            std::cerr << "modemsim: " << transcriptPath << " cannot be written\n";
            return 1;
        }
    }
    return 0;
}
