#include "movrafax/mode_label.h"

#include <QLabel>
#include <QWidget>

#include "client/common/lang_unit.h"
#include "movrafax/switches.h"

namespace movrafax {

using kx::lsMovraFax;

TModeLabel::TModeLabel(QWidget* form) : form_(form), label_(new QLabel(form)) {
  label_->setObjectName("lbDemo");
  label_->setAttribute(Qt::WA_TranslucentBackground);
  QFont font = label_->font();
  font.setBold(true);
  label_->setFont(font);
  label_->setStyleSheet("color: #c00000; background: transparent;");
  label_->hide();
}

std::string TModeLabel::Caption(bool autoSchedule, bool manualSend, bool* visible, bool demoMode) {
  *visible = true;
  if (autoSchedule)
    return kx::GetLangConst("Режим автоматического помещения заданий в расписание", "mesAutoSchedMode", lsMovraFax);
  if (manualSend) return kx::GetLangConst("Режим передачи при установленном соединении", "mesManSendMode", lsMovraFax);
  *visible = demoMode;
  return kx::GetLangConst("Демонстрационный режим", "clbDemoCaption", lsMovraFax) + " ";
}

void TModeLabel::Serve(TSwitchRequests& requests, const std::function<bool()>& demoMode) {
  if (requests.AutoScheduleShown && requests.ManualSendShown) return;
  requests.AutoScheduleShown = requests.ManualSendShown = true;
  bool visible = false;
  const QString text =
      QString::fromStdString(Caption(requests.AutoScheduleMode, requests.ManualSendMode, &visible, demoMode()));
  if (label_->text() != text) label_->setText(text);
  label_->adjustSize();
  label_->setVisible(visible);
  if (visible) label_->raise();
}

void TModeLabel::Place(int treeWidth) {
  label_->adjustSize();
  label_->move(treeWidth + 5, form_->height() - label_->height() - 4);
}

}  // namespace movrafax
