#include "movrafax/settings/pages/frame_exec_appl.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "client/common/lang_qt.h"
#include "client/common/lang_sections.h"

namespace movrafax {

TFrameExecAppl::TFrameExecAppl(QWidget* parent) : QWidget(parent) {
  setObjectName("ExecFrame");
  auto* form = new QFormLayout(this);
  form->setContentsMargins(0, 0, 0, 0);
  auto* program = new QHBoxLayout;
  edExecAppl = new QLineEdit(this);
  edExecAppl->setObjectName("edExecAppl");
  BitBtn1 = new QPushButton("...", this);
  BitBtn1->setObjectName("ExecBitBtn1");
  program->addWidget(edExecAppl, 1);
  program->addWidget(BitBtn1);
  auto* lbExecAppl = new QLabel(this);
  lbExecAppl->setObjectName("lbExecAppl");
  form->addRow(lbExecAppl, program);
  edExecPar = new QLineEdit(this);
  edExecPar->setObjectName("edExecPar");
  auto* lbExecPar = new QLabel(this);
  lbExecPar->setObjectName("lbExecPar");
  form->addRow(lbExecPar, edExecPar);
  cbExecNoMessage = new QCheckBox(this);
  cbExecNoMessage->setObjectName("cbExecNoMessage");
  form->addRow(cbExecNoMessage);
  connect(BitBtn1, &QPushButton::clicked, this, &TFrameExecAppl::BitBtn1Click);
}

void TFrameExecAppl::DefNames() {
  findChild<QLabel*>("lbExecAppl")->setText(kx::LangText("Приложение", "cpdExecAppl", kx::lsMovraFax));
  findChild<QLabel*>("lbExecPar")->setText(kx::LangText("Параметры", "cpdApplPar", kx::lsMovraFax));
  cbExecNoMessage->setText(
      kx::LangText("Запустить программу, даже если сообщение не получено", "cpdExecNoMessage", kx::lsMovraFax));
}

void TFrameExecAppl::BitBtn1Click() {
  const QString file = QFileDialog::getOpenFileName(this, QString(), edExecAppl->text());
  if (!file.isEmpty()) edExecAppl->setText(file);
}

}  // namespace movrafax
