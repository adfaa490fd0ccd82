/*
 * Works out in state_ what the fax display shows for CurrentLine. Tick drives it: it compares the
 * line's shared record with the values last shown, kept in the line's display record, and on a
 * difference calls ModeReaction and then StatusReaction; counters, remote number, session time,
 * the delayed clear and key blinking follow. Status texts and counters come from WT_ShowLineStatus
 * and WT_ShowLineCounters. Errors, the redial countdown and message counts arrive outside the tick
 * and write the same state_. Times passed as `now` are in days.
 */
#include "movrafax/line_display.h"

#include <algorithm>

#include "client/common/date_time.h"
#include "client/common/event_sounds.h"
#include "client/common/lang_unit.h"
#include "client/common/line_status_texts.h"
#include "client/common/short_string.h"
#include "shared_records/line_record.h"
#include "movrafax/line_helpers.h"
#include "movrafax/program_settings.h"
#include "movrafax/state_records.h"
#include "platform/codepage/codepage.h"

namespace movrafax {

using kx::lsMovraFax;

namespace {

constexpr double kSecondsPerDay = 86400.0;
// The engine counts the session in ticks of its 55 ms timer, 18 to the second.
constexpr int kTicksPerSecond = 18;

bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

std::string Today() { return kx::GetLongDateText(kx::Now()); }

std::string StopHintFor(std::string_view key, std::string_view text) {
  return kx::GetLangConst(text, key, lsMovraFax) + " (Esc)";
}

std::string IdleStartHint() {
  return kx::GetLangConst("|Начать прием факсимильного сообщения в ручном режиме", "cStartBtnHint", lsMovraFax) +
         " (Ctrl+Enter)";
}

std::string IdleStopHint() {
  return kx::GetLangConst("|Прервать текущий сеанс связи", "cStopBtnHint", lsMovraFax) + " (Esc)";
}

}  // namespace

// Negative input counts as 0. 65 gives "1:05" and 3725 gives "1:02:05". From 24 hours on just the
// hours are held at 23 while minutes and seconds run on, so 90061 gives "23:01:01".
std::string FormatSessionTime(int64_t seconds) {
  if (seconds < 0) seconds = 0;
  const int64_t hours = std::min<int64_t>(seconds / 3600, 23);
  const int64_t minutes = (seconds / 60) % 60;
  const int64_t rest = seconds % 60;
  auto two = [](int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  if (seconds < 3600) return std::to_string(seconds / 60) + ":" + two(rest);
  return std::to_string(hours) + ":" + two(minutes) + ":" + two(rest);
}

TLineDisplay::TLineDisplay() { ShowLanguageTexts(); }

void TLineDisplay::ShowLanguageTexts() {
  state_.StartHint = IdleStartHint();
  state_.StopHint = IdleStopHint();
  state_.Line3 = Today();
}

std::string TLineDisplay::PromptText(int kind) {
  switch (kind) {
    case 0: return kx::GetLangConst("Нажмите кнопку \"Stop\" для разъединения", "lbMessageCaption2", lsMovraFax);
    case 1:
      return kx::GetLangConst("Нажмите кнопку \"Stop\" для выхода из режима спикерфона", "lbMessageCaption3",
                              lsMovraFax);
    case 2: return kx::GetLangConst("Нажмите кнопку \"Start\" для начала передачи", "lbMessageCaptionS", lsMovraFax);
    default: return kx::GetLangConst("Нажмите кнопку \"Start\" для начала приема", "lbMessageCaptionR", lsMovraFax);
  }
}

// fullRefresh_ reaches just the counters. What the reactions write is repainted when the shown
// values differ from the record, so those are reset too; a reaction run this way acts in full,
// sound included.
void TLineDisplay::RequestFullRefresh() {
  fullRefresh_ = true;
  if (TPerLineGuiRecord* gui = PerLineGui(CurrentLine)) gui->ResetShownValues();
}

void TLineDisplay::Tick(uint32_t tickNumber, double now) {
  TPerLineGuiRecord* gui = PerLineGui(CurrentLine);
  LineRecord* record = gui ? gui->LineView : nullptr;
  if (record) {
    // Mode goes before status: ModeReaction may clear the display, which would wipe the text
    // StatusReaction had just written, and StatusReaction reads the LineMode set there.
    if (record->lineState != gui->ShownLineState) ModeReaction(CurrentLine, record->lineState, now);
    if (record->statusCode != gui->ShownStatus) StatusReaction(CurrentLine, record->statusCode, now);
    if (record->lineState == 2 || record->lineState == 3) FaxCounters(CurrentLine);
    // The rings-to-answer limit can change while the status stays the same. WT_RingText stores the
    // limit it showed, so this runs once per change.
    if (record->statusCode >= 384 && record->statusCode <= 499 &&
        record->callValues[kCallValueRingsToAnswer] != gui->ShownRingCount)
      state_.Line2 = WT_RingText(CurrentLine);
    // The remote party while a call runs.
    const std::string number = platform::Cp1251ToUtf8(kx::FieldText(record->phoneNumber));
    // At status 16 the third line already holds the dialled number after "> ", and at rest it
    // holds the date; neither may be overwritten.
    if (!number.empty() && record->statusCode != 0 && record->statusCode != 16) state_.Line3 = "< " + number;
    // The session time, unless a countdown or a voice timer of our own is shown.
    if (gui->StatusPanelShown && sessionTimerStart_ == 0 && !gui->RedialWaiting)
      state_.Online = FormatSessionTime(record->jobTime / kTicksPerSecond);
    else if (sessionTimerStart_ != 0)
      state_.Online = FormatSessionTime(static_cast<int64_t>((now - sessionTimerStart_) * kSecondsPerDay));
  }
  // Dropped after FaxCounters has had its chance to use it. A clear made by ModeReaction raises it
  // within this same tick; one raised by the timed clear below lasts until the next tick.
  fullRefresh_ = false;
  // The date goes on while the line rests, past midnight too.
  if (record && record->statusCode == 0 && tickNumber % kTicksPerSecond == 0) state_.Line3 = Today();
  if (gui && gui->ClearPending && now >= gui->ClearDeadline) ClearSessionDisplay(CurrentLine, false);

  if (tickNumber % kBlinkTicks == 0 && gui) {
    if (state_.StartBlinks) state_.StartGlyph = state_.StartGlyph == kKeyLit ? kKeyNormal : kKeyLit;
    if (state_.StopBlinks) {
      state_.StopGlyph = state_.StopGlyph == kKeyLit ? kKeyNormal : kKeyLit;
      // IndicatorStart 0 means no time limit, as ShowStopPrompt sets for the speakerphone. A break
      // prompt still up at status 502 after more than 180 seconds loses its confirm flag in the
      // shared record and stops blinking.
      if (gui->IndicatorStart != 0 && record && record->statusCode == 502 &&
          (now - gui->IndicatorStart) * kSecondsPerDay > kStopBlinkSeconds) {
        std::atomic_ref<uint32_t>(record->flags).fetch_and(~kRecordFlagConfirmBreak);
        EndStopBlinking();
      }
    }
  }
}

void TLineDisplay::ModeReaction(int line, int32_t mode, double now) {
  TPerLineGuiRecord& gui = *PerLineGui(line);
  // A new session shows nothing of the one before.
  const bool session = mode == 2 || mode == 3 || mode == 6;
  // ShownLineState still holds the previous mode here, so it is updated after this test. Going
  // from 0 to 2 clears the display; going from 2 to 3 stays within a session and keeps it.
  if (session && gui.ShownLineState != 2 && gui.ShownLineState != 3 && gui.ShownLineState != 6)
    ClearSessionDisplay(line, false);
  gui.ShownLineState = mode;
  gui.LineMode = mode;
  state_.Line1 = (mode == 4 && closing_) ? std::string() : kx::GetLineStateText(mode);
  state_.StopEnabled = mode != 0 && mode != 1;
  // Leaving mode 0 before the deadline cancels the delayed clear, which would otherwise wipe the
  // display of the new activity.
  if (mode != 0) gui.ClearPending = false;
  switch (mode) {
    case 0:
      gui.ClearPending = true;
      // The delay is held to 0 to 3599 seconds and turned into days: 30 adds 30/86400. With 0 the
      // deadline equals `now`, and Tick clears later in the same call.
      gui.ClearDeadline = now + std::clamp(Settings.DelayReset, 0, 59 * 60 + 59) / kSecondsPerDay;
      lastPageShown_ = -1;
      state_.HandsetUp = false;
      state_.KeypadEnabled = true;
      if (voiceDialog_) voiceDialog_->LineModeEnded();
      break;
    case 1:
      state_.HandsetUp = false;
      state_.SessionIndicators = false;
      gui.StatusPanelShown = false;
      break;
    case 2:
    case 3:
      // Keeps its value after the session ends, because ShowSessionDone and the choice of prompt
      // at status 500 read it; the next mode 2 or 3 sets it again.
      sendSession_ = mode == 2;
      state_.HandsetUp = true;
      if (mode == 3) {
        state_.StartEnabled = false;
        EndStopBlinking();
      }
      state_.SessionIndicators = true;
      gui.StatusPanelShown = true;
      break;
    case 6:
      state_.HandsetUp = true;
      state_.SessionIndicators = true;
      gui.StatusPanelShown = true;
      break;
    case -2:
      state_.Line2 = kx::GetLangConst("COM-порт?", "cCOMQw", lsMovraFax);
      break;
    default:
      break;
  }
  if (mode != 2 && mode != 3 && mode != 6 && !state_.ErrorShown) {
    state_.StartEnabled = true;
    if (state_.StartBlinks) EndStartBlinking();
  }
}

// Start is switched off unless it is lit or blinking, since a blinking Start waits for the user's
// press. An error left from before is taken off the display.
void TLineDisplay::SessionStart() {
  if (state_.StartGlyph == kKeyNormal && !state_.StartBlinks) state_.StartEnabled = false;
  ClearErrorDisplay();
}

void TLineDisplay::ShowSessionPictures(const LineRecord& record) {
  state_.ImgECM = record.faxSessionFlag != 0;
  state_.ImgFine = (record.resolutionFlags & 0x0F) != 0;
  state_.ImgPoll = record.faxSessionValue != 0;
  state_.ImgPages = true;
  state_.ImgLines = true;
}

// Needs a line whose LineView is set, which Tick has checked. ShownStatus is overwritten after the
// ring test, which needs the old code: outside a session 0 to 385 clears the display, 385 to 386
// does not.
void TLineDisplay::StatusReaction(int line, int32_t status, double now) {
  TPerLineGuiRecord& gui = *PerLineGui(line);
  LineRecord& record = *gui.LineView;
  // The first ring of a call outside a session: the last session's texts and counters go.
  if (InRange(status, 384, 499) && !InRange(gui.ShownStatus, 384, 499) && gui.LineMode != 2 && gui.LineMode != 3 &&
      gui.LineMode != 6)
    ClearSessionDisplay(line, false);
  gui.ShownStatus = status;
  if (const auto view = WT_ShowLineStatus(line, true)) {
    // WT_ShowLineStatus gives no text at status 0, so the closing line of a sent message would
    // vanish when the line comes to rest. doneText_ stands in until ClearSessionDisplay empties
    // it.
    state_.Line2 = status == 0 && !doneText_.empty() ? doneText_ : view->text;
    state_.Line2HandCursor = view->ringCursor;
    state_.OscPanelVisible = view->showPanel;
    if (view->hintText) state_.Line3 = *view->hintText;
    if (view->showLongDate) state_.Line3 = Today();
  }
  // Codes 256 to 263, which show the last AT command, leave the recording mark as it was; codes
  // other than these and 210 remove it.
  if (status == 210) {
    gui.RecordingFromLine = true;
    if (!gui.StatusPanelShown) {
      state_.SessionIndicators = true;
      gui.StatusPanelShown = true;
    }
  } else if (!InRange(status, 256, 263)) {
    gui.RecordingFromLine = false;
  }
  if (status != 16 && status != 20 && state_.KeypadEnabled) state_.KeypadEnabled = true;
  // Both Stop prompts use StopBlinks, so the message text tells them apart. The speakerphone
  // prompt ends once the status leaves 602; a break prompt is left alone here.
  if (state_.StopBlinks && status != 602 && state_.Message == PromptText(1)) EndStopBlinking();

  if (voiceDialog_) {
    if ((InRange(status, 0, 15) || InRange(status, 128, 143)) && voiceDialog_->ModemPlaying())
      voiceDialog_->SetPlayingState(false);
    else if (status == 100)
      voiceDialog_->ShowPreparing();
    else if (status == 110)
      voiceDialog_->ModemPlayStarted();
    else if (status == 210)
      voiceDialog_->ModemRecordStarted(platform::Cp1251ToUtf8(kx::FieldText(record.documentName)));
  }
  if (status == 16) {
    SessionStart();
    state_.KeypadEnabled = false;
    state_.HandsetUp = true;
  } else if (status == 20 || status == 146) {
    SessionStart();
    if (!gui.StatusPanelShown) {
      state_.SessionIndicators = true;
      gui.StatusPanelShown = true;
    }
    state_.HandsetUp = true;
  } else if (status == 21 || InRange(status, 256, 263)) {
    SessionStart();
  } else if (status == 22 || status == 148) {
    SessionStart();
    state_.ImgSpeed = true;
  } else if (status == 32) {
    if (record.pageNumber != lastPageShown_) lastPageShown_ = record.pageNumber;
    ShowSessionPictures(record);
    state_.Pages = std::to_string(record.pageNumber) + "/" + std::to_string(record.pageCount);
  } else if (InRange(status, 64, 79) || InRange(status, 176, 191)) {
    lastPageShown_ = -1;
    state_.Line3 = Today();
  } else if (status == 160) {
    ShowSessionPictures(record);
    state_.Pages = std::to_string(record.pageNumber);
    lastPageShown_ = record.pageNumber;
  } else if (status == 210 && !voiceDialog_) {
    sessionTimerStart_ = now;
    state_.ImgTimer = true;
  } else if (status == 212) {
    // An ImgTimer already set, for example by status 210, keeps its start time, so going from 210
    // to 212 does not restart the count at zero.
    if (!state_.ImgTimer && state_.HandsetUp) {
      sessionTimerStart_ = now;
      state_.ImgTimer = true;
    }
  } else if (status == 384) {
    state_.StartEnabled = true;
  } else if (status == 385) {
    state_.ImgRing = true;
  } else if (status == 500) {
    gui.IndicatorB = true;
    state_.StartEnabled = true;
    state_.StartBlinks = true;
    state_.Message = PromptText(gui.SendPending || sendSession_ ? 2 : 3);
    state_.MessageVisible = true;
    state_.StartHint = kx::GetLangConst("|Продолжить сеанс", "cStartBtnHint1", lsMovraFax);
  } else if (status == 502) {
    ShowStopPrompt(0, now);
  } else if (status == 600) {
    state_.HandsetUp = true;
    state_.StartEnabled = true;
    state_.KeypadEnabled = true;
    state_.SessionIndicators = true;
    gui.StatusPanelShown = true;
  } else if (status == 602) {
    ShowStopPrompt(1, now);
    state_.StartEnabled = true;
    state_.SessionIndicators = true;
    gui.StatusPanelShown = true;
  }
  // Codes other than 210 and 212 end the timer of our own, and Tick goes back to the engine's job
  // time.
  if (status != 210 && status != 212) sessionTimerStart_ = 0;
  WT_StatusSound(status, CurrentLineBlock.AnswerMode, quiet_, false);
}

void TLineDisplay::FaxCounters(int line) {
  const TLineCounterView view = WT_ShowLineCounters(line, fullRefresh_);
  if (view.speed) state_.Speed = *view.speed;
  if (view.badLines) state_.ECMBlocks = *view.badLines;
  if (view.counter) state_.Lines = *view.counter;
}

void TLineDisplay::ShowStopPrompt(int kind, double now) {
  TPerLineGuiRecord& gui = *PerLineGui(CurrentLine);
  state_.Message = PromptText(kind);
  state_.MessageVisible = true;
  state_.StopBlinks = true;
  gui.IndicatorA = true;
  gui.IndicatorStart = kind == 1 ? 0 : now;
  state_.KeypadEnabled = true;
}

void TLineDisplay::EndStopBlinking() {
  if (TPerLineGuiRecord* gui = PerLineGui(CurrentLine)) gui->IndicatorA = false;
  state_.StopBlinks = false;
  state_.MessageVisible = false;
  state_.StopGlyph = kKeyNormal;
}

// Status 500 replaced the Start hint with the one for continuing a session, so the idle hint is
// put back here.
void TLineDisplay::EndStartBlinking() {
  TPerLineGuiRecord* gui = PerLineGui(CurrentLine);
  if (gui) gui->IndicatorB = false;
  state_.StartBlinks = false;
  state_.StartGlyph = kKeyNormal;
  state_.MessageVisible = false;
  state_.StartHint = IdleStartHint();
  if (gui && gui->LineMode != 0) state_.StopEnabled = true;
}

// Does nothing unless the last session was a sending one. The text is stored as well as shown,
// since StatusReaction rewrites the second line at the next status change.
void TLineDisplay::ShowSessionDone() {
  if (!sendSession_) return;
  doneText_ = kx::GetLangConst("Сообщение передано", "cSentDone", lsMovraFax);
  state_.Line2 = doneText_;
}

void TLineDisplay::ClearSessionDisplay(int line, bool keep) {
  TPerLineGuiRecord* gui = PerLineGui(line);
  if (!gui) return;
  doneText_.clear();
  if (keep) {
    state_.Line2.clear();
  } else {
    state_.Online.clear();
    state_.Lines.clear();
    state_.Pages.clear();
    state_.Speed.clear();
    state_.ECMBlocks.clear();
    state_.Line2.clear();
    state_.Line3 = Today();
    state_.ImgSpeed = state_.ImgTimer = state_.ImgECM = state_.ImgFine = state_.ImgPoll = state_.ImgPages =
        state_.ImgLines = state_.ImgRing = false;
    // The counter texts were just emptied, but the display record still holds the old numbers.
    // Without this an equal number would count as unchanged and its field would stay blank.
    fullRefresh_ = true;
  }
  gui->ClearPending = false;
  if (line == CurrentLine) {
    state_.ImgTimer = keep;
    if (keep) state_.Online = FormatSessionTime(0);
  }
  gui->StatusPanelShown = keep;
  state_.SessionIndicators = keep;
}

void TLineDisplay::ShowLineError(const std::string& text, bool tallPaper) {
  if (voiceDialog_) voiceDialog_->ShowLineError(text);
  TPerLineGuiRecord& gui = *PerLineGui(CurrentLine);
  state_.ErrorText = text;
  state_.PaperHeight = tallPaper ? paperFullHeight_ : kPaperStep;
  state_.ErrorLabelVisible = tallPaper;
  state_.ErrorShown = true;
  // The hint is saved just while the store is empty: a second error on top of the first would
  // otherwise save the error's own hint as the normal one. ClearErrorDisplay puts it back and
  // empties the store.
  if (MainWorkBlock.StopButtonHint.empty()) MainWorkBlock.StopButtonHint = state_.StopHint;
  state_.StopHint = gui.RedialActive ? StopHintFor("cStopBtnHint1", "|Прервать повторный набор")
                                     : StopHintFor("cStopBtnHint2", "|Сбросить сообщение об ошибке");
  // SetLineKeys on, SetStopKey on: both keys lit normal, Start blinking when the line waits.
  state_.StartGlyph = kKeyNormal;
  if (gui.IndicatorB) state_.StartBlinks = true;
  state_.StopGlyph = kKeyNormal;
  state_.StopEnabled = true;
}

// With a full height of 120 the paper starts at 4 and reaches 120 on the 29th step, which shows
// the label and returns false. A hidden or finished paper returns false unchanged.
bool TLineDisplay::StepPaper() {
  if (state_.PaperHeight <= 0 || state_.ErrorLabelVisible) return false;
  state_.PaperHeight = std::min(state_.PaperHeight + kPaperStep, paperFullHeight_);
  if (state_.PaperHeight >= paperFullHeight_) {
    state_.ErrorLabelVisible = true;
    return false;
  }
  return true;
}

// May be called with no error up, as SessionStart does; it then returns before touching
// RedialArmed or the Stop hint.
void TLineDisplay::ClearErrorDisplay() {
  if (state_.PaperHeight <= 0 && !state_.ErrorShown) return;
  state_.PaperHeight = 0;
  state_.ErrorLabelVisible = false;
  state_.ErrorShown = false;
  state_.ErrorText.clear();
  if (TPerLineGuiRecord* gui = PerLineGui(CurrentLine)) gui->RedialArmed = false;
  if (!MainWorkBlock.StopButtonHint.empty()) {
    state_.StopHint = MainWorkBlock.StopButtonHint;
    MainWorkBlock.StopButtonHint.clear();
  }
}

// A negative value takes the countdown away. While RedialWaiting is set Tick does not write the
// job time, which would overwrite the countdown.
void TLineDisplay::ShowRedialCountdown(int remainingSeconds) {
  if (remainingSeconds < 0) {
    state_.Online.clear();
    state_.ImgTimer = false;
    return;
  }
  state_.Online = FormatSessionTime(remainingSeconds);
  state_.ImgTimer = true;
}

// An empty total keeps the text already shown. The other two are copied even when empty, so the
// first message disappears once no new voice message is left.
void TLineDisplay::ShowMessageCounters() {
  state_.NewMes = MessageCounters.newText;
  if (!MessageCounters.totalText.empty()) state_.AllMes = MessageCounters.totalText;
  state_.CurMes = MessageCounters.firstText;
}

void TLineDisplay::PlaySound(int sound) { kx::PlayEventSound(sound); }

}  // namespace movrafax
