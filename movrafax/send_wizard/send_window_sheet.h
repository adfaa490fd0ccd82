// The send window (ExpressSheet): document and recipient on one sheet with keys that act at once
// (send with dialling, send on a connected line, into the schedule, save as, dial only and stop).
#pragma once

class QPushButton;

namespace movrafax {

struct TSendWindowButtons {
  QPushButton* bbAutoTrans = nullptr;
  QPushButton* bbManualTrans = nullptr;
  QPushButton* bbSched = nullptr;
  QPushButton* bbSaveAs = nullptr;
  QPushButton* bbDial = nullptr;
  QPushButton* bbStopDial = nullptr;
};

}  // namespace movrafax
