/*
 * Holds the single copy of the main program's working state: the program and current-line blocks,
 * the line selection and a fixed array of per-line display records. Callers use the globals
 * directly but reach a line's record through PerLineGui, and ResetStateRecords puts everything
 * back to its start values.
 */
#include "movrafax/state_records.h"

#include "platform/codepage/codepage.h"

namespace movrafax {

int32_t LineCount = 1;
int32_t CurrentLine = 1;
LineRecord* CurrentLineRecord = nullptr;
int32_t ModemFeatureFlags = 0;
bool ModemListLoaded = false;

TMainWorkBlock MainWorkBlock;
TCurrentLineBlock CurrentLineBlock;

namespace {
std::array<TPerLineGuiRecord, kMaxLines> gPerLineGui;
}

std::string CutText(std::string_view text, size_t maxChars) { return platform::Utf8CutToChars(text, maxChars); }

// Only display values are reset: LineMapping, LineView and the redial fields stay, so this can run
// on a line that is already attached.
void TPerLineGuiRecord::ResetShownValues() {
  ShownLineState = ShownStatus = ShownCounter = ShownSpeed = ShownValue2 = ShownBadLines = ShownTotalLines =
      kNothingShown;
  CounterBeeps = 0;
  PreviewBitmapsHeld = false;
  ClearPending = false;
  DialingShown = false;
  RecordingFromLine = false;
  PreviewBitmap1 = PreviewBitmap2 = 0;
}

TPerLineGuiRecord* PerLineGui(int line) {
  if (line < 1 || line > kMaxLines) return nullptr;
  return &gPerLineGui[static_cast<size_t>(line - 1)];
}

void ResetStateRecords() {
  LineCount = 1;
  CurrentLine = 1;
  CurrentLineRecord = nullptr;
  ModemFeatureFlags = 0;
  ModemListLoaded = false;
  MainWorkBlock = TMainWorkBlock();
  CurrentLineBlock = TCurrentLineBlock();
  for (TPerLineGuiRecord& record : gPerLineGui) record = TPerLineGuiRecord();
}

}  // namespace movrafax
