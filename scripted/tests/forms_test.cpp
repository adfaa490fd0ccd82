// The editor's dialogs and its options form as the user sees them, in Russian and in English;
// the options' Apply and Cancel; the progress gauge of the test run.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include "scripted/editor_dialogs.h"
#include "scripted/find_dialogs.h"
#include "scripted/my_gauge.h"
#include "scripted/options_form.h"
#include "scripted/tests/editor_fixture.h"

namespace scripted::testing {
namespace {

// Every dialog shown and grabbed, in both languages.
TEST_F(EditorTest, EveryDialogIsGrabbedInRussianAndInEnglish) {
  TScriptEdMainForm& form = Form();
  for (const char* language : {"ru", "en"}) {
    // The window and its dialogs are built under Russian and kept, so the English pass relabels
    // standing dialogs. English has to come last, because the checks after the loop expect English
    // texts.
    if (std::string(language) == "en") LoadEditorLanguage("English", data_, kx::ProgramPath);
    TEditorDialogs& d = *form.Dialogs;
    // setText stores a plain string, so these captions are set again in each pass, once that
    // pass's language is loaded.
    d.AddRecVoiceForm.CaptionLabel->setText(Tx("Запись сообщения", "AcAddRecVoiceCaption", "[scripted]"));
    d.AddRecVoiceForm.InputTimeLabel->setText(Tx("Время записи", "cInputRecTime", "[scripted]") + ":");
    d.AddSendForm.CaptionLabel->setText(Tx("Отправка факса", "AcAddSendFaxCaption", "[scripted]"));
    d.EditNumForm.CaptionLabel->setText(
        Tx("Прослушивание N новых сообщений", "AcAddSendNewRecVoiceCaption", "[scripted]"));
    d.AddSendRepForm.CaptionLabel->setText(
        Tx("Передача отчета о входящих сессиях по факсу", "AcAddSendRepInCaption", "[scripted]"));
    d.AddSayForm.CaptionLabel->setText(Tx("Проговаривание текста", "AcAddSayCaption", "[scripted]"));
    d.AddSetProtectedForm.CaptionLabel->setText(
        Tx("Получение доступа к защищенным сообщениям", "AcAddSetProtectedCaption", "[scripted]"));
    // The same combo box comes round in both passes; clearing it first drops what the Russian pass
    // left there.
    d.AddCommandForm.SectionsCmb->clear();
    d.AddCommandForm.AddSection("Start", 20, true);
    TEditorDialog* dialogs[] = {&d.AddSectionForm,   &d.AddCommandForm,    &d.AddRecVoiceForm,
                                &d.AddSendForm,      &d.EditNumForm,       &d.AddWaitForm,
                                &d.AddPasswordForm,  &d.AddRepInfoForm,    &d.AddSendRepForm,
                                &d.AddSetProtectedForm, &d.AddSpeakerphoneForm, &d.AddPlayDTMFForm,
                                &d.AddRumModemCmdForm, &d.AddSetVarForm,   &d.AddSetOptionsForm,
                                &d.AddAppendForm,    &d.AddIfElseForm,     &d.AddSayForm};
    for (TEditorDialog* dialog : dialogs) {
      // show() returns at once where a modal run would block the loop; the short wait lets the
      // dialog be laid out and painted before its picture is taken.
      dialog->show();
      Settle(20);
      EXPECT_FALSE(dialog->windowTitle().isEmpty()) << dialog->objectName().toStdString();
      EXPECT_FALSE(dialog->OkBtn->text().isEmpty());
      // The language ends the name, so the second pass does not overwrite the first one's
      // pictures.
      EXPECT_FALSE(kx::testing::SaveGrab(*dialog, "scripted_" + dialog->objectName().toStdString() + "_" + language)
                       .empty());
      dialog->hide();
    }
    // A braced list needs one element type, hence the casts to the common base QWidget.
    for (QWidget* other : {static_cast<QWidget*>(form.FindDialog), static_cast<QWidget*>(form.ReplaceDialog)}) {
      other->show();
      Settle(20);
      kx::testing::SaveGrab(*other, "scripted_" + other->objectName().toStdString() + "_" + language);
      other->hide();
    }
    form.OptionsForm->show();
    for (int page : {0, 1}) {
      form.OptionsForm->PageControl->setCurrentIndex(page);
      Settle(20);
      kx::testing::SaveGrab(*form.OptionsForm, std::string("scripted_TOptionsForm") + (page ? "_view_" : "_general_") + language);
    }
    form.OptionsForm->hide();
  }
  EXPECT_EQ(form.Dialogs->AddWaitForm.CaptionLabel->text(), "Waiting");
  EXPECT_EQ(form.Dialogs->AddWaitForm.OkBtn->text(), "OK");
  EXPECT_EQ(form.Dialogs->AddWaitForm.CancelBtn->text(), "Cancel");
  EXPECT_EQ(form.OptionsForm->windowTitle(), "Settings");
  // English texts the editor boxes show.
  EXPECT_EQ(DialogTitle(1), "Confirmation");
  EXPECT_EQ(ButtonCaption(0), "&Yes");
  EXPECT_EQ(ButtonCaption(3), "Cancel");
  // The loaded language is shared state: the two lookups below change their answers with no window
  // rebuilt.
  LoadEditorLanguage("Russian", data_, kx::ProgramPath);
  EXPECT_EQ(ButtonCaption(1), "&Нет");
  EXPECT_EQ(ButtonCaption(7), "Отмена");
  EXPECT_EQ(DialogTitle(1), "Подтверждение");
}

// Opens the editor with its options form shown non-modally, so a test can work the options and the
// script text side by side.
class OptionsFormTest : public EditorTest {
 protected:
  void SetUp() override {
    // The base set-up comes first: it makes the data folder, settings file and language that the
    // window is then built with.
    EditorTest::SetUp();
    Form();
    options_ = form_->OptionsForm;
    options_->show();
  }
  // Taken from the window in form_; not to be used after form_ is reset or Form() is called again.
  TOptionsForm* options_ = nullptr;
};

TEST_F(OptionsFormTest, AFirstRunShowsTheDefaultClassesAndTheGeneralOptions) {
  EXPECT_EQ(options_->ListBox->currentRow(), 0);
  // List rows and class indexes are the same numbers, which is why other tests pass tcOperation as
  // a row.
  EXPECT_EQ(options_->ListBox->item(4)->text(), "Секции");
  EXPECT_TRUE(options_->JustOneCBx->isChecked());  // shown on though the start read it as off
  EXPECT_TRUE(options_->SaveSizeCBx->isChecked());
  EXPECT_FALSE(options_->AutoSaveFileCBx->isChecked());
  EXPECT_TRUE(options_->SyntaxHLCBx->isChecked());
  EXPECT_EQ(options_->ColorGrid->ForegroundIndex(), 0);
  EXPECT_EQ(options_->ColorGrid->BackgroundIndex(), 15);
  EXPECT_EQ(options_->FontSizeCmb->currentText(), "10");
  EXPECT_EQ(options_->Sample->LinesCount(), 12);
  EXPECT_EQ(options_->Sample->GetLine(10), "send_voice \"NewVoi.wav\"");
  // The sample is coloured as the editor colours a script: the header in the sections' class.
  EXPECT_EQ(options_->Sample->FormatAt(options_->Sample->LineIndex(1)).foreground().color(), QColor(128, 0, 0));
}

TEST_F(OptionsFormTest, AStyleBoxThatChangesWithTheClassAddsItsBitToTheMask) {
  // Row 1 is a stepping stone: the box has to be on before row 5 turns it off. That change of
  // state, made by the program and not by a click, is what marks bold in class 5's mask while the
  // effect bit stays clear.
  options_->ListBox->setCurrentRow(1);
  EXPECT_TRUE(options_->BoldChBx->isChecked());
  options_->ListBox->setCurrentRow(5);
  EXPECT_FALSE(options_->BoldChBx->isChecked());
  EXPECT_EQ(TextClasses()[5].dwMask & kMaskBold, kMaskBold);
  EXPECT_EQ(TextClasses()[5].dwEffects & kMaskBold, 0u);
}

TEST_F(OptionsFormTest, GeneralOptionsSwitchAtOnceAndCancelKeepsThem) {
  options_->AddCommentCBx->click();
  EXPECT_FALSE(Options().addComment);
  // A click on the label works like one on AddPlayCbx, so the option and the box must both go off.
  QTest::mouseClick(options_->Label4, Qt::LeftButton);
  EXPECT_FALSE(Options().addPlayCommand);
  EXPECT_FALSE(options_->AddPlayCbx->isChecked());
  options_->CancelBtnClick();
  EXPECT_FALSE(Options().addComment);
  EXPECT_FALSE(Options().addPlayCommand);
}

TEST_F(OptionsFormTest, ApplyColoursTheScriptAndCancelTakesTheClassesBackButNotTheScript) {
  TMyRichEdit& text = *form_->RichEdit;
  form_->RichEdit->SetSelStart(text.TextLength());
  TypeText("=1\nhandoff");
  const int handoff = text.LineIndex(4);
  ASSERT_EQ(text.FormatAt(handoff).foreground().color(), QColor(0, 0, 255));
  // Colouring changes formats, not characters, so Apply must leave this flag as it was.
  const bool saved = form_->Saved;
  options_->ListBox->setCurrentRow(tcOperation);
  // A left click on cell 9 (red) of the grid.
  QTest::mouseClick(options_->ColorGrid, Qt::LeftButton, {}, QPoint(1 * 25 + 5, 2 * 25 + 5));
  // The click at (30, 55) falls in column 1, row 2 of the 25-pixel cells; with four cells to a row
  // that is 2 * 4 + 1 = 9.
  EXPECT_EQ(TextClasses()[tcOperation].foreIndex, 9);
  // Red sits in the low byte of this colour value, the reverse of the usual RRGGBB order.
  EXPECT_EQ(TextClasses()[tcOperation].crTextColor, 0x0000FFu);
  QTest::keyClick(options_->ApplyBtn, Qt::Key_Space);
  EXPECT_EQ(text.FormatAt(handoff).foreground().color(), QColor(255, 0, 0));
  EXPECT_EQ(form_->Saved, saved);
  EXPECT_TRUE(options_->isVisible());
  QTest::keyClick(options_->CancelBtn, Qt::Key_Space);
  // Cancel undoes the class even after Apply, from 9 back to 12, but colours nothing, so script
  // and class now disagree.
  EXPECT_EQ(TextClasses()[tcOperation].foreIndex, 12);
  EXPECT_EQ(text.FormatAt(handoff).foreground().color(), QColor(255, 0, 0));
}

TEST_F(OptionsFormTest, FaceAndSizeGoToAllSevenClasses) {
  SetFaceName(TextClasses()[0], "No Such Face");
  // Heights are in twentieths of a point: 13 points are 260.
  TextClasses()[0].yHeight = 13 * 20;
  // Writing to the class does not refresh the controls, and selecting the current row again sends
  // no signal; leaving row 0 and returning does both.
  options_->ListBox->setCurrentRow(1);
  options_->ListBox->setCurrentRow(0);
  // A face the system lacks still shows, listed once.
  EXPECT_EQ(options_->FontsNameCmb->currentText(), "No Such Face");
  options_->ListBox->setCurrentRow(1);
  options_->ListBox->setCurrentRow(0);
  EXPECT_EQ(options_->FontsNameCmb->findText("No Such Face"), 0);
  EXPECT_NE(options_->FontsNameCmb->itemText(1), "No Such Face");
  // The size box is empty here, so the digits typed later read as 1 and then 16.
  EXPECT_EQ(options_->FontSizeCmb->currentText(), "");
  ASSERT_GT(options_->FontsNameCmb->count(), 1);
  options_->FontsNameCmb->setCurrentIndex(1);
  // Qt sends activated only for a user's choice, not for setCurrentIndex, so the test sends it
  // itself.
  emit options_->FontsNameCmb->activated(1);
  for (const TextClassFormat& c : TextClasses()) EXPECT_EQ(FaceName(c), options_->FontsNameCmb->itemText(1).toStdString());
  // Typing 16: one point, then sixteen, in every class; clearing the box changes nothing.
  QTest::keyClick(options_->FontSizeCmb, '1');
  EXPECT_EQ(TextClasses()[6].yHeight, 20);
  QTest::keyClick(options_->FontSizeCmb, '6');
  for (const TextClassFormat& c : TextClasses()) EXPECT_EQ(c.yHeight, 320);
  options_->FontSizeCmb->lineEdit()->clear();
  EXPECT_EQ(TextClasses()[3].yHeight, 320);
  options_->CancelBtnClick();
}

TEST_F(EditorTest, ASettingsFileOf600BytesOrADamagedRecordGivesTheDefaults) {
  TTextClasses changed{};
  SetDefaultTextClasses(changed);
  // Index 3 marks a value read from the file; class 2, for one, has 12 by default.
  for (TextClassFormat& c : changed) c.foreIndex = 3;
  // The file is the memory image of the records, so a change to the layout of TextClassFormat
  // changes the file format.
  std::string bytes(reinterpret_cast<const char*>(changed.data()), kTextClassFileSize);
  std::ofstream(data_ + "scripted7.cfg", std::ios::binary) << bytes.substr(0, 600);
  // 600 bytes still hold several whole records, yet every class must take its default: a file of
  // the wrong size is refused as a whole.
  Form();
  for (int i = 0; i < kTextClassCount; ++i) EXPECT_EQ(TextClasses()[i].foreIndex, DefaultTextClass(i).foreIndex) << i;
  // The first window is gone before the file is written again, so nothing it does while closing
  // can touch the new contents.
  form_.reset();
  // A record whose face name runs past its field takes its default; the others are read.
  std::memset(changed[2].szFaceName, 'x', sizeof changed[2].szFaceName);
  std::ofstream(data_ + "scripted7.cfg", std::ios::binary)
      << std::string(reinterpret_cast<const char*>(changed.data()), kTextClassFileSize);
  Form();
  EXPECT_EQ(TextClasses()[1].foreIndex, 3);
  // Only the name was damaged, but the whole record falls back, colour index included.
  EXPECT_EQ(TextClasses()[2].foreIndex, 12);
  EXPECT_EQ(FaceName(TextClasses()[2]), "Courier New");
}

// --- The gauge ---------------------------------------------------------------------------------

int CountPixels(const QImage& image, QColor colour, int fromX, int toX) {
  // Counts exact matches in columns fromX up to but not including toX; the columns must lie within
  // the image.
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = fromX; x < toX; ++x) n += image.pixelColor(x, y) == colour ? 1 : 0;
  return n;
}

TEST(Gauge, ShowsTheValueOverABarThatStopsFull) {
  // No fixture here, and a widget needs the application object to exist first.
  kx::testing::App();
  TMyGauge gauge;
  gauge.resize(144, 21);
  gauge.SetBorder(false);
  gauge.SetForeColor(Qt::blue);
  gauge.SetMaxValue(60);
  gauge.SetProgress(30);
  QImage half = gauge.Picture();
  // 30 of 60 fills half of the 144 pixels: columns 0 to 71 are bar, the rest background.
  EXPECT_EQ(half.pixelColor(10, 1), QColor(Qt::blue));
  EXPECT_EQ(half.pixelColor(134, 1), QColor(Qt::white));
  // The text inverts what lies beneath: yellow over the bar, black over the white.
  EXPECT_GT(CountPixels(half, QColor(255, 255, 0), 0, 72) + CountPixels(half, Qt::black, 72, 144), 0);
  kx::testing::SaveGrab(gauge, "scripted_gauge_30");

  gauge.SetProgress(75);
  // A value above the maximum is kept as given, and only the drawn bar stops at the edge; 75 of 60
  // gives 75 * 100 / 60 = 125 per cent.
  EXPECT_EQ(gauge.Progress(), 75);
  const QImage full = gauge.Picture();
  EXPECT_EQ(full.pixelColor(143, 1), QColor(Qt::blue));
  EXPECT_EQ(PercentDone(0, 60, 75), 125);
  const int repaints = gauge.Repaints();
  gauge.SetProgress(76);
  EXPECT_EQ(gauge.Repaints(), repaints + 1);
  gauge.SetProgress(76);
  EXPECT_EQ(gauge.Repaints(), repaints + 1);
  // Below the minimum the value itself is raised to it, unlike the overshoot above.
  gauge.SetProgress(-5);
  EXPECT_EQ(gauge.Progress(), 0);
  EXPECT_EQ(gauge.Picture().pixelColor(2, 1), QColor(Qt::white));

  TMyGauge wide;
  wide.SetMaxValue(1000);
  wide.SetProgress(10);
  const int before = wide.Repaints();
  // 10 of 1000 is 1 per cent and 11 is 1.1, so the whole per cent, and with it the picture, stays
  // the same.
  wide.SetProgress(11);  // still one per cent
  EXPECT_EQ(wide.Repaints(), before);
  // Each limit is checked against the other: 2000 lies above the maximum of 1000, and -1 below the
  // minimum of 0.
  EXPECT_THROW(wide.SetMinValue(2000), std::out_of_range);
  EXPECT_THROW(wide.SetMaxValue(-1), std::out_of_range);
}

}  // namespace
}  // namespace scripted::testing
