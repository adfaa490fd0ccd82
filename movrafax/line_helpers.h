// The small routines behind the main window's line display: the redial state of a line, the
// texts of the status, ring and counter labels computed from the line's shared record, the
// message counters read from the log book, the sounds of a status, and the recording from the
// line. They change the state records and send engine commands; the window puts their texts on
// its labels.
#pragma once

#include <stdint.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

struct LineRecord;

namespace movrafax {

struct TPerLineGuiRecord;

// --- Redial --------------------------------------------------------------------------------
// Armed by a send: the command prefix (" /g5 /s:"file""... " /t:") to which each redial appends
// the next number.
void WT_StartRedial(const std::string& command, int line);
void WT_StopRedial(int line);

// Before a send or a manual receive: the confirm bits of the record's flag word are set from
// [History] ConfirmStart/ConfirmStop; the engine's own bits of the word are left as they are.
void WT_SetConfirmFlags(int line);
// After every engine event and at close: both confirm bits cleared, the others kept.
void WT_ClearConfirmFlags(LineRecord* record);

// --- Texts ---------------------------------------------------------------------------------
// "Обнаружено звонков: <n>/<limit>" with "  [ts]" and "  [dr: <type>]" as the line's settings
// say. Without a record: the count 0 and no extras.
std::string WT_RingText(int line);

// What the status label shows for the record's status code, and what goes beside it.
struct TLineStatusView {
  std::string text;          // the status label
  std::optional<std::string> hintText;  // the third display line, when the status sets it
  bool showLongDate = false;  // ... today's long date there instead
  bool ringCursor = false;   // 384..499: the label is a link to the ring settings
  bool showPanel = false;    // 110, 210, 212: the signal panel is attached and shown
};
// Does the small state changes of the status too: the first reported ring cadence writes
// [History] DronDrof<line> = 1 once.
std::optional<TLineStatusView> WT_ShowLineStatus(int line, bool panelAllowed);
// "9600 bps" below 12000, the number alone from 12000, empty for 0.
std::string WT_SpeedText(int32_t speed);

struct TLineCounterView {
  std::optional<std::string> speed;     // set when the speed label changes
  std::optional<std::string> badLines;  // "B: a/b", when error correction is in use and they changed
  std::optional<std::string> counter;   // the line counter, in line mode 1 or 2
  int ticks = 0;                        // event sound 23 played this often (at most once a call)
};
TLineCounterView WT_ShowLineCounters(int line, bool always);

bool WT_IsLineMode1(int line);
bool WT_IsLineMode2(int line);

// --- Sounds --------------------------------------------------------------------------------
// The event sound of a status code; 0 for none.
int WT_StatusSoundNumber(int32_t status, uint32_t lineFlags, bool quiet, bool newPage);
void WT_StatusSound(int32_t status, uint32_t lineFlags, bool quiet, bool newPage);
// Called every tick with the clock's minute and second: at the full hour, once, the hour chime
// when the current line is idle. True when it chimed.
bool WT_HourChime(int minute, int second);

// True (after the box "Не завершен предыдущий сеанс") while the current line runs a session
// that waits for nobody: a new one must not start.
bool WT_CheckSessionFinished();

// --- Recording from the line -----------------------------------------------------------------
bool WT_RecordFromLineAvailable();
void WT_ToggleLineRecording(const std::string& source);
// `lampLit`: the record key's lamp shows the recording. Returns whether the lamp goes out.
bool WT_StopLineRecording(const std::string& source, bool send, bool lampLit);

// --- Message counters ------------------------------------------------------------------------
struct TNewMessage {
  std::string file;
  int64_t record = 0;  // the log book record's number
};
struct TMessageCounters {
  std::vector<TNewMessage> NewMessageList;  // new voice messages, oldest first
  int32_t VoiceTotal = 0;
  int32_t FaxTotal = 0;
  int32_t NewFaxCount = 0;
  bool readable = true;  // false: the log book could not be read, the counts are unknown
  std::string newText;    // "Новых: <voice>/<fax>"
  std::string totalText;  // "Всего:  <voice>/<fax>"
  std::string firstText;  // "1: <date>" of the next new voice message, or empty
};
extern TMessageCounters MessageCounters;
// Re-reads the log book under its lock and refills MessageCounters. A missing log book counts
// nothing; one that cannot be read or locked shows "?" in place of the numbers.
const TMessageCounters& WT_CountNewMessages();
// The counter label after a rewritten new mark of a fax: "Новых: <voice>/<fax>".
std::string WT_NewMessagesText();
// A fax's new mark changed elsewhere: the new-fax counter follows, never below 0.
void WT_FaxNewMarkChanged(bool isNew);

// The main program cleared a voice message's new mark itself; the notice that comes back for it
// is not counted again.
extern bool OwnNewMarkChange;
bool WT_ClearNewMark(size_t index);

// --- One-touch dialling ------------------------------------------------------------------------
struct TOneTouchSlot {
  std::string text;    // the key's label: the name, else the company, else the number
  std::string number;  // "+<country> (<area>) <number>" of the entry's telephone
  std::string hint;    // "<text>: <number>", or the empty mark
};
// The eight entries of PhoneBooks/Service/onetouch.bkx (record 0 is the book's header) into
// MainWorkBlock.OneTouchRecords, and what their keys show. Without the book every slot is empty.
std::array<TOneTouchSlot, 8> WT_LoadOneTouch();

// --- Skin helpers ----------------------------------------------------------------------------
struct TRgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const TRgb&) const = default;
};
TRgb WT_GetSkinColor();
// The names of "<folder>*.<extension>", sorted; without the extension when asked.
std::vector<std::string> WT_ListFolderFiles(const std::string& folder, const std::string& extension,
                                            bool withoutExtension);

}  // namespace movrafax
