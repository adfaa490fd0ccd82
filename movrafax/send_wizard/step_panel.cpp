/*
 * Draws the wizard's side panel and keeps it in step with the current sheet. CreateSidePanel
 * builds the controls and DefStepPanelNames gives two of them their captions. UpdateStepPanel
 * gathers the state of the other sheets into one TStepPanelInput, lets the model turn it into a
 * step and a state, and hands these to ShowStepImages and ShowStepTexts. The controls must
 * therefore exist, on this panel and on the sheets it reads, before the first update.
 */
#include "movrafax/send_wizard/step_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "client/common/file_kinds.h"
#include "client/common/lang_qt.h"
#include "client/common/main_ini.h"
#include "client/common/text_utils.h"
#include "movrafax/send_wizard/cover_page_sheet.h"
#include "movrafax/send_wizard/send_dialog.h"
#include "movrafax/send_wizard/sheet_widgets.h"

namespace movrafax {

using kx::LangText;
using kx::lsCommon;
using kx::lsMovraFax;
using kx::lsPhoneBook;

namespace {

constexpr int kStepPictureWidth = 38;
constexpr int kStepPictureHeight = 20;

}  // namespace

QPixmap StepPixmap(int tag, TStepPicture picture) {
  QPixmap pixmap(kStepPictureWidth, kStepPictureHeight);
  pixmap.fill(Qt::transparent);
  // A transparent picture of the full size keeps its place in the row. The return is also needed
  // for the table below, which has four colours, for the values 0 to 3, while spNone is 4.
  if (picture == spNone) return pixmap;
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  static const QColor kFill[] = {QColor(0xE0, 0x40, 0x30), QColor(0xF0, 0xB0, 0x20), QColor(0x30, 0xA0, 0x40),
                                 QColor(0xC8, 0xC8, 0xC8)};
  painter.setBrush(kFill[picture]);
  painter.setPen(QPen(QColor(0x50, 0x50, 0x50), 1));
  // The half pixel offsets centre the one pixel outline on whole pixels: 1.5 plus 35 ends at 36.5,
  // so columns 1 and 36 are drawn and columns 0 and 37 stay transparent.
  painter.drawRoundedRect(QRectF(1.5, 1.5, kStepPictureWidth - 3, kStepPictureHeight - 3), 6, 6);
  painter.setPen(picture == spToCome ? QColor(0x60, 0x60, 0x60) : Qt::white);
  QFont font = painter.font();
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(pixmap.rect(), Qt::AlignCenter, QString::number(tag));
  return pixmap;
}


// The panel and its controls are children of the dialog and die with it. The caller gets the frame
// back to place it.
QWidget* TSendDialog::CreateSidePanel() {
  PanelWiz = new QFrame(this);
  PanelWiz->setObjectName("PanelWiz");
  PanelWiz->setFrameStyle(QFrame::StyledPanel);
  PanelWiz->setFixedWidth(220);
  PanelWiz->setAutoFillBackground(true);
  auto* column = new QVBoxLayout(PanelWiz);
  lbStep = Label(PanelWiz, "lbStep");
  QFont bold = lbStep->font();
  bold.setBold(true);
  lbStep->setFont(bold);
  column->addWidget(lbStep);
  auto* pictures = new QHBoxLayout;
  // Five pictures of 38 and four gaps of 2 take 198 of the panel's fixed width of 220; a wider
  // picture or gap soon overruns it.
  pictures->setSpacing(2);
  for (int k = 0; k < 5; ++k) {
    // The object names run from Image3 to Image7 while the pictures are numbered 1 to 5, so Image3
    // shows step 1.
    stepImages_[static_cast<size_t>(k)] = Label(PanelWiz, "Image" + QString::number(k + 3));
    stepImages_[static_cast<size_t>(k)]->setFixedSize(kStepPictureWidth, kStepPictureHeight);
    pictures->addWidget(stepImages_[static_cast<size_t>(k)]);
  }
  pictures->addStretch(1);
  column->addLayout(pictures);
  lbAction = Label(PanelWiz, "lbAction");
  lbAction->setFont(bold);
  lbAction->setWordWrap(true);
  lbDescrAction = Label(PanelWiz, "lbDescrAction");
  lbDescrAction->setWordWrap(true);
  imgTips = Label(PanelWiz, "imgTips", "(i)");
  lbTips = Label(PanelWiz, "lbTips");
  lbTips->setFont(bold);
  lbDescrTips = Label(PanelWiz, "lbDescrTips");
  lbDescrTips->setWordWrap(true);
  BtnViewFile3 = ToolButton(PanelWiz, "BtnViewFile3", "");
  connect(BtnViewFile3, &QToolButton::clicked, this, [this] { BtnViewFileClick(0); });
  // Plain text keeps a label from reading markup into a translated text or a tool tip placed in
  // it.
  for (QLabel* label : {lbAction, lbDescrAction, lbDescrTips}) label->setTextFormat(Qt::PlainText);
  column->addWidget(lbAction);
  column->addWidget(lbDescrAction);
  auto* tipRow = new QHBoxLayout;
  tipRow->addWidget(imgTips);
  tipRow->addWidget(lbTips, 1);
  column->addLayout(tipRow);
  column->addWidget(lbDescrTips);
  column->addWidget(BtnViewFile3);
  column->addStretch(1);
  return PanelWiz;
}

void TSendDialog::UpdateStepPanel(int sheet) {
  TStepPanelInput input;
  input.action = CurrentAction();
  input.sendWindowActive = IsSendWindowMode();
  input.fileExists = FileExists(FileToSend);
  input.numberEmpty = IsNumberFieldEmpty();
  input.selectFromBook = source_.rbSelect->isChecked();
  input.allBook = source_.cbAllBook->isChecked();
  // isHidden asks whether the button itself was hidden. isVisible would also be false whenever the
  // action sheet is not the one on show, and the schedule would seem not to be offered.
  input.scheduleOffered = !action_.sbSchedule->isHidden();
  // The stored mode is read anew at each update, and a missing entry counts as 0, the automatic
  // send.
  input.expectedAction = ActionOfLastSendMode(kx::ReadIniInteger("Send", "LastSendMode", 0));
  const TStepPanelState panel = StepPanelFor(sheet, input);
  // Step and step count come from the same input, so the marked step and the length of the row
  // agree.
  ShowStepImages(panel.step, GetStepCount(input), panel.state);
  ShowStepTexts(sheet, panel.step, panel.state);
}

void TSendDialog::ShowStepImages(int step, int stepCount, int state) {
  // For a sheet outside steps 1 to 5 the row keeps the pictures it had.
  if (step < 1 || step > 5) return;
  const std::array<TStepPicture, 5> pictures = StepPictures(step, stepCount, state);
  for (size_t k = 0; k < pictures.size(); ++k) {
    stepImages_[k]->setPixmap(StepPixmap(static_cast<int>(k) + 1, pictures[k]));
    // The pixmap cannot be asked which state it shows, so the state is kept beside it as a
    // property.
    stepImages_[k]->setProperty("picture", pictures[k]);
    stepImages_[k]->show();
  }
}

// Each call starts from cleared texts and a hidden view button, so a branch that sets no tip
// leaves nothing behind from the sheet before. The branches fill three strings, which go to the
// labels together at the end.
void TSendDialog::ShowStepTexts(int sheet, int step, int state) {
  lbStep->setText(Q(Lang("Шаг", "cStep", lsMovraFax) + " " + std::to_string(step)));
  lbDescrAction->clear();
  lbDescrTips->clear();
  BtnViewFile3->hide();
  const std::string message = Lang("Подготовка сообщения", "csdMessagePage", lsMovraFax);
  const std::string abonPage = Lang("Ввод данных получателя и отправителя", "csdAbonPage", lsMovraFax);
  const std::string ready = Lang("Сообщение готово к отправке", "csdDescrMessagePage2", lsMovraFax);
  // The open button's tool tip fills the %s, so the instruction names the button in the words the
  // user sees on it.
  const std::string choose = kx::ReplacePercentS(
      Lang("Нажмите кнопку \"%s\" и выберите сообщение для передачи", "csdDescrMessagePage1", lsMovraFax),
      {S(docExpress_.openButton->toolTip())});
  const std::string enterNumber = Lang("Введите номер телефона получателя или выберите его из справочника", "csdAbonTip6", lsMovraFax);
  std::string action, description, tip;
  const bool fax = kx::IsFaxDocumentFile(FileToSend);
  switch (sheet) {
    case wsMessSheet:
      action = message;
      // Any state but 0 means a message is chosen. The line about the header is added for fax
      // documents alone, so a sound file gets just the ready text.
      if (state != 0) {
        description = ready;
        if (fax)
          description += "\n\n" + Lang("Заголовок факса", "csdFaxHeader", lsMovraFax) + ": " +
                         (cbHeader2->isChecked() ? Lang("используется", "csdUsed", lsMovraFax) : Lang("не используется", "csdNotUsed", lsMovraFax));
      } else {
        description = choose;
      }
      break;
    case wsAddrSheet: {
      action = abonPage;
      // Either the header or cover fields in the file itself make the recipient's data appear on
      // the fax.
      const bool coverCondition = cbHeader2->isChecked() || HasCoverFields(FileToSend);
      const std::string to = Lang("Куда", "cTo", lsCommon);
      const std::string attn = Lang("Кому", "cAttn", lsCommon);
      // The first match wins, so the order counts. A sound file and then e-mail are settled before
      // the number is looked at. A fax with its header on and an empty, enabled number field fails
      // the cover page test because of the number and gets the request to enter it; once the
      // number is there, the same fax gets the preview tip and the view button.
      if (!fax) {
        tip = Lang("Выбран звуковой файл", "csdAbonTip1", lsMovraFax) + ". " +
              kx::ReplacePercentS(Lang("Хотя значения полей \"%s\" и \"%s\" не используются при передаче, но они будут сохранены в Журнале.", "csdAbonTip2", lsMovraFax),
                                  {to, attn});
      } else if (CurrentAction() == waEMail) {
        tip = kx::ReplacePercentS(Lang("Значения полей в группах \"%s\" и \"%s\" используются только при формировании заголовка факса и/или титульной страницы", "csdAbonTip3", lsMovraFax),
                                  {Lang("Получатель", "csdRecipient", lsMovraFax), Lang("Отправитель", "csdSender", lsMovraFax)});
      } else if (coverCondition && !IsNumberFieldEmpty()) {
        tip = Lang("Вы можете посмотреть результат заполнения титульной страницы, нажав на кнопку внизу", "csdAbonTip7", lsMovraFax);
        BtnViewFile3->show();
      } else if (recWizard_.number->isEnabled() && IsNumberFieldEmpty()) {
        tip = enterNumber + ". ";
      } else if (!coverCondition) {
        tip = Lang("Подготовленный для передачи факс не содержит ни заголовка, ни титульной страницы", "csdAbonTip4", lsMovraFax) +
              ". " +
              kx::ReplacePercentS(
                  Lang("Значения полей \"%s\", \"%s\" и \"%s\" будут сохранены только в Журнале.", "csdAbonTip5", lsMovraFax),
                  {to, attn, Lang("От кого", "csdFrom", lsMovraFax)});
      }
      break;
    }
    case wsSelAbonSheet:
      action = Lang("Выбор получателя", "csdSelAbonPage", lsMovraFax);
      // With the whole book chosen there are no entries to mark, so the tip is left out.
      if (source_.rbSelect->isChecked() && !source_.cbAllBook->isChecked())
        tip = kx::ReplacePercentS(Lang("На следующем шаге откроется Справочник. Отметьте в нем необходимые записи и нажмите кнопку \"%s\".", "csdSelAbonTip1", lsMovraFax),
                                  {Lang("Поместить в расписание", "cShins", lsPhoneBook)});
      break;
    case wsScanSheet: action = message + ". " + Lang("Сканирование", "csdScanPage", lsMovraFax); break;
    case wsActionSheet: action = Lang("Выбор действия", "csdActionPage", lsMovraFax); break;
    case wsExpressSheet:
      action = message + ". \n" + abonPage;
      // The express sheet covers message and recipient at once: 0 asks for the message, 1 for the
      // number, and a higher state says the message is ready.
      description = state == 0 ? choose : state == 1 ? enterNumber + "." : ready;
      break;
    case wsTimeTableSheet: action = Lang("Установка параметров задания", "csdTaskSttings", lsMovraFax); break;
    case wsBatchSheet: action = message + ". " + Lang("Создание пакета", "csdCreateBatch", lsMovraFax); break;
    default: break;
  }
  lbAction->setText(Q(action));
  lbDescrAction->setText(Q(description));
  lbDescrTips->setText(Q(tip));
  // The icon and the caption of the tip go with its text; an empty tip hides both.
  imgTips->setVisible(!tip.empty());
  lbTips->setVisible(!tip.empty());
  // Wrapped texts change their height: place them again now, not on the next event.
  PanelWiz->layout()->invalidate();
  PanelWiz->layout()->activate();
}

void TSendDialog::DefStepPanelNames() {
  BtnViewFile3->setText(ViewCaption());
  lbTips->setText(LangText("Подсказка", "csdTip", lsMovraFax));
}

}  // namespace movrafax
