/*
 * Drives the settings dialog through its widgets and handlers and checks what reaches the ini
 * file, the current line's block, the host and the message boxes. A typical case writes an ini,
 * gets a dialog from the fixture's Open, edits controls, then ends it with accept or reject and
 * reads the ini again. The message boxes, the commands to the engine and the answer given to
 * questions are members of the settings fixture, so no user or engine is needed. The detection
 * cases play the engine themselves: they fill a LineRecord and call the timer handler by hand. The
 * last case tests the shortening of long paths without the fixture.
 */
#include "movrafax/settings/param_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFocusEvent>
#include <QTabWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

#include <cstring>
#include <filesystem>

#include "client/common/lang_unit.h"
#include "client/common/tests/widgets_test_support.h"
#include "shared_records/line_record.h"
#include "movrafax/line_settings.h"
#include "movrafax/modem_list.h"
#include "movrafax/settings/settings_host.h"
#include "movrafax/tests/settings_fixture.h"

namespace movrafax {
namespace {

// Counts the calls instead of applying anything, so a test can tell a successful Apply (1) from a
// failed save or a cancelled dialog (0).
class RecordingHost : public TSettingsHost {
 public:
  void ApplySettings() override { ++applied; }
  int applied = 0;
};

// gtest builds a new fixture for each test, so host.applied starts at 0 every time. The globals
// set in the constructor outlive a test and have to be put into a known state here.
class ParamDialogTest : public testing::SettingsFixture {
 protected:
  ParamDialogTest() {
    kx::testing::App();
    CurrentLine = 1;
    // The node shown last is remembered across dialogs. -1 is no node's index, so a page chosen by
    // an earlier test does not decide where this one opens.
    LastSettingsNode = -1;
    // The order matters: the chip box has one entry ahead of these two, so chip 48 is at index 1
    // and chip 70 at index 2. Several tests rely on those indexes.
    folder_.Write("modems.ini", "[Modem]\nModem1=Rockwell voice modem,48,87\nModem2=Clock modem,70,87\n");
    WT_LoadModemList(folder_.path() + "modems.ini");
    // No serial devices but those a test makes.
    SetModemDeviceFolders(folder_.path() + "dev", folder_.path() + "tty");
  }
  // CurrentLineRecord may point to a LineRecord local to the test body, which is already gone when
  // the fixture is destroyed, so the global must not keep the pointer.
  ~ParamDialogTest() override {
    CurrentLineRecord = nullptr;
    SetModemDeviceFolders("", "");
  }

  // Reads the line settings from the ini before building the dialog, so a test must write its ini
  // first. Mode 0 gives the whole tree, mode 1 the single page of job defaults. The dialog is
  // shown but not run modally, which lets the test go on and call its handlers directly.
  std::unique_ptr<TParamDialog> Open(int mode = 0) {
    WT_LoadLineSettings();
    ForgetAbsentDefaults();
    auto dialog = std::make_unique<TParamDialog>(host);
    dialog->Prepare(mode);
    dialog->show();
    return dialog;
  }
  template <typename T>
  static T* Find(TParamDialog& dialog, const char* name) {
    // A wrong name is reported by EXPECT and null is returned; gtest's ASSERT macros cannot be
    // used in a function that returns a value.
    T* control = dialog.findChild<T*>(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  static int TreeItems(TParamDialog& dialog) {
    int count = 0;
    // The iterator walks all levels, including the branches below collapsed items, so the count
    // can be compared with the flat list from Nodes().
    for (QTreeWidgetItemIterator it(Find<QTreeWidget>(dialog, "TreeView1")); *it; ++it) ++count;
    return count;
  }

  RecordingHost host;
};

TEST_F(ParamDialogTest, FullDialogShowsEveryNodeWithItsPageAndCaption) {
  auto dialog = Open();
  EXPECT_EQ(TreeItems(*dialog), 65);
  ASSERT_EQ(dialog->Nodes().size(), 65u);
  for (const TSettingsNode& node : dialog->Nodes())
    if (!node.page.empty()) {
      EXPECT_NE(dialog->Page(node.page), nullptr) << node.page;
    }
  // SelectNode takes an index into Nodes(). The caption is the path through the tree, here three
  // names from the top group down to node 2.
  dialog->SelectNode(2);
  EXPECT_EQ(dialog->ActivePage()->objectName(), "shMdm0b");
  EXPECT_EQ(dialog->PageCaption().toStdString(), "Модем — Взаимодействие с модемом — Дополнительные");
  // A group node leaves the last page shown.
  dialog->SelectNode(0);
  EXPECT_EQ(dialog->ActivePage()->objectName(), "shMdm0b");
  // Pages of other settings show their frame, their controls disabled.
  for (size_t i = 0; i < dialog->Nodes().size(); ++i) {
    const std::string& page = dialog->Nodes()[i].page;
    // Nodes without a page are groups, and pages without a "gb_" frame are not checked here; both
    // are passed over by the continue below.
    auto* frame = page.empty() ? nullptr : dialog->findChild<QWidget*>(QString::fromStdString("gb_" + page));
    if (!frame) continue;
    dialog->SelectNode(static_cast<int>(i));
    EXPECT_EQ(dialog->ActivePage()->objectName().toStdString(), page);
    EXPECT_FALSE(frame->isEnabled()) << page;
  }
  EXPECT_EQ(dialog->windowTitle().toStdString(), "Настройка параметров");

  dialog->SelectNode(4);
  EXPECT_EQ(dialog->PageCaption().toStdString(), "Модем — Свойства");
  dialog->resize(980, 560);
  const std::string png = kx::testing::SaveGrab(*dialog, "settings_dialog_modem_properties");
  EXPECT_FALSE(png.empty());
  dialog->reject();
}

// Chip 70 puts one more node at index 5, making 66 out of 65. Later nodes move up by one, so the
// fixed indexes used in other tests hold only for a tree without it.
TEST_F(ParamDialogTest, ClockModemAddsTheStandAloneNode) {
  folder_.Write("movrafax.ini", "[Voice1]\nModemChip=70\n");
  WT_LoadLineSettings();
  auto dialog = Open();
  EXPECT_EQ(TreeItems(*dialog), 66);
  EXPECT_EQ(dialog->Nodes()[5].page, "shMdm3");
  dialog->reject();
}

TEST_F(ParamDialogTest, DefaultJobModeShowsItsOnePage) {
  auto dialog = Open(1);
  EXPECT_EQ(dialog->windowTitle().toStdString(), "Параметры рассылки");
  EXPECT_FALSE(Find<QWidget>(*dialog, "PanelTree")->isVisible());
  EXPECT_FALSE(Find<QWidget>(*dialog, "ApplyBtn")->isVisible());
  EXPECT_EQ(dialog->ActivePage()->objectName(), "shSch0");
  EXPECT_EQ(dialog->PageCaption().toStdString(), "Для заданий по умолчанию");
  Find<QSpinBox>(*dialog, "seNRep")->setValue(7);
  dialog->accept();
  const std::string ini = Ini();
  EXPECT_NE(ini.find("Repeat=7"), std::string::npos) << ini;
  EXPECT_EQ(ini.find("[Modem1]"), std::string::npos) << "one-page mode stores only the job limits: " << ini;
  EXPECT_EQ(ini.find("ModemPrTab"), std::string::npos) << ini;
}

TEST_F(ParamDialogTest, CancelLeavesTheSettingsAsTheyWere) {
  folder_.Write("movrafax.ini", "[Modem1]\nCOMPort=3\nClass=2\n[MovraDrv1]\nFaxFlowControl=7\n[History]\nModemPrTab=0\n"
                                "FaxFrmTab=1\n[ParamTree]\nExpand0=1\n[Voice1]\nModemChip=48\nModemChipF=87\n");
  for (int k = 1; k <= 20; ++k) {
    // Every group's state as the tree restores it, so that closing finds nothing to change.
  }
  {
    // The first round lets the dialog write the keys it stores on closing. They are then part of
    // `before`, and the second round can be compared with the whole file.
    auto dialog = Open();
    dialog->reject();
  }
  const std::string before = Ini();
  {
    auto dialog = Open();
    // Edits that Cancel throws away.
    Find<QSpinBox>(*dialog, "sedConnect")->setValue(99);
    auto* chips = Find<QComboBox>(*dialog, "cbModemChip");
    ASSERT_EQ(chips->count(), 3);
    // Qt's setCurrentIndex does not emit activated, the signal for a user's choice, so the
    // handlers are called by hand after it.
    chips->setCurrentIndex(2);
    dialog->cbModemChipClick();
    dialog->cbModemChipChange();
    // The chosen chip goes into the line's block at once, before any save. Cancel therefore has to
    // undo it in memory as well: 48 becomes 70 here and must be 48 again after reject.
    EXPECT_EQ(CurrentLineBlock.ModemChip, 70);
    dialog->reject();
  }
  EXPECT_EQ(Ini(), before);
  EXPECT_EQ(CurrentLineBlock.ModemChip, 48) << "Cancel puts the chip back";
  EXPECT_TRUE(host.applied == 0 && commands.empty());
}

// Closing stores the dialog's own state, such as the open tab, even on Cancel. Settings that the
// ini did not contain must not appear there merely because the dialog loaded defaults for them.
TEST_F(ParamDialogTest, FirstCancelWritesOnlyTheClosingKeys) {
  folder_.Write("movrafax.ini", "[Modem1]\nCOMPort=3\n");
  auto dialog = Open();
  dialog->reject();
  const std::string ini = Ini();
  for (const char* absent : {"Class=", "SpeakerVolume", "EnableFaxClass", "Options"})
    EXPECT_EQ(ini.find(absent), std::string::npos) << absent << " in " << ini;
  EXPECT_NE(ini.find("ModemPrTab=0"), std::string::npos) << ini;
}

TEST_F(ParamDialogTest, ApplyStoresWhatChangedAndSendsTheApplyCommand) {
  auto dialog = Open();
  Find<QSpinBox>(*dialog, "sedConnect")->setValue(45);
  Find<QCheckBox>(*dialog, "cbSendECM")->setChecked(false);
  // Apply itself calls the host, while accept leaves that to whoever opened the dialog. That is
  // why the count is 1 here and still 1 after OK.
  dialog->ApplyBtnClick();
  EXPECT_EQ(host.applied, 1);
  const std::string ini = Ini();
  EXPECT_NE(ini.find("WaitConnect=45"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Options=2"), std::string::npos) << ini;
  EXPECT_EQ(CurrentLineBlock.WaitConnect, 45);
  // OK after Apply without further changes stores nothing again.
  dialog->accept();
  EXPECT_EQ(host.applied, 1) << "OK applies through the dialog's caller";
  // The keys the dialog writes when it closes (tabs, tree branches) aside.
  const auto stored = [](const std::string& text) {
    std::string kept;
    size_t pos = 0;
    while (pos < text.size()) {
      size_t end = text.find('\n', pos);
      // Each line keeps its line feed, and a last line without one is taken to the end. For
      // "A=1\nB=2" the first pass takes 4 characters and sets pos to 4, the second takes "B=2" and
      // sets pos to 7, the size, which ends the loop.
      const std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end + 1 - pos);
      pos = end == std::string::npos ? text.size() : end + 1;
      if (!line.starts_with("ModemPrTab=") && !line.starts_with("FaxFrmTab=") && !line.starts_with("Expand")) kept += line;
    }
    return kept;
  };
  EXPECT_EQ(stored(Ini()), stored(ini));
  EXPECT_NE(Ini().find("ModemChip=-1"), std::string::npos) << "a chip never identified stays unset: " << Ini();
}

TEST_F(ParamDialogTest, FailedSaveIsShownLoggedAndNeverApplied) {
  auto dialog = Open();
  Find<QSpinBox>(*dialog, "sedConnect")->setValue(45);
  std::filesystem::remove(IniPath());
  // A folder in the ini's place makes writing to that path fail. The file has to be removed first,
  // since a folder cannot be created over it.
  std::filesystem::create_directories(IniPath());
  dialog->ApplyBtnClick();
  EXPECT_EQ(host.applied, 0);
  ASSERT_EQ(boxes.size(), 1u);
  // rfind with position 0 can match only at the start, so this tests the prefix; the rest of the
  // text is left open.
  EXPECT_EQ(boxes[0].rfind("Error in \"SaveAllParam\": ", 0), 0u) << boxes[0];
  EXPECT_EQ(folder_.ReadUtf8("error.log"), boxes[0] + "\r\n");
  // OK with the same failure keeps the dialog open.
  dialog->accept();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(host.applied, 0);
  // Reject writes the closing keys, so the folder is taken away before it.
  std::filesystem::remove(IniPath());
  dialog->reject();
}

TEST_F(ParamDialogTest, RateAndEcmRules) {
  folder_.Write("movrafax.ini", "[MovraDrv1]\nEnableFaxClass=45\n[Modem1]\nClass=4\n");
  auto dialog = Open();
  auto* maxRec = Find<QComboBox>(*dialog, "cbMaxRecRate");
  auto* minRec = Find<QComboBox>(*dialog, "cbMinRecRate");
  // The list depends on the modem class: 15 entries for class 4, and 5 once class 1 is chosen
  // below.
  EXPECT_EQ(maxRec->count(), 15);
  EXPECT_EQ(maxRec->itemText(1), "33600");
  EXPECT_TRUE(Find<QWidget>(*dialog, "gbEnableV34")->isEnabled());
  auto* classes = Find<QComboBox>(*dialog, "cbModClass");
  // Picks the class by the number stored with the item, not by its position in the box.
  classes->setCurrentIndex(classes->findData(1));
  dialog->cbModClassClick();
  EXPECT_EQ(maxRec->count(), 5);
  EXPECT_FALSE(Find<QWidget>(*dialog, "gbEnableV34")->isEnabled());
  maxRec->setCurrentIndex(3);  // 4800
  minRec->setCurrentIndex(0);  // 9600
  // The box that was clicked wins and the other follows. The maximum list has one entry ahead of
  // its rates, so the same rate is one index higher there: minimum 0 (9600) lifts the maximum from
  // 3 (4800) to 1 (9600).
  dialog->cbMinRateClick(maxRec, minRec);
  EXPECT_EQ(maxRec->currentIndex(), 1);
  maxRec->setCurrentIndex(3);
  // The other direction: maximum 3 (4800) is below minimum 0 (9600), so the minimum drops to 2,
  // which is 4800 in its list.
  dialog->cbMaxRateClick(maxRec, minRec);
  EXPECT_EQ(minRec->currentIndex(), 2);

  auto* send = Find<QCheckBox>(*dialog, "cbSendECM");
  // Unlike the rate boxes, these controls need no handler call: changing the value by code is
  // enough to enable or disable what depends on it.
  send->setChecked(false);
  EXPECT_FALSE(Find<QWidget>(*dialog, "gbTrECM")->isEnabled());
  EXPECT_FALSE(Find<QWidget>(*dialog, "rgBlockSize")->isEnabled());
  Find<QSpinBox>(*dialog, "seMaxNPages")->setValue(0);
  EXPECT_FALSE(Find<QWidget>(*dialog, "cbRotate")->isEnabled());
  Find<QCheckBox>(*dialog, "cbAutoDial")->setChecked(false);
  EXPECT_FALSE(Find<QWidget>(*dialog, "sedRep")->isEnabled());
  auto* dialtone = Find<QLineEdit>(*dialog, "edWaitDialtone");
  // keyClicks sends real key events, so the field's own filtering takes part; neither "1" nor "x"
  // remains in the text.
  QTest::keyClicks(dialtone, "1W,x");
  EXPECT_EQ(dialtone->text(), "WW,");
  dialog->reject();
}

TEST_F(ParamDialogTest, DetectionAnswersAsTheEngineWritesThem) {
  LineRecord record{};
  CurrentLineRecord = &record;
  folder_.Write("movrafax.ini", "[Modem1]\nCOMPort=1\n[MovraDrv1]\nEnableFaxClass=15\n");
  // One engine answer with the expected state of the dialog. -1 in chipItem or flowControl means
  // that the control is not checked for this case.
  struct Case {
    int16_t answer;
    int32_t enableFaxClass;
    int chipItem;
    int flowControl;
    size_t boxes;
  } cases[] = {
      {48, 15, 1, 0, 0},     // a listed chip: the program's flow control
      {48, 0x2f, 1, 2, 0},   // a modem that needs hardware flow control
      {999, 15, 0, 1, 1},    // an unknown chip: no voice, XON/XOFF and the information
      {-6, 15, -1, -1, 0},   // silent error
      {-71, 15, 0, -1, 1},   // no voice set: the first entry and the error text
      {48, 0, 1, 0, 1},      // a modem without fax mode: the warning
  };
  for (const Case& c : cases) {
    // Both lists grow over the whole test, so they are emptied to let the expected counts hold for
    // one case alone.
    boxes.clear();
    commands.clear();
    auto dialog = Open();
    dialog->bbAutoDefClick(false);
    EXPECT_EQ(commands, std::vector<std::string>{"1: /i"});
    EXPECT_FALSE(Find<QWidget>(*dialog, "bbAutoDef")->isEnabled());
    // Written after the detection has started, as the engine would do it, so the dialog has to
    // read the value again when the answer comes. to_string writes decimal: 0x2f is stored as 47.
    folder_.Write("movrafax.ini", "[Modem1]\nCOMPort=1\n[MovraDrv1]\nEnableFaxClass=" + std::to_string(c.enableFaxClass) + "\n");
    dialog->Timer1Timer();
    // From the second case on, the record held the previous case's answer when the detection
    // began. Still pending here means that the old code was not taken for a new answer.
    EXPECT_TRUE(dialog->Detection().pending());
    record.faxClass = 1;
    record.modemIdCode = c.answer;
    dialog->Timer1Timer();
    EXPECT_FALSE(dialog->Detection().pending()) << c.answer;
    EXPECT_TRUE(Find<QWidget>(*dialog, "bbAutoDef")->isEnabled());
    if (c.chipItem >= 0) {
      EXPECT_EQ(Find<QComboBox>(*dialog, "cbModemChip")->currentIndex(), c.chipItem) << c.answer;
    }
    if (c.flowControl >= 0) {
      EXPECT_EQ(Find<QComboBox>(*dialog, "cbFlowControl")->currentIndex(), c.flowControl) << c.answer;
    }
    EXPECT_EQ(boxes.size(), c.boxes) << c.answer;
    // No voice functions found: the advice for a mobile telephone names the box and its page.
    if (c.answer == 999 && !boxes.empty()) {
      EXPECT_EQ(boxes[0], "Модем не поддерживает голосовые функции. Если Вы используете в качестве модема мобильный "
                          "телефон, то, возможно, Вам потребуется установить флажок у параметра \"Не преобразовывать "
                          "номер по правилам набора\" на вкладке \"Набор номера\"");
    }
    dialog->reject();
  }
}

// With true the handler only queries the modem. Answer 54 ends the wait, yet the box stays at
// index 1, chip 48, and no message appears.
TEST_F(ParamDialogTest, QueryingTheModemOnlyTurnsTheProtocolOnAndWaits) {
  LineRecord record{};
  CurrentLineRecord = &record;
  folder_.Write("movrafax.ini", "[Modem1]\nCOMPort=1\n[Voice1]\nModemChip=48\n");
  auto dialog = Open();
  dialog->bbAutoDefClick(true);
  // Read while the query is still running, so the key must be stored at the start and not when the
  // dialog closes. The default of 0 shows that a 1 really comes from the file.
  EXPECT_EQ(kx::ReadIniInteger("Modem1", "Protocol", 0), 1);
  EXPECT_FALSE(Find<QWidget>(*dialog, "bbDetectModem")->isEnabled());
  record.modemIdCode = 54;
  dialog->Timer1Timer();
  EXPECT_TRUE(Find<QWidget>(*dialog, "bbDetectModem")->isEnabled());
  EXPECT_EQ(Find<QComboBox>(*dialog, "cbModemChip")->currentIndex(), 1) << "the answer changes nothing";
  EXPECT_TRUE(boxes.empty());
  dialog->reject();
}

TEST_F(ParamDialogTest, DetectionWithoutAnswerEndsWithTheTimeOutMessage) {
  LineRecord record{};
  CurrentLineRecord = &record;
  auto dialog = Open();
  dialog->bbAutoDefClick(false);
  // The record's code stays 0, which counts as no answer. The handler is called directly, so no
  // real time passes, and the bound stops the loop one call after the timeout: a detection that
  // never ended would fail the check below instead of hanging.
  for (int tick = 0; tick * kDetectionTickMs <= kDetectionTimeoutMs && dialog->Detection().pending(); ++tick)
    dialog->Timer1Timer();
  EXPECT_FALSE(dialog->Detection().pending());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("60"), std::string::npos) << boxes[0];
  EXPECT_TRUE(Find<QWidget>(*dialog, "bbAutoDef")->isEnabled());
  dialog->reject();
}

}  // namespace
}  // namespace movrafax

namespace movrafax {
namespace {

TEST_F(ParamDialogTest, EnglishTextsComeFromTheLanguageFile) {
  kx::LanguageName = "English";
  kx::SetLanguageFlags();
  kx::OpenLanguageFile(std::string(KX_PROGRAM_DIR) + "/English.lng");
  {
    auto dialog = Open();
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Settings");
    EXPECT_EQ(dialog->Nodes()[0].text, "Modem");
    dialog->SelectNode(2);
    EXPECT_EQ(dialog->PageCaption().toStdString(), "Modem — Connection to the modem — Advanced");
    EXPECT_EQ(Find<QPushButton>(*dialog, "CancelBtn")->text().toStdString(), "Cancel");
    EXPECT_EQ(Find<QPushButton>(*dialog, "bbAutoDef")->text().toStdString(), "Detect");
    EXPECT_EQ(Find<QComboBox>(*dialog, "cbFlowControl")->itemText(2).toStdString(), "Hardware (RTS/CTS)");
    dialog->reject();
  }
  // The language is global and other tests expect the Russian texts. The checks above are EXPECTs,
  // which go on after a failure, so this part is still reached; the inner block has destroyed the
  // dialog by then.
  kx::LanguageName = "Russian";
  kx::SetLanguageFlags();
  kx::LangIni.reset();
}

}  // namespace
}  // namespace movrafax

namespace movrafax {
namespace {

// Prepare's second argument selects the first run, which Open does not offer. Cancel is disabled,
// and even reject ends as Accepted and stores SpeakerVolume, a key that an ordinary Cancel leaves
// out.
TEST_F(ParamDialogTest, FirstRunStoresEverythingWhateverTheWayOut) {
  auto dialog = std::make_unique<TParamDialog>(host);
  dialog->Prepare(0, true);
  EXPECT_FALSE(Find<QWidget>(*dialog, "CancelBtn")->isEnabled());
  dialog->show();
  // No event loop runs in the test, so work queued by show gets its turn here, before the boxes
  // are checked.
  QApplication::processEvents();
  // No modem device here: the modem page and the hint.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Выберите из списка модем, убедитесь, что он включен и не занят другими программами");
  EXPECT_EQ(dialog->ActivePage()->objectName(), "shMdm0");
  dialog->reject();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_NE(Ini().find("SpeakerVolume=1"), std::string::npos);
}

TEST_F(ParamDialogTest, FirstRunWithOneModemIdentifiesItAtOnce) {
  std::filesystem::create_directories(folder_.path() + "dev");
  // The link gives the device search exactly one entry to find. It leads to /dev/null, so no
  // hardware is involved.
  std::filesystem::create_symlink("/dev/null", folder_.path() + "dev/ttyACM0");
  LineRecord record{};
  // Must be set before the dialog is shown, because the detection starts without a click when a
  // single device is found.
  CurrentLineRecord = &record;
  auto dialog = std::make_unique<TParamDialog>(host);
  dialog->Prepare(0, true);
  dialog->show();
  QApplication::processEvents();
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(dialog->ActivePage()->objectName(), "shMdm1");
  EXPECT_TRUE(dialog->Detection().pending());
  EXPECT_EQ(commands, std::vector<std::string>{"1: /i"});
  EXPECT_EQ(kx::ReadIniString("Modem1", "COMDevice", ""), folder_.path() + "dev/ttyACM0");
  dialog->SelectNode(1);
  EXPECT_FALSE(kx::testing::SaveGrab(*dialog, "settings_dialog_modem_interaction").empty());
  dialog->accept();
}

TEST_F(ParamDialogTest, AnotherPortOffersTheDetection) {
  auto dialog = Open();
  dialog->SelectNode(1);
  // Has to be set before the call, since the question is answered while ModemChanged runs. Yes
  // leads to page shMdm1, where the detection button is.
  answer = kx::mrYes;
  dialog->ModemChanged("cbModemClick");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("\"Определить\" на вкладке \"Свойства\""), std::string::npos) << boxes[0];
  EXPECT_EQ(dialog->ActivePage()->objectName(), "shMdm1");
  dialog->reject();
}

TEST_F(ParamDialogTest, RightClickCopiesTheCaptionAndPage) {
  auto dialog = Open();
  dialog->SelectNode(4);
  auto* label = Find<QLabel>(*dialog, "lbManSend");
  // The label lies on a tab of this page, so the copied text ends with the tab's title as well:
  // "Модем — Свойства — Факс". The check box further down is on no such tab, and its text ends
  // with the page.
  Find<QTabWidget>(*dialog, "PageControl3")->setCurrentIndex(1);
  QTest::mouseClick(label, Qt::RightButton);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
            "параметр \"Команда передачи факса при установленном соединении\" на вкладке \"Модем — Свойства — Факс\"");
  dialog->SelectNode(28);
  QTest::mouseClick(Find<QCheckBox>(*dialog, "cbSendECM"), Qt::RightButton);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
            "параметр \"Использовать при передаче\" на вкладке \"Факс — Коppекция ошибок (ECM)\"");
  EXPECT_TRUE(Find<QCheckBox>(*dialog, "cbSendECM")->isChecked()) << "a right click changes nothing";
  dialog->reject();
}

TEST_F(ParamDialogTest, EmptiedNumberFieldGetsItsValueBackAndTheLastPageReopens) {
  {
    auto dialog = Open();
    dialog->SelectNode(25);
    auto* spin = Find<QSpinBox>(*dialog, "sedConnect");
    // Clears only the editor inside the spin box.
    spin->findChild<QLineEdit*>()->clear();
    // Leaving the field: Qt puts the value from before back into an empty field.
    QFocusEvent out(QEvent::FocusOut);
    // Sent directly, so the test does not depend on the window really having the focus.
    QApplication::sendEvent(spin, &out);
    dialog->ApplyBtnClick();
    EXPECT_EQ(spin->value(), 30);
    EXPECT_EQ(spin->text(), "30");
    dialog->reject();
  }
  auto dialog = Open();
  // This dialog opens on the page of node 25, selected in the previous one, although that one was
  // closed with reject.
  EXPECT_EQ(dialog->ActivePage()->objectName(), "shFax0");
  dialog->reject();
}

TEST_F(ParamDialogTest, SettingsFileStaysOwnerOnly) {
  folder_.Write("movrafax.ini", "[Modem1]\nClass=1\n");
  // The saved file must keep this mode. A save that replaced the file with a new one would have to
  // carry the mode over, or the umask would decide it.
  std::filesystem::permissions(IniPath(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  auto dialog = Open();
  Find<QSpinBox>(*dialog, "sedConnect")->setValue(50);
  dialog->accept();
  EXPECT_EQ(std::filesystem::status(IniPath()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// The path has 11 + 180 + 13 = 204 characters, far too many for 150 pixels. The field shows a
// shortened form that keeps the file name, and the tooltip holds the full path. Being a plain
// TEST, it must create the application itself before any widget.
TEST(FitText, LongPathsShowTheirHeadAndFileName) {
  kx::testing::App();
  QLineEdit edit;
  edit.resize(150, 24);
  const QString path = "/home/user/" + QString(180, 'd') + "/greeting.wav";
  ShowPathInEdit(&edit, path);
  EXPECT_TRUE(edit.text().endsWith("/greeting.wav")) << edit.text().toStdString();
  EXPECT_TRUE(edit.text().contains("...")) << edit.text().toStdString();
  EXPECT_LT(edit.text().size(), path.size());
  EXPECT_EQ(edit.toolTip(), path);
  // A path that fits is shown unchanged, and the tooltip left by the long one must go.
  ShowPathInEdit(&edit, "/a.wav");
  EXPECT_EQ(edit.text(), "/a.wav");
  EXPECT_TRUE(edit.toolTip().isEmpty());
}

}  // namespace
}  // namespace movrafax
