/*
 * Helpers that turn a line's shared record, the log book and the ini settings into display texts,
 * sounds and line commands. The line functions look up the display record through PerLineGui, read
 * the engine's record behind its LineView, and note in the display record what was shown, so a
 * later call can tell what changed. WT_CountNewMessages rebuilds the global MessageCounters from
 * the log book; the new-mark functions then work on that result. The rest load one-touch keys, the
 * skin colour and folder listings.
 */
#include "movrafax/line_helpers.h"
#include "movrafax/main_texts.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>

#include "client/common/abonent_names.h"
#include "client/common/date_time.h"
#include "client/common/event_sounds.h"
#include "client/common/file_kinds.h"
#include "client/common/lang_unit.h"
#include "client/common/line_status_texts.h"
#include "client/common/log_book_file.h"
#include "client/common/log_lock.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/record_file.h"
#include "client/common/short_string.h"
#include "client/common/text_utils.h"
#include "shared_records/line_record.h"
#include "movrafax/library_binding.h"
#include "movrafax/modem_list.h"
#include "movrafax/program_settings.h"
#include "movrafax/settings_store.h"
#include "movrafax/state_records.h"
#include "platform/codepage/codepage.h"

namespace movrafax {

using kx::lsMovraFax;

// Replaced as a whole by WT_CountNewMessages and adjusted in between by WT_FaxNewMarkChanged.
// Indexes given to WT_ClearNewMark refer to its NewMessageList, so a new count can make them
// stale.
TMessageCounters MessageCounters;
bool OwnNewMarkChange = false;

namespace {

// Null both for a line without a display record and for one with no shared record attached;
// callers test for it.
LineRecord* RecordOf(int line) {
  TPerLineGuiRecord* gui = PerLineGui(line);
  return gui ? gui->LineView : nullptr;
}

// The engine changes other bits of this word at the same time, so changes go through atomic
// operations; a plain read and write back could undo the engine's change.
std::atomic_ref<uint32_t> FlagWord(LineRecord* record) { return std::atomic_ref<uint32_t>(record->flags); }

constexpr uint32_t kConfirmBits = kRecordFlagConfirmStart | kRecordFlagConfirmBreak;

// The length stops at the field's size, so a field filled to its last byte without a terminating
// zero is read without running past it.
std::string RecordText(const char* field, size_t size) {
  return platform::Cp1251ToUtf8(std::string_view(field, strnlen(field, size)));
}

bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

}  // namespace

// Attempt 0 marks the first dial, which WT_ShowLineStatus shows as plain dialling. The command is
// cut to kRedialCommandChars bytes.
void WT_StartRedial(const std::string& command, int line) {
  TPerLineGuiRecord* gui = PerLineGui(line);
  if (!gui) return;
  gui->RedialActive = true;
  gui->RedialAttempt = 0;
  gui->RedialCommand = command.substr(0, kRedialCommandChars);
}

// Takes back the three state marks but leaves the stored command and the attempt number;
// WT_StartRedial sets both afresh.
void WT_StopRedial(int line) {
  TPerLineGuiRecord* gui = PerLineGui(line);
  if (!gui) return;
  gui->RedialActive = false;
  gui->RedialWaiting = false;
  gui->RedialArmed = false;
}

void WT_SetConfirmFlags(int line) {
  LineRecord* record = RecordOf(line);
  if (!record) return;
  uint32_t bits = 0;
  if (kx::ReadIniBool("History", "ConfirmStart", true)) bits |= kRecordFlagConfirmStart;
  if (kx::ReadIniBool("History", "ConfirmStop", true)) bits |= kRecordFlagConfirmBreak;
  // The engine keeps bits of its own in the word (error correction, rotation): only ours change.
  FlagWord(record).fetch_and(~kConfirmBits);
  // Clearing first lets an option that was switched off lose its bit; the OR alone could just add.
  // Neither step touches the engine's bits, even if it writes between the two.
  FlagWord(record).fetch_or(bits);
}

void WT_ClearConfirmFlags(LineRecord* record) {
  if (record) FlagWord(record).fetch_and(~kConfirmBits);
}

// Two rings of five give "2/5" after the caption; a status below kStatusNoRing counts as 0 rings.
// The "[dr" mark gets the ring type from the first ring on, and closes as "[dr]" before that.
std::string WT_RingText(int line) {
  std::string text = kx::GetLangConst("Обнаружено звонков:", "cRingFound", lsMovraFax) + " ";
  LineRecord* record = RecordOf(line);
  if (!record) return text + "0";
  // Read once, so the ring count and the ring type test below agree even if the engine moves on
  // meanwhile.
  const int32_t status = record->statusCode;
  const int32_t limit = record->callValues[kCallValueRingsToAnswer];
  // Tick compares the record's limit with this value to decide whether to build the text again.
  PerLineGui(line)->ShownRingCount = limit;
  text += std::to_string(std::max(status - kStatusNoRing, 0)) + "/" + std::to_string(limit);
  const std::string section = "Receive" + std::to_string(line);
  if (kx::ReadIniInteger(section, "TollSaver", 0) >= 1) text += "  [ts]";
  if (kx::ReadIniInteger(section, "DirectAcceptRingMode", 0) != 0 ||
      kx::ReadIniInteger(section, "AcceptRingMode", 0) != 0) {
    text += "  [dr";
    if (status >= kStatusNoRing + 1) {
      text += ": " + WT_RingTypeName(RingTypeOfRecord(record));
    }
    text += "]";
  }
  return text;
}

// 0 gives an empty text, 9600 gives "9600 bps" and 14400 gives "14400" without the unit.
std::string WT_SpeedText(int32_t speed) {
  if (speed == 0) return {};
  return std::to_string(speed) + (speed < 12000 ? " bps" : "");
}

// No value means the line has no record, and the caller leaves its display alone. An empty text
// inside a view is different: it blanks the second line, as at rest or during the modem's
// preparation.
std::optional<TLineStatusView> WT_ShowLineStatus(int line, bool panelAllowed) {
  LineRecord* record = RecordOf(line);
  if (!record) return std::nullopt;
  TPerLineGuiRecord* gui = PerLineGui(line);
  TLineStatusView view;
  const int32_t status = record->statusCode;
  view.showPanel = panelAllowed && (status == 110 || status == 210 || status == 212);
  if (status == 0) {
    view.showLongDate = true;
  } else if (InRange(status, 1, 15) || InRange(status, 128, 143)) {
    // The modem's preparation: nothing to read for the user.
  } else if (status == 16) {
    // The first dial of a job is no redial.
    if (gui->RedialActive && gui->RedialAttempt > 0)
      view.text = kx::GetLangConst("Повторный набор", "cpdAutoDial", lsMovraFax) + " " +
                  std::to_string(gui->RedialAttempt + 1) + "/" + std::to_string(Settings.RepeatDial);
    else
      view.text = kx::GetLangConst("Набор номера", "cDialing", lsMovraFax);
    view.hintText = "> " + RecordText(record->phoneNumber, sizeof record->phoneNumber);
  } else if (status == 32 || status == 160) {
    view.text = kx::GetPhaseText(status) + ((record->resolutionFlags & 0x30) ? " (color)" : " (b/w)");
  } else if (InRange(status, 256, 263)) {
    view.text = RecordText(record->lastAtCommand, sizeof record->lastAtCommand);
  } else if (InRange(status, 384, 499)) {
    view.text = WT_RingText(line);
    view.ringCursor = true;
    // The mark in the display record keeps this to one ini write while that record's mark stands,
    // though the ring text is built again at each new ring code.
    if (!gui->CadenceNoticeShown && RingCadenceBytes(record)[0] != 0) {
      gui->CadenceNoticeShown = true;
      kx::WriteIniBoolIfChanged("History", "DronDrof" + std::to_string(line), true);
    }
  } else {
    view.text = kx::GetPhaseText(status);
  }
  return view;
}

// Fields left unset mean "unchanged". `always` forces the speed out even if equal, but the
// bad-line text also needs faxSessionFlag to be nonzero.
TLineCounterView WT_ShowLineCounters(int line, bool always) {
  TLineCounterView view;
  LineRecord* record = RecordOf(line);
  if (!record) return view;
  TPerLineGuiRecord* gui = PerLineGui(line);
  if (always || record->speed != gui->ShownSpeed) {
    gui->ShownSpeed = record->speed;
    view.speed = WT_SpeedText(record->speed);
  }
  if (record->faxSessionFlag != 0) {
    const int32_t bad = record->faxSessionValue2, total = record->faxSessionValue3;
    if (always || bad != gui->ShownBadLines || total != gui->ShownTotalLines) {
      gui->ShownBadLines = bad;
      gui->ShownTotalLines = total;
      view.badLines = "B: " + std::to_string(bad) + "/" + std::to_string(total);
    }
  }
  if (always || record->pageLines != gui->ShownCounter) {
    gui->ShownCounter = record->pageLines;
    if (gui->LineMode == 1 || gui->LineMode == 2) view.counter = std::to_string(record->pageLines);
  }
  if (gui->CounterBeeps < record->pageLines / 50) {
    kx::PlayEventSound(23);
    ++gui->CounterBeeps;
    view.ticks = 1;
  }
  return view;
}

bool WT_IsLineMode1(int line) { return PerLineGui(line) && PerLineGui(line)->LineMode == 1; }
bool WT_IsLineMode2(int line) { return PerLineGui(line) && PerLineGui(line)->LineMode == 2; }

// 0 means no sound. `quiet` silences just codes 0 to 15 and 128 to 143, and flag bit 0x400
// silences status 146.
int WT_StatusSoundNumber(int32_t status, uint32_t lineFlags, bool quiet, bool newPage) {
  if (InRange(status, 0, 15) || InRange(status, 128, 143)) return quiet ? 0 : 9;
  if (InRange(status, 64, 79) || InRange(status, 176, 191)) return 16;
  switch (status) {
    case 16: return 10;
    case 20: return 11;
    case 22:
    case 148: return 13;
    case 32: return 14;
    case 36: return 15;
    case 146: return (lineFlags & 0x400) ? 0 : 17;
    case 160: return newPage ? 19 : 18;
    case 162: return 18;
    case 502: return 22;
    default: return 0;
  }
}

void WT_StatusSound(int32_t status, uint32_t lineFlags, bool quiet, bool newPage) {
  if (const int sound = WT_StatusSoundNumber(status, lineFlags, quiet, newPage)) kx::PlayEventSound(sound);
}

// Made to be called several times a second: at 12:00:00 the first call may chime, further calls in
// that second return false, and 12:00:01 arms it again. If no call falls within second 0, that
// hour has no chime.
bool WT_HourChime(int minute, int second) {
  static bool chimed = false;
  if (minute != 0 || second != 0) {
    chimed = false;
    return false;
  }
  if (chimed) return false;
  // Set before the line is looked at, so a line that is busy at the first call skips this hour's
  // chime even if it comes to rest within the same second.
  chimed = true;
  if (CurrentLineRecord && CurrentLineRecord->lineState == 0) {
    kx::PlayEventSound(4);
    return true;
  }
  return false;
}

// True means a session still runs and the user has been told, so the caller should not go on.
// Status 502, where the Stop prompt is up, and 600 do not count as running.
bool WT_CheckSessionFinished() {
  const LineRecord* record = CurrentLineRecord;
  if (!record) return false;
  if ((record->lineState == 2 || record->lineState == 3) && record->statusCode != 502 && record->statusCode != 600) {
    kx::ShowErrorMsg(kx::GetLangConst("Не завершен предыдущий сеанс", "cInProgress", lsMovraFax));
    return true;
  }
  return false;
}

bool WT_RecordFromLineAvailable() { return CurrentLineBlock.UseVoiceFunctions && WT_ModemSupportsAON(); }

// The mark flips at once, before the engine answers; StatusReaction later sets or clears the same
// mark from the status code. A data-only modem returns before the sound and the flip.
void WT_ToggleLineRecording(const std::string& source) {
  if (WT_IsDataOnlyModem()) return;
  kx::PlayEventSound(5);
  TPerLineGuiRecord* gui = PerLineGui(CurrentLine);
  gui->RecordingFromLine = !gui->RecordingFromLine;
  if (gui->RecordingFromLine) {
    gui->RecordStart = kx::Now();
    const int device = kx::ReadIniInteger("Voice" + std::to_string(CurrentLine), "LineDirectRec", 0);
    SendLineCommand(" /v:" + std::to_string(device), CurrentLine);
  } else {
    std::string trace = source.empty() ? "" : source + "->";
    trace += "WT_RecordClick:_" + std::to_string(CurrentLine);
    SendLineCommand(" /b /{" + trace + "}", CurrentLine);
  }
}

// The result says whether the lamp was lit, not whether a command went out: with `send` false, or
// no recording marked, it is still true.
bool WT_StopLineRecording(const std::string& source, bool send, bool lampLit) {
  if (!lampLit) return false;
  if (PerLineGui(CurrentLine)->RecordingFromLine && send)
    WT_ToggleLineRecording(source.empty() ? "WT_StopRecord" : source + "->WT_StopRecord");
  return true;
}

const TMessageCounters& WT_CountNewMessages() {
  TMessageCounters counters;
  const std::string path = kx::LogBookPath(kx::DataPath);
  std::error_code error;
  if (std::filesystem::exists(path, error)) {
    kx::TLogBookImage image;
    auto lock = kx::LockLogBook(kx::IsServiceMode(kx::WinVersion, kx::MainIni.get()));
    counters.readable = lock && kx::ReadLogBook(path, image);
    // Released before the loop, which tests the disk for the file of each counted record; holding
    // the lock that long would keep other users of the log book waiting.
    lock.reset();
    if (counters.readable) {
      for (int64_t number : kx::RingOrder(image.header, static_cast<int64_t>(image.records.size()))) {
        // RingOrder gives record numbers that start at 1, while the vector starts at 0. The number
        // itself is kept in NewMessageList.
        const TLogRecord& record = image.records[static_cast<size_t>(number - 1)];
        if (record.Flags & (kLogFlagOutgoing | kLogFlagSentFromHere | 0x100)) continue;
        const std::string file = platform::Cp1251ToUtf8(kx::FieldText(record.FileName));
        // A record whose file is gone counts neither as new nor in the totals.
        if (file.empty() || !kx::FileExists(file)) continue;
        const bool isNew = record.Flags & kLogFlagNew;
        if (kx::IsWaveFile(file)) {
          ++counters.VoiceTotal;
          if (isNew) counters.NewMessageList.push_back({file, number});
        } else {
          ++counters.FaxTotal;
          if (isNew) ++counters.NewFaxCount;
        }
      }
    }
  }
  // Stored before the texts are made, because WT_NewMessagesText reads the global and not the
  // local counters.
  MessageCounters = std::move(counters);
  TMessageCounters& c = MessageCounters;
  c.newText = WT_NewMessagesText();
  c.totalText = kx::GetLangConst("Всего:", "cAllMes", lsMovraFax) + "  " +
                (c.readable ? std::to_string(c.VoiceTotal) + "/" + std::to_string(c.FaxTotal) : "?/?");
  if (!c.NewMessageList.empty()) c.firstText = "1: " + kx::GetFileDateText(c.NewMessageList.front().file, true);
  return c;
}

std::string WT_NewMessagesText() {
  const TMessageCounters& c = MessageCounters;
  return kx::GetLangConst("Новых:", "cNewMes", lsMovraFax) + " " +
         (c.readable ? std::to_string(c.NewMessageList.size()) + "/" + std::to_string(c.NewFaxCount) : "?/?");
}

// Corrects the fax count without reading the log book again and never takes it below 0. The voice
// list is not touched.
void WT_FaxNewMarkChanged(bool isNew) {
  if (isNew) ++MessageCounters.NewFaxCount;
  else if (MessageCounters.NewFaxCount > 0) --MessageCounters.NewFaxCount;
  MessageCounters.newText = WT_NewMessagesText();
}

// True means the library was called, not that the mark is gone. The entry stays in NewMessageList
// until the next count, so the other indexes remain valid.
bool WT_ClearNewMark(size_t index) {
  if (index >= MessageCounters.NewMessageList.size() || !Client.ClearNewAttrEx) return false;
  OwnNewMarkChange = true;
  const std::string file = platform::Utf8ToCp1251(MessageCounters.NewMessageList[index].file);
  Client.ClearNewAttrEx(file.c_str(), 0);
  return true;
}

std::array<TOneTouchSlot, 8> WT_LoadOneTouch() {
  std::array<TOneTouchSlot, 8> touchSlots;
  MainWorkBlock.OneTouchRecords = {};
  const std::string empty = kx::GetLangConst("Пусто", "cMemoHole", lsMovraFax);
  for (TOneTouchSlot& slot : touchSlots) slot.hint = empty;
  const std::string book = kx::DataPath + "PhoneBooks/Service/onetouch.bkx";
  std::string bytes;
  if (!kx::ReadWholeFile(book, bytes)) return touchSlots;
  const size_t records = bytes.size() / sizeof(TAbonRecord);
  // Record 0 is skipped and record 1 fills the first key: a file of 5 whole records fills 4 keys.
  // The division above drops an incomplete record at the end, and records past the eighth key are
  // ignored.
  for (size_t i = 1; i < records && i <= touchSlots.size(); ++i) {
    TAbonRecord& record = MainWorkBlock.OneTouchRecords[i - 1];
    std::memcpy(&record, bytes.data() + i * sizeof(TAbonRecord), sizeof(TAbonRecord));
    auto text = [](const auto& field) { return platform::Cp1251ToUtf8(kx::ShortStringText(field)); };
    const std::string country = text(record.CountryCode), area = text(record.AreaCode), phone = text(record.Phone);
    TOneTouchSlot& slot = touchSlots[i - 1];
    if (!phone.empty())
      slot.number = (country.empty() ? "" : "+" + country + " ") + (area.empty() ? "" : "(" + area + ") ") + phone;
    slot.text = kx::GetAbonentDisplayName(kx::NameOrder, record);
    // A nameless entry shows its number instead, such as "+7 (495) 1234567". An entry with a name
    // but no number gets the word for empty in its hint.
    if (slot.text.empty()) slot.text = slot.number;
    slot.hint = slot.number.empty() ? slot.text + ": <" + empty + ">" : slot.text + ": " + slot.number;
    if (slot.text.empty() && slot.number.empty()) slot.hint = empty;
  }
  return touchSlots;
}

TRgb WT_GetSkinColor() {
  kx::TIniFile skin(MainWorkBlock.SkinFolder + "kxskin.ini");
  return {skin.ReadInteger("Bg_Color", "Color_R", 79), skin.ReadInteger("Bg_Color", "Color_G", 116),
          skin.ReadInteger("Bg_Color", "Color_B", 176)};
}

// Give the extension without its dot; case does not matter, so "wav" finds "A.WAV". A folder that
// cannot be opened gives an empty list.
std::vector<std::string> WT_ListFolderFiles(const std::string& folder, const std::string& extension,
                                            bool withoutExtension) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (!entry.is_regular_file(error)) continue;
    const std::filesystem::path& path = entry.path();
    if (kx::LowerAscii(path.extension().string()) != "." + kx::LowerAscii(extension)) continue;
    names.push_back(withoutExtension ? path.stem().string() : path.filename().string());
  }
  // Directory iteration has no fixed order, so sorting keeps the list the same from call to call.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace movrafax
