// faxnoise: how often a two-page fine document gets through line noise. For each noise level it
// runs sessions of the engine's Class 1 transmitter against faxsim's remote, without and with
// ECM allowed, and of two fax machines on the same line (faxsim's reference mode), and prints
// how many of each completed. A measurement run by hand, not a test.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kxdrv32/fax/class1_sessions.h"
#include "kxdrv32/fax/fax_results.h"
#include "kxdrv32/fax/tests/session_bench.h"
#include "tools/faxsim/faxsim_client.h"

namespace {

using fax::test::EngineEnd;
using fax::test::PageRows;

constexpr int kPages = 2;
constexpr int kPageRows = 600;
constexpr int kRemoteOk = 0;  // T30_ERR_OK in the remote's result
// Two fax machines keep no wall-clock time of their own: their line runs as fast as it can.
constexpr double kReferenceSpeed = 64;
// The engine's port clock keeps pace with the line, so sessions at this speed end as they do in
// real time (the same outcome, session for session, at 1, 4 and 8).
constexpr double kDefaultSpeed = 8;
// From a quiet line to one that even two fax machines with ECM rarely get through.
constexpr const char* kDefaultLevels = "off,-48,-42,-36,-33,-30,-27,-24";

const char kUsage[] =
    "usage: faxnoise [-n N] [-j J] [--speed S] [--levels L,L,...]\n"
    "How often a 2-page fine document gets through line noise: the engine's Class 1 send without\n"
    "and with ECM allowed, and two fax machines on the same line (faxsim --reference).\n"
    "  -n N          sessions per noise level and kind (default 5)\n"
    "  -j J          sessions at a time (default 4)\n"
    "  --speed S     line clock of the engine's sessions, times real time; the engine's port clock\n"
    "                runs as fast (default 8)\n"
    "  --levels L..  noise levels in dBm0, 'off' for none (default off,-48,-42,-36,-33,-30,-27,-24)\n";

enum Variant { kEngine, kEngineEcm, kReference, kReferenceEcm, kVariants };
const char* const kVariantNames[kVariants] = {"engine", "engine ECM", "reference", "reference ECM"};

bool IsEngine(Variant v) { return v == kEngine || v == kEngineEcm; }
bool HasEcm(Variant v) { return v == kEngineEcm || v == kReferenceEcm; }

struct Level {
    std::optional<float> dbm0;
    std::string Name() const {
        if (!dbm0) return "off";
        char text[16];
        std::snprintf(text, sizeof text, "%g", *dbm0);
        return text;
    }
};

struct Session {
    size_t level;
    Variant variant;
    int run;
};

struct Outcome {
    bool completed = false;
    int unconfirmedPages = 0;  // pages the engine reported as sent that the remote did not confirm
    std::string detail;
};

struct Measurement {
    std::string source;
    double speed = kDefaultSpeed;
    std::vector<Level> levels;
};

// The remote took the whole document, and every pixel arrived as sent.
bool Completed(const std::optional<faxsim::RemoteResult>& remote, const std::vector<PageRows>& source,
               const std::string& received) {
    if (!remote || remote->Number("completion") != kRemoteOk || remote->Number("pages_rx") != kPages) return false;
    if (!std::filesystem::exists(received) || fax::test::TiffPageCount(received) != kPages) return false;
    for (int page = 1; page <= kPages; ++page)
        if (fax::test::ReadTiffPage(received, page) != source[page - 1]) return false;
    return true;
}

std::vector<std::string> FaxsimOptions(const Measurement& m, const Session& s, const std::string& rx, double speed) {
    int timeout = static_cast<int>(900 / speed) + 60;
    // Each run has noise of its own; the four kinds meet the same noise in the same run.
    std::vector<std::string> options{"--rx", rx, "--speed", std::to_string(speed), "--timeout", std::to_string(timeout),
                                     "--seed", std::to_string(s.run)};
    if (const auto& dbm0 = m.levels[s.level].dbm0) options.insert(options.end(), {"--noise", std::to_string(*dbm0)});
    if (HasEcm(s.variant)) options.push_back("--ecm");
    return options;
}

std::string RemoteText(const std::optional<faxsim::RemoteResult>& remote) {
    if (!remote) return "remote: no result";
    return "remote: " + remote->Text("completion") + " \"" + remote->Text("text") + "\", " +
           remote->Text("pages_rx") + " pages at " + remote->Text("rate");
}

// The platform's COM port map is shared by the threads, and a port that closes clears it.
std::mutex gPortMapLock;

Outcome RunEngineSend(const Measurement& m, const Session& s, int comPort, const std::vector<PageRows>& source) {
    Outcome outcome;
    faxsim::TempFolder folder;
    std::string rx = folder.File("remote.tif");
    faxsim::BenchProcess bench;
    std::string error;
    if (!bench.Start(FaxsimOptions(m, s, rx, m.speed), &error)) {
        outcome.detail = error;
        return outcome;
    }
    std::unique_ptr<EngineEnd> end;
    {
        std::lock_guard lock(gPortMapLock);
        end = std::make_unique<EngineEnd>(comPort, bench.Pty(), folder.Path(), m.speed);
    }
    error = end->PrepareModem();
    int r = -1;
    if (error.empty()) {
        end->call.settings.options = HasEcm(s.variant) ? 0x4 : 0;  // ECM when sending
        r = fax::Class1Send(end->call, 1, fax::kSendDial, "5551234", {m.source});
    }
    bool engineOk = r == 0 && end->link.sessionResult == fax::kResultOk;
    int claimed = std::max(engineOk ? kPages : 0, static_cast<int>(end->call.pagesDone));
    std::ostringstream detail;
    detail << "engine: " << (error.empty() ? "" : error + ", ") << r << " result " << end->link.sessionResult << ", "
           << end->call.pagesDone << " pages";
    auto remote = bench.WaitResult(static_cast<int>(60000 / m.speed) + 10000);
    {
        std::lock_guard lock(gPortMapLock);
        end.reset();
    }
    bench.WaitExit(20000);
    outcome.completed = Completed(remote, source, rx);
    // Without ECM a page the remote confirms may still carry rows spoilt by the noise: what the
    // engine must not claim is a page the remote did not take at all.
    int confirmed = remote ? std::max(remote->Number("pages_rx"), 0) : 0;
    outcome.unconfirmedPages = std::max(0, claimed - confirmed);
    outcome.detail = detail.str() + "; " + RemoteText(remote);
    return outcome;
}

Outcome RunReference(const Measurement& m, const Session& s, const std::vector<PageRows>& source) {
    Outcome outcome;
    faxsim::TempFolder folder;
    std::string rx = folder.File("remote.tif");
    faxsim::BenchProcess bench;
    std::vector<std::string> options = FaxsimOptions(m, s, rx, kReferenceSpeed);
    options.insert(options.end(), {"--reference", "--tx", m.source});
    std::string error;
    if (!bench.Spawn(options, &error)) {
        outcome.detail = error;
        return outcome;
    }
    auto remote = bench.WaitResult(120000);
    bench.WaitExit(20000);
    outcome.completed = Completed(remote, source, rx);
    outcome.detail = RemoteText(remote);
    return outcome;
}

bool ParseLevels(const std::string& text, std::vector<Level>* levels) {
    std::istringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        if (item == "off") {
            levels->push_back({});
            continue;
        }
        char* end = nullptr;
        float dbm0 = std::strtof(item.c_str(), &end);
        if (item.empty() || *end != '\0' || dbm0 > 0 || dbm0 < -90) return false;
        levels->push_back({dbm0});
    }
    return !levels->empty();
}

bool ParseCount(const char* text, int low, int high, int* value) {
    char* end = nullptr;
    long n = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || n < low || n > high) return false;
    *value = static_cast<int>(n);
    return true;
}

struct Cell {
    int completed = 0;
    int runs = 0;
    int unconfirmedPages = 0;
};

void PrintTable(const Measurement& m, int perCell, const std::vector<std::vector<Cell>>& cells) {
    std::printf("%d fine pages of %d rows, %d sessions a cell; engine sessions at --speed %g, reference at %g\n",
                kPages, kPageRows, perCell, m.speed, kReferenceSpeed);
    std::printf("%-11s", "noise dBm0");
    for (const char* name : kVariantNames) std::printf(" %14s", name);
    std::printf("  %s\n", "unconfirmed pages (engine, engine ECM)");
    for (size_t l = 0; l < m.levels.size(); ++l) {
        std::printf("%-11s", m.levels[l].Name().c_str());
        for (const Cell& cell : cells[l]) {
            std::string text = std::to_string(cell.completed) + "/" + std::to_string(cell.runs);
            std::printf(" %14s", text.c_str());
        }
        std::printf("  %d, %d\n", cells[l][kEngine].unconfirmedPages, cells[l][kEngineEcm].unconfirmedPages);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int perCell = 5;
    int jobs = 4;
    Measurement m;
    std::string levels = kDefaultLevels;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool good = value != nullptr;
        if (arg == "-n") good = good && ParseCount(value, 1, 1000, &perCell);
        else if (arg == "-j") good = good && ParseCount(value, 1, 64, &jobs);
        else if (arg == "--speed") {
            char* end = nullptr;
            m.speed = good ? std::strtod(value, &end) : 0;
            good = good && *end == '\0' && m.speed >= 1 && m.speed <= 64;
        } else if (arg == "--levels") levels = good ? value : "";
        else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "faxnoise: unknown option %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
        if (!good) {
            std::fprintf(stderr, "faxnoise: %s needs a fitting value\n%s", arg.c_str(), kUsage);
            return 2;
        }
        ++i;
    }
    if (!ParseLevels(levels, &m.levels)) {
        std::fprintf(stderr, "faxnoise: --levels: noise levels in dBm0 (-90 to 0) or off, separated by commas\n");
        return 2;
    }

    faxsim::TempFolder folder;
    m.source = folder.File("source.tif");
    if (folder.Path().empty() || !fax::test::WritePatternTiff(m.source, kPages, kPageRows)) {
        std::fprintf(stderr, "faxnoise: cannot write the document to send\n");
        return 1;
    }
    std::vector<PageRows> source;
    for (int page = 1; page <= kPages; ++page) source.push_back(fax::test::ReadTiffPage(m.source, page));

    std::vector<Session> sessions;
    for (int run = 0; run < perCell; ++run)
        for (size_t level = 0; level < m.levels.size(); ++level)
            for (int v = 0; v < kVariants; ++v) sessions.push_back({level, static_cast<Variant>(v), run});
    std::vector<std::vector<Cell>> cells(m.levels.size(), std::vector<Cell>(kVariants));
    std::mutex cellsLock;
    std::atomic<size_t> next{0};
    auto worker = [&](int slot) {
        for (size_t i = next++; i < sessions.size(); i = next++) {
            const Session& s = sessions[i];
            Outcome outcome = IsEngine(s.variant) ? RunEngineSend(m, s, slot + 1, source) : RunReference(m, s, source);
            std::lock_guard lock(cellsLock);
            Cell& cell = cells[s.level][s.variant];
            ++cell.runs;
            cell.completed += outcome.completed ? 1 : 0;
            cell.unconfirmedPages += outcome.unconfirmedPages;
            std::fprintf(stderr, "faxnoise: %s dBm0, %s, %d: %s (%s)\n", m.levels[s.level].Name().c_str(),
                         kVariantNames[s.variant], s.run + 1, outcome.completed ? "completed" : "not completed",
                         outcome.detail.c_str());
        }
    };
    std::vector<std::thread> workers;
    for (int slot = 0; slot < jobs; ++slot) workers.emplace_back(worker, slot);
    for (std::thread& t : workers) t.join();

    PrintTable(m, perCell, cells);
    int unconfirmed = 0;
    for (const auto& row : cells) unconfirmed += row[kEngine].unconfirmedPages + row[kEngineEcm].unconfirmedPages;
    if (unconfirmed > 0) {
        std::printf("the engine reported %d pages as sent that the remote did not get\n", unconfirmed);
        return 1;
    }
    return 0;
}
