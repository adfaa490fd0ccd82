// Batches of the send wizard: several documents sent as one message. A fax batch joins the pages
// of its fax documents into one TIFF; a voice batch is a playlist (.mix) of wave files and tone
// entries. The entries are full paths, or "DTMF: " and the tone's digits.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace movrafax {

inline constexpr std::string_view kToneEntry = "DTMF: ";
// kxcore32's joining flag: four pages reduced onto one ("4 -> 1").
inline constexpr int kGlueFourOnOne = 0x2;

// The first entry decides: a wave file, a playlist or a tone makes a voice batch.
bool IsVoiceBatch(const std::vector<std::string>& entries);
// The default name of a new batch in the send folder: the stem and date the [History] keys ask
// for, with " (n)" from the second on, the first that is free.
std::string MakeBatchFileName(const std::string& sendPath, bool voice);
// The send folder + the typed name (+ the kind's extension unless it ends so already); empty when
// the name would leave the folder.
std::string BatchTargetName(const std::string& sendPath, std::string_view typed, bool voice);
// The playlist's text: one line an entry, a tone as "&" and its digits, Windows-1251, CR LF.
std::string PlaylistText(const std::vector<std::string>& entries);
// The name of `count` documents handed over to the open wizard and joined: the first one's folder
// and name, a blank, the count in square brackets and its extension, made unique.
std::string MakeJoinedFileName(const std::string& first, size_t count);
// Writes the batch under a name of its own and renames it over `target` once whole, so that a
// failed join leaves no document and no half file. False with `error` set when it failed.
bool WriteBatchFile(const std::string& target, const std::vector<std::string>& entries, bool voice, bool fourToOne,
                    std::string* error);

}  // namespace movrafax
