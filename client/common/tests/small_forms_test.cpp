// The shared small forms driven as a user would, offscreen, with one grab of each kept.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>

#include "client/common/confirm_dlg.h"
#include "client/common/gen_tips_box.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/tests/widgets_test_support.h"
#include "client/common/tiff_property_form.h"
#include "client/common/window_helpers.h"
#include "platform/codepage/codepage.h"
#include "platform/testing/test_env.h"

namespace kx {
namespace {

using platform::testing::TempFolder;

// Runs `act` on the modal dialog once it shows.
template <class Dialog, class Act>
void WhenShown(Act act) {
  // The zero timer fires only inside an event loop, so this is called before exec() and `act` runs
  // within the dialog's own modal loop. `act` has to close the dialog, or exec() does not return.
  QTimer::singleShot(0, [act] {
    auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    act(*dialog);
  });
}

// Gives each test an empty temporary folder as both program and data path, with an ini file of its
// own. The paths, MainIni and the language settings are globals, so what a test changes in them
// would carry over into the next one.
class SmallForms : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::App();
    MainIni = std::make_unique<TIniFile>(folder_ / "movrafax.ini");
    ProgramPath = folder_.path() + "/";
    DataPath = ProgramPath;
  }
  void TearDown() override {
    // TearDown runs before folder_ is destroyed, so the ini objects are released while their
    // folder still exists. The language goes back to Russian because one test switches it to
    // English.
    MainIni.reset();
    LanguageName = "Russian";
    IsRussian = true;
    LangIni.reset();
  }
  void WriteTips(const std::string& utf8) const {
    // The tips file is in code page 1251, and binary mode keeps the line ends exactly as given.
    // The unnamed stream closes at the end of the statement, so the text is on disk before a box
    // reads it.
    std::ofstream(folder_ / "russian.tip", std::ios::binary) << platform::Utf8ToCp1251(utf8);
  }
  TempFolder folder_;
};

TEST_F(SmallForms, ConfirmDialogGivesReplaceAppendOrCancel) {
  // An empty button name stands for the Escape key, which must give the same result as the Cancel
  // button.
  struct Case {
    const char* button;
    int result;
  } cases[] = {{"RenameBtn", TConfirmDlg::mrReplace}, {"AppendBtn", TConfirmDlg::mrAppend},
               {"CancelBtn", TConfirmDlg::mrCancel}, {"", TConfirmDlg::mrCancel}};
  for (const Case& c : cases) {
    TConfirmDlg dialog;
    const std::string button = c.button;
    WhenShown<TConfirmDlg>([button](TConfirmDlg& shown) {
      // The picture is taken in the first case only, as the dialog looks the same in the others.
      if (button == "RenameBtn") testing::SaveGrab(shown, "TConfirmDlg");
      if (button.empty()) QTest::keyClick(&shown, Qt::Key_Escape);
      else shown.findChild<QPushButton*>(QString::fromStdString(button))->click();
    });
    EXPECT_EQ(dialog.exec(), c.result) << button;
    EXPECT_EQ(dialog.windowTitle(), "Подтверждение");
    EXPECT_EQ(dialog.lbFileExists->text(), "Файл с таким именем существует");
  }
  // The default button replaces.
  TConfirmDlg dialog;
  WhenShown<TConfirmDlg>([](TConfirmDlg& shown) { QTest::keyClick(&shown, Qt::Key_Return); });
  EXPECT_EQ(dialog.exec(), TConfirmDlg::mrReplace);
}

TEST_F(SmallForms, ConfirmDialogTakesItsCaptionsFromTheLanguageFile) {
  // The Cancel caption stands under [COMMON] and the others under [MOVRAFAX], so the dialog's
  // texts come from two sections of the file.
  std::ofstream(folder_ / "English.lng") << "[MOVRAFAX]\ncConfirm=Confirm\ncReplace=Replace\ncAppend=Append\n"
                                            "cExistFile=A file of this name exists\n[COMMON]\ncCancel=Cancel\n";
  LanguageName = "English";
  SetLanguageFlags();
  OpenLanguageFile(folder_ / "English.lng");
  TConfirmDlg dialog;
  dialog.SetCaptions();
  EXPECT_EQ(dialog.windowTitle(), "Confirm");
  EXPECT_EQ(dialog.AppendBtn->text(), "Append");
  EXPECT_EQ(dialog.CancelBtn->text(), "Cancel");
}

TEST_F(SmallForms, TiffCompressionListsAndTheQualityControls) {
  EXPECT_EQ(ColorCompressions(true).size(), 3u);
  EXPECT_EQ(ColorCompressions(false).size(), 4u);
  // With CIELab left out of the list its format is not found, and the index falls back to 0, a
  // valid entry, rather than to -1.
  EXPECT_EQ(CompressionIndex(ColorCompressions(true), kTiffJpegCieLab), 0);  // PACKBITS
  EXPECT_EQ(CompressionIndex(BlackWhiteCompressions(), kTiffFax3TwoDBW), 3);

  TTIFFPropertyForm form;
  // The fields are the form's input: they are set first, and FormShow then fills the lists and
  // controls from them. It is called directly here, so no window has to open.
  form.NoCIELab = true;
  form.ColorFormat = kTiffJpegCieLab;
  form.BWFormat = kTiffFax3BW;
  form.Quality = 40;
  form.FormShow();
  EXPECT_EQ(form.FormatCLCmb->count(), 3);
  EXPECT_EQ(form.FormatCLCmb->currentText(), "PACKBITS");
  EXPECT_EQ(form.FormatBWCmb->currentText(), "CCITTFAX3");
  EXPECT_FALSE(form.TrackBar->isEnabled());  // quality serves JPEG only
  // In this list of three JPEG (YCbCr) has index 2. With CIELab present it moves to 3, which is
  // the index the next test picks.
  form.FormatCLCmb->setCurrentIndex(2);      // JPEG (YCbCr)
  EXPECT_TRUE(form.TrackBar->isEnabled());
  EXPECT_TRUE(form.QualityEdit->isEnabled());
  EXPECT_EQ(form.QualityEdit->value(), 40);
  // The slider and the number field follow each other in both directions: 75 goes from slider to
  // field, then 20 from field to slider.
  form.TrackBar->setValue(75);
  EXPECT_EQ(form.QualityEdit->value(), 75);
  form.QualityEdit->setValue(20);
  EXPECT_EQ(form.TrackBar->value(), 20);
}

TEST_F(SmallForms, TiffDialogStoresItsChoiceOnOkOnly) {
  {
    TTIFFPropertyForm form;
    WhenShown<TTIFFPropertyForm>([](TTIFFPropertyForm& shown) {
      shown.FormatCLCmb->setCurrentIndex(3);  // JPEG (YCbCr)
      shown.FormatBWCmb->setCurrentIndex(1);  // LZW
      shown.TrackBar->setValue(90);
      testing::SaveGrab(shown, "TTIFFPropertyForm");
      shown.OkBtn->click();
    });
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    EXPECT_EQ(form.ColorFormat, kTiffJpegYCbCr);
    EXPECT_EQ(form.BWFormat, kTiffLzwBW);
    EXPECT_EQ(form.Quality, 90);
  }
  // A new form holds its initial values, so the checks below show that Cancel leaves 65 and the
  // two PackBits formats in place although the controls were moved.
  TTIFFPropertyForm form;
  WhenShown<TTIFFPropertyForm>([](TTIFFPropertyForm& shown) {
    shown.FormatCLCmb->setCurrentIndex(1);
    shown.TrackBar->setValue(10);
    shown.CancelBtn->click();
  });
  // Cancel ends the dialog with 2, not with QDialog::Rejected, which is 0. A caller has to compare
  // with Accepted.
  EXPECT_EQ(form.exec(), 2);
  EXPECT_EQ(form.Quality, 65);
  EXPECT_EQ(form.BWFormat, kTiffPackBitsBW);
  EXPECT_EQ(form.ColorFormat, kTiffPackBitsColor);
}

TEST(TipList, LinesSplitIntoTipAndHelpReference) {
  struct Case {
    // A line is cut at its first semicolon; the rest becomes the reference, in capitals and with
    // its trailing spaces kept. "a;b;HC=3" therefore gives the reference "B;HC=3", which does not
    // begin with HC= and so yields context 0, as does "HC=X1", whose value is no number.
    std::string line, text, reference;
    int context;
  } cases[] = {{"Press F1.;HC=215  ", "Press F1.", "HC=215  ", 215},
               {";", "", "", 0},
               {"No link", "No link", "", 0},
               {"a;hc=12", "a", "HC=12", 12},
               {"a;HC=x1", "a", "HC=X1", 0},
               {"a;b;HC=3", "a", "B;HC=3", 0}};
  for (const Case& c : cases) {
    const TTip tip = SplitTipLine(c.line);
    EXPECT_EQ(tip.text, c.text) << c.line;
    EXPECT_EQ(tip.helpReference, c.reference) << c.line;
    EXPECT_EQ(TipHelpContext(tip.helpReference), c.context) << c.line;
  }
  TTipList tips;
  tips.SetLines({"one", "two", "three"});
  tips.SetIndex(3);  // past the last tip shown: the first
  EXPECT_EQ(tips.Index(), 0);
  // Steps wrap at both ends: from index 0 back to 2, then forward to 0 again. The caption counts
  // from one, so index 0 of three tips reads [1/3].
  tips.Step(-1);
  EXPECT_EQ(tips.Index(), 2);
  tips.Step(1);
  EXPECT_EQ(tips.Index(), 0);
  EXPECT_EQ(tips.Caption("Совет дня"), "Совет дня [1/3]");
}

// The fresh folder holds no tips file, and a caller must expect a null box then.
TEST_F(SmallForms, WithoutATipFileNoTipsBoxOpens) { EXPECT_EQ(TGenTipsBox::Open(), nullptr); }

TEST_F(SmallForms, TipsBoxWalksTheTipsOpensHelpAndRemembersWhereItWas) {
  // Three lines make three tips: one without a reference, one with context 215, and a bare
  // semicolon whose text and reference are both empty.
  WriteTips("Первый совет.\r\nВторой совет, с подробностями.;HC=215  \r\n;\r\n");
  MainIni->WriteInteger("History", "TipIndex", 3);  // after the last tip
  // Starting at -1 lets an unwanted call be seen even if it passed context 0.
  int opened = -1;
  TGenTipsBox::HelpOpener() = [&](int context) { opened = context; };
  TGenTipsBox* box = TGenTipsBox::Open();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(TGenTipsBox::Open(), nullptr);  // one box at a time
  EXPECT_EQ(box->windowTitle(), "Совет дня [1/3]");
  EXPECT_EQ(box->lbTips->text(), "Первый совет.");
  // isVisibleTo asks whether the label would show along with its box, so the answer does not
  // depend on the box itself being on screen.
  EXPECT_FALSE(box->lbMore->isVisibleTo(box));
  QTest::mouseClick(box->btnBack, Qt::LeftButton);  // back on the first: the last
  EXPECT_EQ(box->windowTitle(), "Совет дня [3/3]");
  EXPECT_EQ(box->lbTips->text(), "");
  // The link shows for the bare semicolon line too, although splitting that line gives an empty
  // reference.
  EXPECT_TRUE(box->lbMore->isVisibleTo(box));
  box->lbMoreClick();
  EXPECT_EQ(opened, -1);  // a reference without a context does nothing
  // Two steps are needed from the third tip: the first wraps to tip one, the second reaches tip
  // two.
  QTest::mouseClick(box->btnNext, Qt::LeftButton);
  QTest::mouseClick(box->btnNext, Qt::LeftButton);
  EXPECT_EQ(box->lbTips->text(), "Второй совет, с подробностями.");
  box->lbMoreClick();
  EXPECT_EQ(opened, 215);
  box->cbHideTips->setChecked(true);
  box->move(40, 30);
  EXPECT_FALSE(testing::SaveGrab(*box, "TGenTipsBox").empty());
  QTest::mouseClick(box->CancelBtn, Qt::LeftButton);
  // No event loop runs here, so the deferred deletion of the closed box is delivered by hand.
  // Without this Current() could still return the box.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(TGenTipsBox::Current(), nullptr);
  EXPECT_FALSE(MainIni->ReadBool("History", "ShowTips1", true));
  // The tip on show had index 1, and the index stored is the one after it, 2.
  EXPECT_EQ(MainIni->ReadInteger("History", "TipIndex", 0), 2);
  EXPECT_EQ(MainIni->ReadInteger("History", "TipWindowLeft", -1), 40);
  // The next start opens where it stood, at the tip after the last one shown.
  TGenTipsBox* again = TGenTipsBox::Open();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->pos(), QPoint(40, 30));
  EXPECT_EQ(again->windowTitle(), "Совет дня [3/3]");
  EXPECT_TRUE(again->cbHideTips->isChecked());
  // The second box is closed and deleted within the test, while MainIni, to which a closing box
  // writes its state, still exists.
  again->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(SmallForms, BrowseForFolderGivesTheChosenFolderWithADelimiter) {
  std::filesystem::create_directories(folder_ / "In/Faxes");
  std::string chosen = "old";
  WhenShown<QFileDialog>([this](QFileDialog& dialog) {
    testing::SaveGrab(dialog, "BrowseForFolder");
    dialog.selectFile(QString::fromStdString(folder_ / "In/Faxes"));
    // accept() is protected in QFileDialog, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(&dialog, "accept");
  });
  EXPECT_TRUE(BrowseForFolder(nullptr, folder_ / "In", chosen));
  EXPECT_EQ(chosen, folder_ / "In/Faxes/");
  WhenShown<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
  EXPECT_FALSE(BrowseForFolder(nullptr, folder_.path(), chosen));
  // Cancelling does not keep the earlier choice: the string, which still held "In/Faxes/", is
  // emptied.
  EXPECT_EQ(chosen, "");
}

TEST_F(SmallForms, TreeStateOpensOnlyTheFirstBranchUnlessStored) {
  auto makeTree = [](QTreeWidget& tree) {
    for (int i = 0; i < 3; ++i) {
      auto* top = new QTreeWidgetItem(&tree, {QString("top %1").arg(i)});
      new QTreeWidgetItem(top, {"leaf"});
    }
    // The fourth item has no children. It takes no part in the stored state, which the missing
    // Expand3 key shows further down.
    new QTreeWidgetItem(&tree, {"no children"});
  };
  auto expanded = [](QTreeWidget& tree) {
    std::vector<bool> open;
    for (int i = 0; i < 3; ++i) open.push_back(tree.topLevelItem(i)->isExpanded());
    return open;
  };
  QTreeWidget tree;
  makeTree(tree);
  // False as the second argument restores and true saves. Nothing is stored yet, so this shows the
  // default: the first branch open, the others closed.
  SaveRestoreTreeState(&tree, false, "ManagerTree");
  EXPECT_EQ(expanded(tree), (std::vector<bool>{true, false, false}));
  QTreeWidget logBook;
  makeTree(logBook);
  // The log book's section has a default of its own, with every branch open.
  SaveRestoreTreeState(&logBook, false, kLogBookTreeSection);
  EXPECT_EQ(expanded(logBook), (std::vector<bool>{true, true, true}));

  // The saved state is made to differ from the default {true, false, false} at both ends, so a
  // restore that fell back to the default would be noticed.
  tree.topLevelItem(0)->setExpanded(false);
  tree.topLevelItem(2)->setExpanded(true);
  SaveRestoreTreeState(&tree, true, "ManagerTree");
  // The default passed is true, so a key that was never written would fail this check.
  EXPECT_FALSE(MainIni->ReadBool("ManagerTree", "Expand0", true));
  EXPECT_FALSE(MainIni->ValueExists("ManagerTree", "Expand3"));
  QTreeWidget again;
  makeTree(again);
  SaveRestoreTreeState(&again, false, "ManagerTree");
  EXPECT_EQ(expanded(again), (std::vector<bool>{false, false, true}));
}

TEST(CentreFormAt, TheFormIsCentredAndKeptInsideTheArea) {
  struct Case {
    // The 200 by 100 form is placed at x - 100 and y - 50, then held inside 1024 by 768. The point
    // 500, 400 gives 400, 350; 1020, 760 would give 920, 710 and is held at 1024 - 200 = 824 and
    // 768 - 100 = 668.
    int x, y, left, top;
  } cases[] = {{500, 400, 400, 350}, {10, 10, 0, 0}, {1020, 760, 824, 668}, {-50, 300, 0, 250}};
  for (const Case& c : cases) {
    int left = -1, top = -1;
    CentredPosition(200, 100, c.x, c.y, 0, 0, 1024, 768, left, top);
    EXPECT_EQ(left, c.left) << c.x;
    EXPECT_EQ(top, c.top) << c.y;
  }
  testing::App();
  QWidget form;
  form.resize(200, 100);
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  CentreFormAt(&form, area.center().x(), area.center().y());
  // Whole-pixel centres round: a QRect 200 wide at 0 has its centre at 99, not 100. The check
  // therefore allows two pixels.
  EXPECT_LE(std::abs(form.frameGeometry().center().x() - area.center().x()), 2);
}

}  // namespace
}  // namespace kx
