/*
 * Drives the front panel of the main window: mouse and key events become settings, key faces and
 * engine commands for the current line. AttachControls puts one event filter on the pictures,
 * labels and number field; the filter sorts mouse events by object name, and PressKey maps a key's
 * tag to its action. KeyDown leads the keyboard to the same actions. Handlers that end with the "
 * /c" command save their setting first. Message playback walks MessageCounters.NewMessageList with
 * an index counted from 1 and needs PlaybackTick called regularly to move on.
 */
#include "movrafax/front_keys.h"

#include <QAction>
#include <QApplication>
#include <QtGlobal>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

#include "client/common/date_time.h"
#include "client/common/engine_command.h"
#include "client/common/event_sounds.h"
#include "client/common/lang_unit.h"
#include "client/common/library_calls.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/text_utils.h"
#include "client/common/wave_threads.h"
#include "shared_records/line_record.h"
#include "movrafax/front_panel.h"
#include "movrafax/line_display.h"
#include "movrafax/line_helpers.h"
#include "movrafax/line_settings.h"
#include "movrafax/main_face.h"
#include "movrafax/main_texts.h"
#include "movrafax/main_window.h"
#include "movrafax/modem_list.h"
#include "movrafax/phone_numbers.h"
#include "movrafax/program_settings.h"
#include "movrafax/settings_store.h"
#include "movrafax/switches.h"
#include "movrafax/skin.h"
#include "movrafax/state_records.h"

namespace movrafax {

using kx::lsMovraFax;

namespace {

constexpr int kKeySound = 5;
constexpr int kKeyLitPressed = 4;

std::string Voice() { return "Voice" + std::to_string(CurrentLine); }
bool HasVoice() { return CurrentLineBlock.UseVoiceFunctions && !WT_IsDataOnlyModem(); }
void Send(const std::string& command) { SendLineCommand(command, CurrentLine); }
// The line's answer and send modes, which the synchronous replay bit is part of.
void SaveReplayModes(const char* routine) {
  // Both fields carry the replay bit, so they are written together; saving one alone would leave
  // the stored bit different in the two.
  Guarded(routine, [] {
    SaveInt(Voice(), "AnswerMode", CurrentLineBlock.AnswerMode);
    SaveInt(Voice(), "VoiceSend", CurrentLineBlock.VoiceSend);
  });
}

// What a number key puts into the number (empty: the key edits otherwise).
std::string KeyCharacters(int tag) {
  if (tag >= ktDigit0 && tag <= 9) return std::string(1, char('0' + tag));
  if (tag >= ktLetterA && tag <= 13) return std::string(1, char('A' + tag - ktLetterA));
  switch (tag) {
    case ktStar: return "*";
    case ktPound: return "#";
    case ktFlash: return "!";
    default: return {};
  }
}

}  // namespace

TFrontKeys::TFrontKeys(TKXForm1& form, TMainFace& face, TLineDisplay& display)
    : QObject(&form), form_(form), face_(face), display_(display) {}

void TFrontKeys::AttachControls() {
  // Each control is looked up by section name and tested for null, so a skin that lacks a key,
  // lamp or label simply gets no filter for it.
  for (const std::string& section : SkinKeySections())
    if (TAnimatedImage* key = face_.Picture(section)) key->installEventFilter(this);
  for (const char* lamp : {"Led_Intro", "Led_Fax", "Led_RecVoice", "Led_CID"})
    if (TAnimatedImage* picture = face_.Picture(lamp)) picture->installEventFilter(this);
  for (const std::string& section : SkinAnswerLabelSections())
    if (QLabel* label = face_.Label(section)) label->installEventFilter(this);
  for (int i = 1; i <= 8; ++i)
    if (QLabel* label = face_.Label("Ed_SD" + std::to_string(i))) label->installEventFilter(this);
  for (const char* bar : {"LedVolP", "LedVolM"})
    for (int j = 0; j < 10; ++j)
      if (TAnimatedImage* segment = face_.Picture(bar + std::to_string(j))) segment->installEventFilter(this);
  if (TAnimatedImage* handset = face_.Picture("HandSet")) handset->installEventFilter(this);
  if (QLineEdit* field = face_.NumberField()) field->installEventFilter(this);
  speakerLevel_ = BarLevelOfVolume(face_.Skin().volumeP, kx::ReadIniInteger(Voice(), "SpVolumeH", 75));
  micLevel_ = BarLevelOfVolume(face_.Skin().volumeM, kx::ReadIniInteger(Voice(), "SpVolumeM", 50));
  ShowVolume(false);
  ShowVolume(true);
  // Passing the value already held skips the save and the command at the end of ToggleConference.
  // What remains is setting the key faces, lifting the mute if the conference is off, and clearing
  // the conference flag on a modem without speaker controls.
  ToggleConference(PerLineGui(CurrentLine)->Conference, false);
  ShowToggleKeys();
}

int TFrontKeys::Segments(bool microphone) const {
  return BarSegments(microphone ? face_.Skin().volumeM : face_.Skin().volumeP);
}

// Decides whether number keys become tones or edit the number. With no line record attached it is
// false, so the keys edit.
bool TFrontKeys::InCall() const {
  if (!CurrentLineRecord) return false;
  const int32_t status = CurrentLineRecord->statusCode;
  return status == 500 || status == 502 || status == 600 || status == 602;
}

// Answers from the state before the click: the filter asks on mouse press, while the toggle itself
// runs on release. Tags other than these four give false.
bool TFrontKeys::WillSwitchOn(int tag) const {
  const TPerLineGuiRecord& gui = *PerLineGui(CurrentLine);
  switch (tag) {
    case ktConference: return !gui.Conference;
    case ktMute: return !gui.ReplyMuted;
    case ktSyncReplay: return !(CurrentLineBlock.AnswerMode & kSyncReplayBit);
    case ktRecord: return !gui.RecordingFromLine;
    default: return false;
  }
}

bool TFrontKeys::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == face_.NumberField()) {
    if (type == QEvent::KeyPress) {
      const auto& key = static_cast<const QKeyEvent&>(*event);
      // The form sees its short-cuts before the field does.
      if ((key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) || key.key() == Qt::Key_Escape ||
          key.key() == Qt::Key_PageUp)
        return KeyDown(key);
      // During a call the keys are the call's tones, not the number's digits.
      if (InCall() && KeyDown(key)) return true;
      // Ctrl+Enter has already gone to KeyDown above. Plain Enter is used up even when the field
      // is empty. The field's text only decides whether to dial; DialNumber takes the number from
      // CurrentLineBlock.
      if ((key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && !(key.modifiers() & Qt::ControlModifier)) {
        if (!face_.NumberField()->text().isEmpty()) DialNumber();
        return true;
      }
    }
    return false;
  }
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
    return false;
  const auto& mouse = static_cast<const QMouseEvent&>(*event);
  if (mouse.button() != Qt::LeftButton) return false;
  auto* widget = static_cast<QWidget*>(watched);
  const std::string name = widget->objectName().toStdString();
  const int tag = widget->property("Tag").toInt();

  if (name.rfind("Ed_SD", 0) == 0) {
    // Qt reports a double click as press, release, double click, release, so the entry is also put
    // into the number by the releases around the editing.
    if (type == QEvent::MouseButtonRelease) SetSpeedDial(tag);
    if (type == QEvent::MouseButtonDblClick) EditSpeedDial(tag);
    return true;
  }
  // The underscore matters: it keeps the "LedVol" segments, handled below, out of this branch.
  if (name.rfind("Led_", 0) == 0 || name.rfind("Label_", 0) == 0) {
    if (type == QEvent::MouseButtonPress) AnswerModeClick(tag);
    return true;
  }
  if (name.rfind("LedVol", 0) == 0) {
    // Character 6 is the letter after "LedVol", M or P. A segment's Tag counts from 0, so a click
    // on Tag 3 asks for level 4; level 0 is reached with the step keys.
    if (type == QEvent::MouseButtonPress) SetVolumeLevel(name[6] == 'M', tag + 1);
    return true;
  }
  if (name == "HandSet") {
    if (type == QEvent::MouseButtonPress) Handset();
    return true;
  }
  // The cast is unchecked, so a watched widget that is not an animated picture has to be caught by
  // one of the name tests above.
  auto* key = static_cast<TAnimatedImage*>(widget);
  if (type == QEvent::MouseButtonPress) {
    if (key->GlyphNum() == kKeyDisabled) return true;
    restoreGlyph_ = key->GlyphNum();
    if (tag >= ktConference && tag <= ktRecord) {
      // A toggle that is about to go on shows the plain pressed face, and so does a picture with
      // fewer than four glyphs, which has no lit-pressed one. restoreGlyph_ is the face expected
      // after the release.
      if (WillSwitchOn(tag) || key->NumGlyphs() < 4) {
        key->SetGlyphNum(kKeyPressed);
        restoreGlyph_ = kKeyLit;
      } else {
        key->SetGlyphNum(kKeyLitPressed);
        restoreGlyph_ = kKeyNormal;
      }
    } else {
      key->SetGlyphNum(kKeyPressed);
    }
    return true;
  }
  if (type == QEvent::MouseButtonRelease) {
    if (key->GlyphNum() == kKeyDisabled) return true;
    // The face is put back before the action runs, so a toggle called from PressKey can set its
    // final face over it; the reverse order would overwrite the toggle's result.
    key->SetGlyphNum(restoreGlyph_);
    PressKey(tag);
    face_.Apply();
    return true;
  }
  // The second press of a fast double click arrives as a double-click event and changes no face,
  // but its release still runs the key, so two quick clicks on a volume key count as two steps.
  return true;
}

void TFrontKeys::PressKey(int tag) {
  if ((tag >= ktDigit0 && tag <= 13) || (tag >= ktSep && tag <= ktTone)) return NumberKey(tag);
  if (tag >= ktSpeedDial1 && tag < ktSpeedDial1 + 8) {
    kx::PlayEventSound(kKeySound);
    return SetSpeedDial(tag - ktSpeedDial1);
  }
  switch (tag) {
    case ktStart: return PressStart();
    case ktStop: return PressStop();
    case ktAuto: return ToggleAutoReceive();
    case ktDial: return DialNumber();
    case ktConference: return ToggleConference(!PerLineGui(CurrentLine)->Conference, true);
    case ktMute: return ToggleGreetingMute();
    case ktSyncReplay: return ToggleSyncReplay();
    case ktRecord: return ToggleRecording("AIMouseUp");
    case ktSpeakerDown: return StepVolume(false, -1);
    case ktSpeakerUp: return StepVolume(false, 1);
    case ktMicDown: return StepVolume(true, -1);
    case ktMicUp: return StepVolume(true, 1);
    case ktHandset2: return Handset();
    case ktPlay: return Play();
    case ktPlayStop: return StopPlayback();
    // The index may leave the list here, below 1 or past the end; MoveMessage clamps it.
    case ktNext: return MoveMessage(playIndex_ + 1);
    case ktPrev: return MoveMessage(playIndex_ - 1);
    case ktLast: return MoveMessage(static_cast<int>(MessageCounters.NewMessageList.size()));
    case ktFirst: return MoveMessage(1);
    default: return;  // fine resolution: no action
  }
}

void TFrontKeys::NotAvailable(const char* what) { qInfo("%s: not available", what); }

void TFrontKeys::SendDtmf(const std::string& characters) {
  LineRecord* record = CurrentLineRecord;
  if (!record || characters.empty()) return;
  // The engine takes the digits under the line's command lock while the call goes on.
  CommandTextLock lock;
  // The wait for the lock is limited. When it runs out the tones are dropped with a warning, and
  // the field does not show them.
  if (!lock.Acquire(CurrentLine, kx::IsServiceMode(kx::WinVersion, kx::MainIni.get()), kCommandLockWaitMs)) {
    qWarning("DTMF %s: the line's command lock is busy", characters.c_str());
    return;
  }
  AppendDtmfText(record, characters);
  lock.Release();
  QLineEdit* field = face_.NumberField();
  if (field) {
    QString shown = field->text();
    // A leading & marks the field as showing tones instead of a number. The first tone replaces
    // the text and later ones are added: a field with 5551234 becomes &5 after key 5, then &5#
    // after the pound key.
    if (!shown.startsWith('&')) shown = "&";
    field->setText(shown + QString::fromStdString(characters));
  }
}

void TFrontKeys::NumberKey(int tag) {
  kx::PlayEventSound(kKeySound);
  const std::string characters = KeyCharacters(tag);
  // The editing keys (separator, wait, delete, comma, clear, tone) have no characters, and
  // SendDtmf ignores an empty string, so during a call they only make the key sound and leave the
  // number alone.
  if (InCall()) {
    SendDtmf(characters);
    return;
  }
  std::string& number = CurrentLineBlock.LastPhoneNumber;
  switch (tag) {
    case ktSep: number += "-"; break;
    case ktWait: number += "W"; break;
    case ktDel: if (!number.empty()) number.pop_back(); break;
    case ktComma: number += ","; break;
    case ktClear: number.clear(); break;
    case ktTone: number += "T"; break;
    default: number += characters;
  }
  number = CutText(number, kShortTextChars);
  face_.ShowDialNumber();
  if (QLineEdit* field = face_.NumberField()) {
    field->setFocus();
    field->setCursorPosition(static_cast<int>(field->text().size()));
  }
}

void TFrontKeys::PressStart() {
  TFaceState& state = display_.MutableState();
  TPerLineGuiRecord& gui = *PerLineGui(CurrentLine);
  state.StopEnabled = true;
  kx::PlayEventSound(kKeySound);
  gui.SendPending = false;
  // While IndicatorB is set, Start is an answer, not a new reception: it clears the confirm bit in
  // the shared record and ends the blinking. No command is sent, and a waiting redial is not
  // stopped.
  if (gui.IndicatorB) {
    if (CurrentLineRecord) CurrentLineRecord->flags &= ~kRecordFlagConfirmStart;
    display_.EndStartBlinking();
    return;
  }
  display_.ClearErrorDisplay();
  WT_StopRedial(CurrentLine);
  WT_SetConfirmFlags(CurrentLine);
  // A manual reception.
  Send(" /r /b /g" + std::to_string(form_.GetViewScale()));
  state.StartEnabled = false;
}

void TFrontKeys::PressStop() {
  TFaceState& state = display_.MutableState();
  TPerLineGuiRecord& gui = *PerLineGui(CurrentLine);
  // During a recording the " /b" is left out, because ToggleRecording further down is what ends
  // the recording.
  if (!gui.RecordingFromLine) Send(" /b");
  kx::PlayEventSound(kKeySound);
  if (gui.IndicatorB) {
    display_.EndStartBlinking();
    state.StartEnabled = true;
  } else if (state.StopBlinks) {
    display_.EndStopBlinking();
  } else {
    display_.ClearErrorDisplay();
    WT_StopRedial(CurrentLine);
    state.StartEnabled = true;
    gui.DialingShown = false;
    state.Line3 = kx::GetLongDateText(kx::Now());
  }
  if (gui.RecordingFromLine) ToggleRecording("StopBtnClick");
  // Undoes the replay mode that Alt+V switched on for one playback. The bit is tested again
  // because the user may have switched it off in the meantime, and a blind toggle would turn it
  // back on.
  if (syncReplayOffAtStop_) {
    syncReplayOffAtStop_ = false;
    if (CurrentLineBlock.AnswerMode & kSyncReplayBit) ToggleSyncReplay();
  }
  // Reset so that a later unmute does not send another " /b" for a greeting this stop has already
  // ended.
  greetingPlaying_ = false;
}

void TFrontKeys::DialNumber() {
  const std::string number = CurrentLineBlock.LastPhoneNumber;
  // In a call the stored number is sent as tones, without the P and T marks of the translated
  // text: T123 goes out as 123.
  if (InCall()) {
    std::string digits;
    for (char c : WT_TranslateNumber(number, false))
      if (c != 'P' && c != 'T') digits += c;
    SendDtmf(digits);
    return;
  }
  // Done before the number is checked, so a rejected number still ends the earlier redial.
  WT_StopRedial(CurrentLine);
  if (!WT_CheckNumberGiven(number)) return;
  TPerLineGuiRecord& gui = *PerLineGui(CurrentLine);
  TFaceState& state = display_.MutableState();
  AddToPhoneHistory(number);
  gui.DialingShown = true;
  state.StopHint = kx::GetLangConst("|Прервать набор номера", "cStopBtnHint3", lsMovraFax) + " (Esc)";
  state.StartEnabled = false;
  state.StopEnabled = true;
  WT_SplitNumbers(number, false, gui.LineList1, nullptr);
  // front() below needs an element, so a number that splits into nothing is dialled as it was
  // entered. RedialStep later walks the same list.
  if (gui.LineList1.empty()) gui.LineList1.push_back(number);
  Send(" /d:" + WT_QuoteNumberForCommand(gui.LineList1.front()));
  // Prepares the redial for this call. Attempt 0 stands for the number just sent, and the first
  // failure event makes it 1, which selects the second number of the list. RedialCommand holds
  // only the prefix, as RedialStep appends the number itself.
  if (CurrentLineBlock.AutoDial) {
    gui.RedialArmed = true;
    gui.RedialActive = true;
    gui.RedialAttempt = 0;
    gui.RedialCommand = " /d:";
  }
}

void TFrontKeys::SetSpeedDial(int n) {
  // Entries count from 0 to 7. This only fills in the number; dialling is a separate step, which
  // Alt with a digit adds in KeyDown.
  if (n < 0 || n >= 8) return;
  CurrentLineBlock.LastPhoneNumber = CutText(WT_LoadOneTouch()[static_cast<size_t>(n)].number, kShortTextChars);
  face_.ShowDialNumber();
}

void TFrontKeys::EditSpeedDial(int n) {
  if (n < 0 || n >= 8) return;
  // The entry as the book holds it now; an empty one when the book or the entry is missing.
  WT_LoadOneTouch();
  TAbonRecord record = MainWorkBlock.OneTouchRecords[static_cast<size_t>(n)];
  const QPoint centre = form_.mapToGlobal(form_.rect().center());
  // The dialog gets a copy of the record and an entry number counted from 1, so entry 0 is passed
  // as 1. A negative result is treated as no dialog, 1 redraws the labels, and other results
  // change nothing.
  const int32_t result = kx::SetAbonent(centre.x(), centre.y(), &record, 0,
                                        kx::DataPath + "PhoneBooks/Service/onetouch.bkx", n + 1);
  if (result < 0) return NotAvailable("the phonebook's record dialog");
  if (result == 1) face_.ShowOneTouch();
}

void TFrontKeys::ToggleConference(bool on, bool send) {
  TPerLineGuiRecord& gui = *PerLineGui(CurrentLine);
  TAnimatedImage* key = face_.Picture("Btn_SP");
  TAnimatedImage* mute = face_.Picture("Btn_Mute");
  // Without speaker controls both keys are disabled, and a conference flag still set is cleared
  // and saved, so it cannot stay on with no usable key to switch it off. No command is sent in
  // this case.
  if (!WT_ModemHasFeature(kModemSpeakerControls)) {
    if (key) key->SetGlyphNum(kKeyDisabled);
    if (mute) mute->SetGlyphNum(kKeyDisabled);
    if (gui.Conference) {
      gui.Conference = false;
      Guarded("SetConference", [] { SaveBool(Voice(), "Conference", false); });
    }
    return;
  }
  if (on) {
    if (key) key->SetGlyphNum(kKeyLit);
    // With the conference on, the mute key is usable only while the handset is up; otherwise it is
    // disabled.
    if (mute) mute->SetGlyphNum(HandsetOffHook() ? (gui.ReplyMuted ? kKeyLit : kKeyNormal) : kKeyDisabled);
  } else {
    if (key) key->SetGlyphNum(kKeyNormal);
    // The mute is lifted first because ToggleGreetingMute sets the key's face itself; disabling
    // the key before that call would be overwritten.
    if (gui.ReplyMuted) ToggleGreetingMute();
    if (mute) mute->SetGlyphNum(kKeyDisabled);
  }
  if (on != gui.Conference) {
    gui.Conference = on;
    // Becomes true only after SaveBool has returned, so a write that is cut short sends no " /c".
    bool saved = false;
    Guarded("SetConference", [on, &saved] {
      SaveBool(Voice(), "Conference", on);
      saved = true;
    });
    if (saved && send) Send(" /c");
  }
}

void TFrontKeys::ToggleGreetingMute() {
  TPerLineGuiRecord& gui = *PerLineGui(CurrentLine);
  const bool playReply = kx::ReadIniBool("History", "MuteReplOn", false);
  const std::string file = kx::ReadIniString("History", "MuteRepl", "");
  const int times = kx::ReadIniInteger("History", "NumMuteRepl", 99);
  gui.ReplyMuted = !gui.ReplyMuted;
  if (TAnimatedImage* mute = face_.Picture("Btn_Mute")) mute->SetGlyphNum(gui.ReplyMuted ? kKeyLit : kKeyNormal);
  Guarded("ToggleGreetingMute", [&] {
    // Muting stores volume 0 but leaves micLevel_ untouched, which is how the unmute can store the
    // former level again.
    if (gui.ReplyMuted) SaveInt(Voice(), "SpVolumeM", 0);
    else StoreVolume(true, micLevel_);
  });
  ShowVolume(true);
  if (playReply && !file.empty() && kx::FileExists(file)) {
    // One toggle sends one command: " /s" when muting starts the greeting, " /b" when unmuting
    // ends it, and otherwise the " /c" at the bottom. The early returns keep " /c" from following
    // the other two.
    if (gui.ReplyMuted) {
      Send(" /s:" + kx::CommandArgument(file) + ":" + std::to_string(times));
      greetingPlaying_ = true;
      return;
    }
    if (greetingPlaying_) {
      greetingPlaying_ = false;
      Send(" /b");
      return;
    }
  }
  Send(" /c");
}

void TFrontKeys::ToggleSyncReplay() {
  if (!HasVoice()) return;
  CurrentLineBlock.AnswerMode ^= kSyncReplayBit;
  CurrentLineBlock.VoiceSend ^= kSyncReplayBit;
  SaveReplayModes("SyncReplay");
  Send(" /c");
  // The key sound is left out while the attached line reports a status other than 0.
  if (!CurrentLineRecord || CurrentLineRecord->statusCode == 0) kx::PlayEventSound(kKeySound);
  ShowToggleKeys();
}

void TFrontKeys::ToggleRecording(const std::string& caller) {
  TPerLineGuiRecord& gui = *PerLineGui(CurrentLine);
  if (!HasVoice()) return;
  // Starting a recording switches synchronous replay off first. The bit is cleared, not flipped,
  // so both modes end without it whatever they held before. Ending a recording does not bring the
  // replay back.
  if (!gui.RecordingFromLine && (CurrentLineBlock.AnswerMode & kSyncReplayBit)) {
    CurrentLineBlock.AnswerMode &= static_cast<uint16_t>(~kSyncReplayBit);
    CurrentLineBlock.VoiceSend &= static_cast<uint16_t>(~kSyncReplayBit);
    SaveReplayModes("ToggleRecording");
  }
  WT_ToggleLineRecording(caller + "->btnRecordClick");
  ShowToggleKeys();
}

void TFrontKeys::ShowToggleKeys() {
  const bool voice = HasVoice();
  if (TAnimatedImage* key = face_.Picture("Btn_SyncReplay"))
    key->SetGlyphNum(!voice ? kKeyDisabled : (CurrentLineBlock.AnswerMode & kSyncReplayBit) ? kKeyLit : kKeyNormal);
  if (TAnimatedImage* key = face_.Picture("Btn_Record"))
    key->SetGlyphNum(!voice ? kKeyDisabled : PerLineGui(CurrentLine)->RecordingFromLine ? kKeyLit : kKeyNormal);
}

void TFrontKeys::ToggleAutoReceive() {
  kx::PlayEventSound(kKeySound);
  CurrentLineBlock.AutoReceive = !CurrentLineBlock.AutoReceive;
  // Written before " /c" is sent; a command sent first could be acted on while the store still
  // holds the old value.
  Guarded("AutoReceive", [] { SaveBool("Receive" + std::to_string(CurrentLine), "AutoReceive", CurrentLineBlock.AutoReceive); });
  face_.ShowAnswerIndicators();
  Send(" /c");
  if (auto* action = form_.findChild<QAction*>("ActionAuto")) action->setChecked(CurrentLineBlock.AutoReceive);
  if (CurrentLineBlock.AutoReceive) WT_ShowTip(102, 0, 0, &form_);
}

bool TFrontKeys::HandsetOffHook() const { return display_.State().HandsetUp; }

void TFrontKeys::PutHandset(bool offHook) {
  display_.MutableState().HandsetUp = offHook;
  TAnimatedImage* mute = face_.Picture("Btn_Mute");
  if (!offHook) {
    // As in ToggleConference, the mute is lifted before the key is disabled, because the toggle
    // sets the key's face. It can also send a command, which then follows the hang-up command from
    // Handset.
    if (PerLineGui(CurrentLine)->ReplyMuted) ToggleGreetingMute();
    if (mute) mute->SetGlyphNum(kKeyDisabled);
  } else if (mute && WT_ModemHasFeature(kModemSpeakerControls)) {
    mute->SetGlyphNum(PerLineGui(CurrentLine)->ReplyMuted ? kKeyLit : kKeyNormal);
  }
}

void TFrontKeys::Handset() {
  if (HandsetOffHook()) {
    Send(" /b /-l");
    PutHandset(false);
  } else {
    Send(" /l");
    PutHandset(true);
  }
  form_.update();
}

void TFrontKeys::AnswerModeClick(int tag) {
  // Two tag ranges lead to the same kinds: 100 to 103 and 2 to 5 both give 0 to 3. Tag 102, or 4,
  // gives kind 2 and flips bit 0x10. Kind 1 has no bit, so tags 101 and 3 change nothing.
  const int kind = tag >= 100 ? tag - 100 : tag - 2;
  static constexpr uint16_t kBits[] = {0x04, 0, 0x10, 0x40};
  if (kind < 0 || kind > 3 || kBits[kind] == 0) return;
  CurrentLineBlock.AnswerMode ^= kBits[kind];
  // Tested after the flip, so the notice appears only when the option has just been switched on.
  // It does not refuse the change: the new mode is still saved and sent.
  if ((CurrentLineBlock.AnswerMode & kBits[kind]) && PerLineGui(CurrentLine)->DirectToScript && (kind == 0 || kind == 2)) {
    const std::string caption = kind == 0 ? kx::GetLangConst("Реплика", "clbIntro", lsMovraFax)
                                          : kx::GetLangConst("Запись", "cpdRecord", lsMovraFax);
    kx::ShowInfoMsg(kx::ReplacePercentS(
        kx::GetLangConst("Активен параметр \"%s\". Установленный параметр \"%s\" будет проигнорирован.", "cDirectIgnores",
                         lsMovraFax),
        {kx::GetLangConst("Переходить в режим дистанционного управления автоответчиком сразу после ответа на звонок",
                          "cpdDirectToScript", lsMovraFax),
         caption}));
  }
  face_.ShowAnswerIndicators();
  Guarded("AnswerMode", [] { SaveInt(Voice(), "AnswerMode", CurrentLineBlock.AnswerMode); });
  Send(" /c");
}

void TFrontKeys::ShowVolume(bool microphone) {
  // A muted microphone shows an empty bar while its level is kept. Level 3 lights segments 0, 1
  // and 2.
  const int level = microphone && PerLineGui(CurrentLine)->ReplyMuted ? 0 : VolumeLevel(microphone);
  const std::string bar = microphone ? "LedVolM" : "LedVolP";
  for (int j = 0; j < Segments(microphone); ++j)
    if (TAnimatedImage* segment = face_.Picture(bar + std::to_string(j))) segment->SetGlyphNum(j < level ? 1 : 0);
}

void TFrontKeys::StoreVolume(bool microphone, int level) {
  const int segments = Segments(microphone);
  // The level is stored as a percentage of the bar, rounded: 3 of 8 segments is 37.5 and is saved
  // as 38. A skin without segments stores 0 instead of dividing by zero.
  const int stored = segments > 0 ? static_cast<int>(std::lround(level * 100.0 / segments)) : 0;
  SaveInt(Voice(), microphone ? "SpVolumeM" : "SpVolumeH", stored);
}

void TFrontKeys::SetVolumeLevel(bool microphone, int level) {
  int& current = microphone ? micLevel_ : speakerLevel_;
  // `current` refers to the member itself, so the clamped level is kept for later steps. At either
  // end a further step changes nothing but is still saved and sent.
  current = std::clamp(level, 0, Segments(microphone));
  Guarded("SetVolume", [&] { StoreVolume(microphone, current); });
  ShowVolume(microphone);
  Send(" /c");
}

void TFrontKeys::StepVolume(bool microphone, int step) { SetVolumeLevel(microphone, VolumeLevel(microphone) + step); }

void TFrontKeys::SetKeyGlyph(const char* section, int glyph) {
  if (TAnimatedImage* key = face_.Picture(section)) key->SetGlyphNum(glyph);
}

void TFrontKeys::ShowCurrentMessage() {
  const std::vector<TNewMessage>& list = MessageCounters.NewMessageList;
  if (playIndex_ < 1 || playIndex_ > static_cast<int>(list.size())) return;
  display_.MutableState().CurMes =
      std::to_string(playIndex_) + ": " + kx::GetFileDateText(list[static_cast<size_t>(playIndex_ - 1)].file, true);
}

void TFrontKeys::PlayFrom(int32_t positionMs) {
  const std::vector<TNewMessage>& list = MessageCounters.NewMessageList;
  if (playIndex_ < 1 || playIndex_ > static_cast<int>(list.size())) return;
  SetKeyGlyph("Btn_aPlay", kKeyLit);
  SetKeyGlyph("Btn_aStop", kKeyNormal);
  // A wave still running is not stopped here; the callers do that before they start another one.
  kx::PlayWavFile(list[static_cast<size_t>(playIndex_ - 1)].file, positionMs);
  playing_ = true;
  TFaceState& state = display_.MutableState();
  state.ImgTimer = true;
  state.Online.clear();
  ShowCurrentMessage();
}

void TFrontKeys::Play() {
  if (MessageCounters.NewMessageList.empty()) return;
  // A fresh start begins with the first message. After a pause the index stays, and playback goes
  // on at pausedAt_; pressed during playback, the same message starts again from its beginning.
  if (!playing_ && !paused_) playIndex_ = 1;
  if (kx::IsPlaying) kx::StopWave();
  const int32_t position = paused_ ? pausedAt_ : 0;
  paused_ = false;
  PlayFrom(position);
}

void TFrontKeys::StopPlayback() {
  SetKeyGlyph("Btn_aPlay", kKeyNormal);
  // Cleared before the wave is stopped; otherwise PlaybackTick would take the silence for the end
  // of the message and move on to the next.
  playing_ = false;
  TFaceState& state = display_.MutableState();
  // Stop works in two steps. The first press pauses, remembers the position and clears the
  // message's new mark; a second press forgets the position, so the next Play starts from the
  // first message.
  if (paused_) {
    paused_ = false;
    pausedAt_ = 0;
    SetKeyGlyph("Btn_aStop", kKeyNormal);
    state.ImgTimer = false;
    state.Online.clear();
  } else if (kx::IsPlaying) {
    paused_ = true;
    SetKeyGlyph("Btn_aStop", kKeyLit);
    // The position has to be read while the wave still runs, before StopWave.
    pausedAt_ = kx::WavePositionMs();
    kx::StopWave();
    if (playIndex_ >= 1) WT_ClearNewMark(static_cast<size_t>(playIndex_ - 1));
  }
}

void TFrontKeys::MoveMessage(int index) {
  const int count = static_cast<int>(MessageCounters.NewMessageList.size());
  if (count == 0) return;
  // The old index is clamped as well, since it is used for the list before it changes, and the
  // list may have become shorter. The target follows: with five messages 6 becomes 5 and 0 becomes
  // 1.
  playIndex_ = std::clamp(playIndex_, 1, count);
  if (playing_) WT_ClearNewMark(static_cast<size_t>(playIndex_ - 1));
  playIndex_ = std::clamp(index, 1, count);
  // A remembered pause position belongs to the message being left, so it is dropped.
  paused_ = false;
  pausedAt_ = 0;
  ShowCurrentMessage();
  if (playing_) {
    if (kx::IsPlaying) kx::StopWave();
    PlayFrom(0);
  }
}

void TFrontKeys::PlaybackTick() {
  if (!playing_) return;
  TFaceState& state = display_.MutableState();
  if (kx::IsPlaying) {
    // Shows the time left in whole seconds, rounded down: 12900 ms left give 12. A position past
    // the length counts as 0.
    state.Online = FormatSessionTime(std::max(0, (kx::WaveLengthMs() - kx::WavePositionMs()) / 1000));
    return;
  }
  // The message has been heard to its end: on to the next one.
  state.ImgTimer = false;
  state.Online.clear();
  const int count = static_cast<int>(MessageCounters.NewMessageList.size());
  if (playIndex_ >= 1 && playIndex_ <= count) WT_ClearNewMark(static_cast<size_t>(playIndex_ - 1));
  if (playIndex_ < count) {
    ++playIndex_;
    PlayFrom(0);
    return;
  }
  // Cleared before the question: ticks that arrive while the user is deciding return at the top
  // and do not ask a second time.
  playing_ = false;
  playIndex_ = 1;
  SetKeyGlyph("Btn_aPlay", kKeyNormal);
  ShowCurrentMessage();
  if (kx::AskYesNo(kx::GetLangConst("Прослушать еще раз?", "cPlayMore", lsMovraFax)) == kx::mrYes) {
    PlayFrom(0);
  } else {
    // The recount waits for a No, because a Yes plays the same list again from its first entry.
    WT_CountNewMessages();
    display_.ShowMessageCounters();
  }
}

// Returns true when the key is used up, and the number field's filter passes that on, so a false
// lets the field handle the key itself.
bool TFrontKeys::KeyDown(const QKeyEvent& event) {
  // The keypad flag is masked out here and kept separately below. The comparisons are exact, so
  // Ctrl with Shift does not count as Ctrl.
  const Qt::KeyboardModifiers modifiers = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
  const int key = event.key();
  const bool keypad = event.modifiers() & Qt::KeypadModifier;
  const TFaceState& state = display_.State();
  TPerLineGuiRecord& gui = *PerLineGui(CurrentLine);
  if (modifiers == Qt::ControlModifier) {
    switch (key) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        if (state.StartEnabled || gui.IndicatorB) PressStart();
        return true;
      case Qt::Key_1: PressKey(ktFirst); return true;
      case Qt::Key_2: PressKey(ktPrev); return true;
      case Qt::Key_3: PressKey(ktPlayStop); return true;
      case Qt::Key_4: PressKey(ktPlay); return true;
      case Qt::Key_5: PressKey(ktNext); return true;
      case Qt::Key_6: PressKey(ktLast); return true;
      case Qt::Key_E: ToggleRecording("Ctrl+E"); return true;
      case Qt::Key_F: AnswerModeClick(101); return true;
      case Qt::Key_R: AnswerModeClick(100); return true;
      case Qt::Key_W: AnswerModeClick(102); return true;
      case Qt::Key_I: AnswerModeClick(103); return true;
      case Qt::Key_M: ToggleGreetingMute(); return true;
      case Qt::Key_S: ToggleConference(!gui.Conference, true); return true;
      case Qt::Key_Y: ToggleSyncReplay(); return true;
      default: return false;
    }
  }
  if (modifiers == Qt::AltModifier) {
    if (key >= Qt::Key_1 && key <= Qt::Key_8) {
      const int n = key - Qt::Key_1;
      // The digit is used up but does nothing when the skin shows no label for that entry.
      if (!face_.Label("Ed_SD" + std::to_string(n + 1))) return true;
      SetSpeedDial(n);
      if (!CurrentLineBlock.LastPhoneNumber.empty()) DialNumber();
      return true;
    }
    switch (key) {
      case Qt::Key_A: ToggleAutoReceive(); return true;
      case Qt::Key_D: {
        const bool on = !kx::ReadIniBool("MovraDrv" + std::to_string(CurrentLine), "Demo", false);
        WT_SetDemoMode(CurrentLine, on);
        SwitchRequests.AutoScheduleShown = false;  // the mode label follows on the tick
        Send(" /c");
        return true;
      }
      case Qt::Key_S:
        gui.RecordStart = kx::Now();
        Send(" /q");
        return true;
      case Qt::Key_V:
        if (!(CurrentLineBlock.AnswerMode & kSyncReplayBit)) {
          ToggleSyncReplay();
          // Set from the resulting bit, because ToggleSyncReplay does nothing on a line without
          // voice. If the replay was on before, the flag stays as it was, and Stop leaves the
          // user's choice alone.
          syncReplayOffAtStop_ = (CurrentLineBlock.AnswerMode & kSyncReplayBit) != 0;
        }
        Send(" /k");
        return true;
      default: return false;
    }
  }
  if (key == Qt::Key_Escape) {
    // Escape stops only when there is something to end: a line mode, paper shown or an error
    // label. It is used up in either case.
    if (gui.LineMode != 0 || state.PaperHeight > 0 || state.ErrorLabelVisible) PressStop();
    return true;
  }
  if (modifiers != Qt::NoModifier) return false;
  if (InCall()) {
    // In a call the main 3 and 8 keys stand for # and *, and digits are taken only from the
    // keypad. Other main-row digits are returned as unused.
    if ((!keypad && key == Qt::Key_3) || (keypad && key == Qt::Key_Slash)) SendDtmf("#");
    else if ((!keypad && key == Qt::Key_8) || (keypad && key == Qt::Key_Asterisk)) SendDtmf("*");
    else if (key >= Qt::Key_A && key <= Qt::Key_D) SendDtmf(std::string(1, char('A' + key - Qt::Key_A)));
    else if (keypad && key >= Qt::Key_0 && key <= Qt::Key_9) SendDtmf(std::string(1, char('0' + key - Qt::Key_0)));
    else return false;
    return true;
  }
  if (key == Qt::Key_PageUp) {
    form_.ShowSendDialog(true);
    return true;
  }
  QLineEdit* field = face_.NumberField();
  // With the cursor in the number field the field enters the character itself; handling it here
  // too would add it twice.
  if (field && field->hasFocus()) return false;
  // Passing the difference relies on the digit keys' tags being the digits themselves, as
  // KeyCharacters does too.
  if (key >= Qt::Key_0 && key <= Qt::Key_9) PressKey(key - Qt::Key_0);
  else if (key == Qt::Key_Backspace) PressKey(ktDel);
  else if (key == Qt::Key_W) PressKey(ktWait);
  else if (key == Qt::Key_Minus) PressKey(ktSep);
  else if (key == Qt::Key_Comma) PressKey(ktComma);
  else if (keypad && key == Qt::Key_Plus) DialNumber();
  else return false;
  return true;
}

}  // namespace movrafax
