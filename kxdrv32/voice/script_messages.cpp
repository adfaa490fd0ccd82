// The message verbs of answering scripts: remote retrieval walks the log book's ring and plays the
// voice messages its records name; PLAY_REP_INFO says how many faxes and voice messages there
// are. The log book lock is held only while the file is read or a record rewritten, never while
// a message plays, so other lines' session ends are not kept waiting for minutes.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/settings/engine_settings.h"
#include "kxdrv32/core/settings/file_helpers.h"
#include "kxdrv32/voice/script_run.h"
#include "kxdrv32/voice/script_speech.h"
#include "kxdrv32/voice/spoken_numbers.h"
#include "kxdrv32/voice/voice_events.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/data_folders.h"

namespace voice {

namespace {

// The limit used when the script gives 0 as its number of messages.
constexpr int32_t kMostMessages = 20000;
// A record with even one of these bits set, here or in the second flag word, is passed over by the
// playing verbs and left out of the counts.
constexpr uint16_t kNotPlayableFlags = 0x20 | 0x80 | 0x100;
constexpr uint32_t kNotPlayableFlags2 = 0x1000000;

std::string LogBook() { return DataFilePath(platform::kServiceFolderName, kLogBookFileName); }

// A snapshot of the file: ClearNewMark rewrites the file, not these records. Each verb reads a new
// image, so an index is checked against the file as it was when that verb began.
struct LogBookImage {
    TLogBookHeader header{};
    std::vector<TLogRecord> records;  // records[0] is record 1 of the file
};

// The log book read whole under its lock: false (session code 55) when it cannot be read.
bool ReadUnderLock(LineContext* ctx, LogBookImage& image) {
    // A nonzero step means the lock was not obtained, so there is nothing to release on this way
    // out.
    if (LogBookLockStep(ctx) != 0) return false;
    std::FILE* f = std::fopen(LogBook().c_str(), "rb");
    if (f) {
        // A file too short for a header still counts as read: the records stay empty and the verbs
        // find nothing to play. A last record that is cut short is dropped by the loop below.
        if (std::fread(&image.header, sizeof image.header, 1, f) == 1) {
            TLogRecord r;
            while (std::fread(&r, sizeof r, 1, f) == 1) image.records.push_back(r);
        }
        std::fclose(f);
    }
    ReleaseLogBookLock(ctx);
    return f != nullptr;
}

// The mailbox must match exactly: with 0, its starting value, only records whose UserId is 0 pass.
bool Playable(const ScriptState& s, const TLogRecord& r) {
    return r.UserId == s.mailbox && !(r.Flags & kNotPlayableFlags) && !(r.Flags2 & kNotPlayableFlags2);
}

// The name may fill its field without a terminating zero, so its length is bounded by the field
// size.
std::string FileOf(const TLogRecord& r) {
    return platform::Cp1251ToUtf8(std::string_view(r.FileName, strnlen(r.FileName, sizeof r.FileName)));
}

// Clears the new mark of record `index` (1-based) in the file, when it is still the record that
// was played.
void ClearNewMark(LineContext* ctx, int32_t index, const TLogRecord& played) {
    // The lock was free while the message played, so the slot may hold another record by now. It
    // is read again, and changed only when the serial still matches.
    if (LogBookLockStep(ctx) != 0) return;
    if (std::FILE* f = std::fopen(LogBook().c_str(), "r+b")) {
        TLogRecord now{};
        // The header takes the place of record 0, so record 1 starts one record length into the
        // file.
        const long offset = static_cast<long>(index) * static_cast<long>(kLogRecordSize);
        if (std::fseek(f, offset, SEEK_SET) == 0 && std::fread(&now, sizeof now, 1, f) == 1 &&
            now.Serial == played.Serial && (now.Flags & kLogFlagNew)) {
            // Only this bit of the freshly read record changes, so whatever else was rewritten
            // during playback is kept.
            now.Flags &= static_cast<uint16_t>(~kLogFlagNew);
            // The read moved the position past the record, and C requires a positioning call
            // between reading and writing on one stream.
            if (std::fseek(f, offset, SEEK_SET) == 0) std::fwrite(&now, sizeof now, 1, f);
        }
        std::fclose(f);
    }
    ReleaseLogBookLock(ctx);
}

struct Walk {
    ScriptRun& run;
    ScriptOp& op;
    LogBookImage image;
    int32_t limit = kMostMessages;
    int last = 0;  // the last result

    int32_t N() const { return static_cast<int32_t>(image.records.size()); }

    // Plays record `index` when it is playable: false when the walk must stop (a result other than
    // 0, or the limit reached).
    bool Offer(int32_t index, bool onlyNew) {
        MessageWalk& w = run.s.walk;
        const TLogRecord& r = image.records[static_cast<size_t>(index - 1)];
        // A record passed over returns true, so the walk goes on and the limit is not used up.
        if (!Playable(run.s, r) || (onlyNew && !(r.Flags & kLogFlagNew))) return true;
        bool played = false;
        // Set before playing, so a message broken off by a key is still the one that PLAY_AGN
        // repeats.
        w.current = index;
        last = PlayLoggedMessage(run.ctx, run.line, r, op.params[1], w.playPositionMs, &played);
        // Kept apart from the result: a message can count as played, and lose its new mark, even
        // when the call also returned a nonzero event.
        if (played) {
            ++w.played;
            if (r.Flags & kLogFlagNew) ClearNewMark(run.ctx, index, r);
        }
        if (last != 0) return false;
        return w.played < limit;
    }

    void Backward(int32_t from) {
        MessageWalk& w = run.s.walk;
        const int32_t n = N();
        // Brings any start into 1..n. With n = 5, a start of 0 gives 5 and a start of 6 gives 1.
        int32_t index = ((from - 1) % n + n) % n + 1;
        for (int32_t step = 0; step < n; ++step) {
            const bool goOn = Offer(index, false);
            if (!goOn) {
                if (last == 0) w.current = index;  // the limit: stays on the last message played
                return;
            }
            // With n = 5 and ringStart = 3, a start at 2 visits 2, 1, 5 and 4, then stops at 3.
            // When ringStart is n + 1 it is never met, and the step count ends the walk after one
            // lap.
            index = index - 1 < 1 ? n : index - 1;
            if (index == w.ringStart) {
                w.current = index;
                return;
            }
        }
    }
};

}  // namespace

ScriptFlow RunMessageVerb(ScriptRun& run, ScriptOp& op) {
    MessageWalk& w = run.s.walk;
    // PLAY_AGNPOS alone resumes from the stored position; the other verbs start their message from
    // the beginning.
    if (op.opcode != kOpPlayAgnPos) w.playPositionMs = 0;
    if (run.Poll() == ScriptFlow::kRestart) return ScriptFlow::kRestart;
    Walk walk{run, op, {}};
    if (!ReadUnderLock(run.ctx, walk.image)) {
        run.ctx->sessionLog.errorFile = LogBook();
        return run.EndWithCode(kScriptResultLogBook);
    }
    walk.limit = op.params[0] == 0 ? kMostMessages : op.params[0];
    // Offer compares this count with the limit, so it must start at zero for each verb.
    w.played = 0;
    const int32_t n = walk.N();
    if (n < 1) return ScriptFlow::kNext;
    // Brings the slot into 1..n + 1, where n + 1 means the ring has not wrapped yet. With n = 5, 3
    // stays 3, 9 becomes 6 and 0 becomes 1.
    const int32_t nextSlot = walk.image.header.NextSlot >= 1 && walk.image.header.NextSlot <= n
                                 ? walk.image.header.NextSlot
                                 : (walk.image.header.NextSlot > n ? n + 1 : 1);
    w.count = n;
    switch (op.opcode) {
    case kOpPlayNew: {
        w.ringStart = nextSlot;
        // The walk goes forward for one lap from the next slot to be written, where a wrapped ring
        // is oldest. With n = 5 and slot 3 the order is 3, 4, 5, 1, 2.
        int32_t index = nextSlot > n ? 1 : nextSlot;
        for (int32_t step = 0; step < n; ++step) {
            if (!walk.Offer(index, true)) break;
            index = index + 1 > n ? 1 : index + 1;
        }
        break;
    }
    case kOpPlayBack:
        w.ringStart = nextSlot;
        walk.Backward(nextSlot - 1);
        break;
    case kOpPlayPrev:
        walk.limit = 1;
        // Nothing has been played yet, so navigation starts at the newest record. The ringStart
        // stored here is reused by later PLAY_PREV and PLAY_NEXT steps, which keeps their turning
        // point fixed while new records arrive.
        if (w.current < 0) {
            w.ringStart = nextSlot;
            walk.Backward(nextSlot - 1);
            break;
        }
        {
            int32_t index = w.current - 1 < 1 ? n : w.current - 1;
            // The second test covers a ring that has not wrapped: with n = 5 and ringStart = 6,
            // stepping back from 1 gives 5, which is newer, not older.
            if (index == w.ringStart || (w.ringStart > n && index == n && w.current == 1)) {
                walk.Backward(w.ringStart - 1);  // no older message: the newest
            } else {
                walk.Backward(index);
            }
        }
        break;
    case kOpPlayNext: {
        walk.limit = 1;
        if (w.current < 0) break;
        int32_t index = w.current;
        for (int32_t step = 0; step < n; ++step) {
            index = index + 1 > n ? 1 : index + 1;
            // Reaching the ring's start means there is no newer record, so the position goes back
            // to the newest one. With n = 5, ringStart = 3 and current = 2, it stays at 2.
            if (index == w.ringStart || (w.ringStart > n && index == 1)) {
                w.current = index - 1 < 1 ? n : index - 1;
                break;
            }
            if (!walk.Offer(index, false)) break;
        }
        break;
    }
    case kOpPlayAgn:
    case kOpPlayAgnPos:
        if (w.current < 0) break;
        walk.limit = 1;
        // The walk begins at the current record itself; an older one is tried only when that
        // record is no longer playable.
        walk.Backward(w.current);
        break;
    default:
        break;
    }
    // The typed command replaces the running program, so this result restarts the interpreter
    // instead of ending the script.
    if (walk.last == kEventKeyCommand) return ScriptFlow::kRestart;
    if (walk.last != 0) {
        run.result = walk.last;
        return ScriptFlow::kEnd;
    }
    return ScriptFlow::kNext;
}

ScriptFlow RunReportInfoVerb(ScriptRun& run, ScriptOp& op) {
    run.s.walk.playPositionMs = 0;
    if (run.Poll() == ScriptFlow::kRestart) return ScriptFlow::kRestart;
    LogBookImage image;
    if (!ReadUnderLock(run.ctx, image)) {
        run.ctx->sessionLog.errorFile = LogBook();
        return run.EndWithCode(kScriptResultLogBook);
    }
    int32_t counts[4] = {};  // total faxes, total voice, new faxes, new voice
    for (const TLogRecord& r : image.records) {
        if (!Playable(run.s, r)) continue;
        const std::string file = FileOf(r);
        std::error_code ec;
        // A record whose file has been deleted is not counted. The error_code overload keeps a
        // file system error from throwing.
        if (file.empty() || !std::filesystem::exists(file, ec)) continue;
        const bool voiceFile = file.size() >= 4 && platform::Cp1251LowerText(file.substr(file.size() - 4)) == ".wav";
        // A new .wav message adds to counts[1] and counts[3]; a new file of another type adds to
        // counts[0] and counts[2].
        ++counts[voiceFile ? 1 : 0];
        if (r.Flags & kLogFlagNew) ++counts[voiceFile ? 3 : 2];
    }
    struct Item {
        const char* description;
        const char* phrase;
        std::string LineSettings::*text;
        const char* defaultText;
    };
    // The order must match both counts and the bits of params[0]: bit i selects item i. A
    // parameter of 5 announces total faxes and new faxes.
    static const Item kItems[4] = {
        {"Total number of faxes received %d", "allfaxin.wav", &LineSettings::ttsAllFaxIn, "всего принятых факсов %d"},
        {"Total number of voice messages received %d", "allwavin.wav", &LineSettings::ttsAllWavIn,
         "всего принятых голосовых сообщений %d"},
        {"Number of new faxes received %d", "newfaxin.wav", &LineSettings::ttsNewFaxIn, "новых факсов %d"},
        {"Number of new voice messages received %d", "newwavin.wav", &LineSettings::ttsNewWavIn,
         "новых голосовых сообщений %d"},
    };
    for (int i = 0; i < 4; ++i) {
        if (!(op.params[0] & (1 << i))) continue;
        const Item& item = kItems[i];
        char text[300];
        std::snprintf(text, sizeof text, item.description, counts[i]);
        run.ctx->session.description = text;
        int r;
        if (SpeechOn(run.ctx)) {
            std::string spoken = ReadSetting(run.ctx, [&](const LineSettings& s) { return s.*item.text; });
            // A text without %d would leave the number unspoken, so the default replaces it.
            if (spoken.empty() || spoken.find("%d") == std::string::npos) spoken = item.defaultText;
            std::snprintf(text, sizeof text, spoken.c_str(), counts[i]);
            run.ctx->session.description = text;
            r = SpeakTextOnLine(run.ctx, run.line, 113, text, run.EventMask(false));
        } else {
            r = SpeakNumber(run.ctx, run.line, item.phrase, counts[i], "3");
        }
        if (r == kEventKeyCommand) return ScriptFlow::kRestart;
        // Other positive results do not end the report; the next selected item follows.
        if (r == 1 || r < 0) {
            run.result = r;
            if (r == kEventLineDropped) run.breakCondition = true;
            return ScriptFlow::kEnd;
        }
        if (run.Poll() == ScriptFlow::kRestart) return ScriptFlow::kRestart;
    }
    return run.Poll();
}

}  // namespace voice
