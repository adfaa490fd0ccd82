/*
 * Turns the text of a .mix list into items, turns items back into text, and plays a list through
 * the caller's callbacks. Playing reads the whole file first, then walks the items once, and the
 * first nonzero callback result ends it. The parser's mark for an item on the last line decides
 * whether the end flags travel with that item or go to a separate stop call.
 */
#include "kxdrv32/voice/mix_playlists.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/settings/engine_log.h"

namespace voice {
namespace {

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Reads the first character without a check, so the line must not be empty; the parser skips empty
// lines before calling.
MixItem::Kind KindOf(const std::string& line) {
    switch (line[0]) {
        case '&': return MixItem::kDial;
        case '"': return MixItem::kText;
        case '-': return MixItem::kTone;
        case '~': return MixItem::kSequence;
        default: return MixItem::kFile;
    }
}

}  // namespace

// On failure the items keep their old content, since only the parser clears them.
bool ReadMixPlaylist(const std::string& path, std::vector<MixItem>& items) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ParseMixPlaylist(text, FolderOf(path), items);
    return true;
}

void ParseMixPlaylist(std::string_view text, const std::string& folder, std::vector<MixItem>& items) {
    items.clear();
    bool itemOnLastLine = false;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string line(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > kMixLineChars) line.resize(kMixLineChars);
        // Reset for each line, so a comment or blank line after the last item clears it, while a
        // mere line break at the end of the text does not.
        itemOnLastLine = false;
        if (line.empty() || line[0] == ' ' || line[0] == '\t' || line[0] == ';') continue;
        MixItem item{KindOf(line), line, false};
        // Only the dial mark is dropped; texts, tones and sequences keep their first character.
        if (item.kind == MixItem::kDial) item.text.erase(0, 1);
        if (item.kind == MixItem::kFile) {
            std::replace(item.text.begin(), item.text.end(), '\\', '/');
            if (item.text.find('/') == std::string::npos) item.text = folder + item.text;
        }
        items.push_back(std::move(item));
        itemOnLastLine = true;
    }
    if (itemOnLastLine) items.back().lastLine = true;
}

std::string MixPlaylistText(const std::vector<MixItem>& items) {
    std::string text;
    for (const MixItem& item : items) text += (item.kind == MixItem::kDial ? "&" : "") + item.text + "\r\n";
    // A comment after the last item keeps it off the list's last line.
    if (!items.empty() && !items.back().lastLine) text += ";\r\n";
    return text;
}

int PlayMixPlaylist(LineContext* ctx, int32_t mode, const std::string& path, const MixCalls& calls) {
    if (ctx) LogText(ctx, "\"" + path + "\" is transmitting");
    std::vector<MixItem> items;
    if (!ReadMixPlaylist(path, items)) return kResultMixCannotOpen;

    constexpr int32_t kEntryBits = kPlaySetPortSpeed | kPlayEnterVoice | kPlaySelectDevice;
    constexpr int32_t kEndBits = kPlayStopAtEnd | kPlayFaxClassAfter | kPlayHangUpAfter;
    if (mode & kEntryBits) {
        if (const int rc = calls.enterPlayMode(mode & kEntryBits)) return rc;
    }
    // With mode 0x73, enterPlayMode gets 0x3, the first item 0x30, later ones 0, and an item on
    // the last line also 0x40.
    const int32_t firstItemMode = mode & ~(kEntryBits | kEndBits);
    bool played = false, playing = false, restart = false, endDone = false;
    for (const MixItem& item : items) {
        if (item.kind == MixItem::kDial) {
            // Consecutive dial lines stop play mode only once.
            if (playing) {
                playing = false;
                if (const int rc = calls.stop(kPlayStopAtEnd)) return rc;
            }
            if (const int rc = calls.dial(item.text)) return rc;
            restart = true;
            if (item.lastLine) {
                endDone = true;
                // Play mode has already ended before the dialling, so the stop flag 0x40 is left
                // out here.
                return calls.stop(mode & (kPlayFaxClassAfter | kPlayHangUpAfter));
            }
            continue;
        }
        // After a dial line the modem enters play mode again (port speed and start).
        int32_t itemMode = restart ? kPlaySetPortSpeed | kPlayStart : played ? 0 : firstItemMode;
        if (item.lastLine) {
            itemMode |= mode & kEndBits;
            endDone = true;
        }
        played = playing = true;
        restart = false;
        if (const int rc = calls.play(item, itemMode)) return rc;
    }
    // No item carried the end flags, so they are handed over here.
    if (played && !endDone) return calls.stop(mode & kEndBits);
    return 0;
}

}  // namespace voice
