/*
 * Attaches the engine's shared record of each line to that line's GUI record and releases it
 * again. OpenEngineRecord can be called repeatedly: an attached line reports true at once, and a
 * failed try leaves the record unattached for another. Both stop functions send their command
 * first and then release all lines, after which CurrentLineRecord is null.
 */
#include "movrafax/engine_link.h"

#include <string>

#include "shared_records/line_record.h"
#include "movrafax/library_binding.h"
#include "movrafax/program_settings.h"
#include "movrafax/settings_store.h"
#include "movrafax/state_records.h"

namespace movrafax {

bool OpenEngineRecord(int line, uint32_t mainWindow) {
  TPerLineGuiRecord* record = PerLineGui(line);
  if (!record || !Core.KXOpenFileMapping) return false;
  if (record->LineView) return true;
  void* view = nullptr;
  std::string name = "MovraFax_MMF" + std::to_string(line);
  uint32_t mapping = Core.KXOpenFileMapping(name.c_str(), &view);
  if (!mapping || !view) {
    // A mapping can be returned without a view; its handle is closed here because nothing has
    // stored it yet.
    if (mapping && Core.KXCloseFileMapping) Core.KXCloseFileMapping(mapping);
    return false;
  }
  record->LineMapping = mapping;
  record->LineView = static_cast<LineRecord*>(view);
  record->LineView->mainWindow = mainWindow;
  record->ResetShownValues();
  if (line == CurrentLine) CurrentLineRecord = record->LineView;
  return true;
}

namespace {

void DetachEngineRecords() {
  for (int line = 1; line <= kMaxLines; ++line) {
    TPerLineGuiRecord* record = PerLineGui(line);
    if (!record->LineView) continue;
    // The window fields are zeroed while the view is still mapped; once the mapping is closed, the
    // pointer must not be written through.
    record->LineView->mainWindow = 0;
    record->LineView->paperPanel = 0;
    record->LineView->levelPanel = 0;
    if (Core.KXCloseFileMapping) Core.KXCloseFileMapping(record->LineMapping);
    record->LineView = nullptr;
    record->LineMapping = 0;
  }
  CurrentLineRecord = nullptr;
}

}  // namespace

void StopEngineAndDetach(bool endEngine) {
  if (endEngine) SendLineCommand(" /e", CurrentLine);
  DetachEngineRecords();
}

void StopEngineOfModeAndDetach(bool serviceWide) {
  SendCommandTextOnce(CurrentLine, serviceWide, " /e");
  DetachEngineRecords();
}

void SendInitialViewCommand(int scale) { SendLineCommand(" /g" + std::to_string(scale), 1); }

void DetachOnClose() { StopEngineAndDetach(!Settings.AlwaysInMemory); }

}  // namespace movrafax
