// The send wizard's action sheet (ActionSheet): one key per way the document goes (sent with
// dialling or on a line already connected, into the schedule, saved under another name, polled,
// mailed), each with its description; the mailed fax may go as a PDF.
#pragma once

class QButtonGroup;
class QCheckBox;
class QLabel;
class QToolButton;

namespace movrafax {

struct TActionControls {
  // The keys by their TWizardAction; one at a time is down.
  QButtonGroup* buttons = nullptr;
  QToolButton* sbAutoTrans = nullptr;
  QToolButton* sbManualTrans = nullptr;
  QToolButton* sbSchedule = nullptr;
  QToolButton* sbSaveAs = nullptr;
  QToolButton* sbPolling = nullptr;
  QToolButton* sbEMail = nullptr;
  QLabel* lbAutoTrans = nullptr;
  QLabel* lbManualTrans = nullptr;
  QLabel* lbSchedule = nullptr;
  QLabel* lbSaveAs = nullptr;
  QLabel* lbPolling = nullptr;
  QLabel* lbEMail = nullptr;
  QCheckBox* cbConvertEmail2PDF = nullptr;
};

}  // namespace movrafax
