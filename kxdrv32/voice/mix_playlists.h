// .mix playlists: text files that chain voice files, texts for speech, tones and multi-frequency
// sequences, with DTMF dialling between them ('&' lines). This side reads the list and decides,
// item by item, the mode flags each play call gets and where the modem leaves and re-enters play
// mode; the calls themselves (play an item, dial, enter play mode) are the play loop's.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct LineContext;

namespace voice {

// Play mode flags that a list hands on or keeps for its ends.
constexpr int32_t kPlaySetPortSpeed = 0x1;
constexpr int32_t kPlayEnterVoice = 0x2;
constexpr int32_t kPlaySendFormat = 0x10;
constexpr int32_t kPlayStart = 0x20;
constexpr int32_t kPlayStopAtEnd = 0x40;
constexpr int32_t kPlayFaxClassAfter = 0x2000;
constexpr int32_t kPlaySelectDevice = 0x4000;
constexpr int32_t kPlayHangUpAfter = 0x8000;

constexpr size_t kMixLineChars = 259;
constexpr int kResultMixCannotOpen = 73;
constexpr int kResultNoMemory = 11;

struct MixItem {
    enum Kind { kFile, kText, kTone, kSequence, kDial } kind;
    std::string text;  // the source as given (the dial string for kDial; the full path for kFile)
    bool lastLine;     // the item stands on the list's last line
};

// Reads a playlist: empty lines and lines beginning with a blank, a tab or ';' are skipped; a file
// name without a folder is taken from the list's folder ('\' in names is a folder separator).
// False when the file cannot be read.
bool ReadMixPlaylist(const std::string& path, std::vector<MixItem>& items);
// The same for a list's text; names without a folder are taken from `folder` (with its slash).
void ParseMixPlaylist(std::string_view text, const std::string& folder, std::vector<MixItem>& items);
// A list's text that reads back as these items, each on the line it stood on last or not.
std::string MixPlaylistText(const std::vector<MixItem>& items);

struct MixCalls {
    // Plays one item with the mode flags (the sources of PlayVoiceFile; texts go to speech).
    std::function<int(const MixItem& item, int32_t mode)> play;
    // Ends play mode before a dial line: PlayVoiceFile("-0", mode) with mode 0x40 or the list's end bits.
    std::function<int(int32_t mode)> stop;
    // Sends the dial string as DTMF tones in voice mode.
    std::function<int(const std::string& dial)> dial;
    // Enters play mode with the caller's 1, 2 and 0x4000 bits before the first item.
    std::function<int(int32_t mode)> enterPlayMode;
};

// Plays the list with the caller's mode flags: 0 at its end, or the first item's error or event.
// 73 when the list cannot be read (the caller sets it as the session result, result 1).
int PlayMixPlaylist(LineContext* ctx, int32_t mode, const std::string& path, const MixCalls& calls);

}  // namespace voice
