// Controls of the settings dialog driven as a user does: what each stores, what the engine and the
// main program then read, and that the pages read well in English and Russian.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeWidget>

#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "client/common/lang_unit.h"
#include "client/common/tests/widgets_test_support.h"
#include "client/common/paths.h"
#include "kxdrv32/core/line_context.h"
#include "shared_records/line_record.h"
#include "movrafax/library_binding.h"
#include "movrafax/main_texts.h"
#include "movrafax/program_settings.h"
#include "movrafax/settings/pages/dist_ring_dialog.h"
#include "movrafax/settings/pages/line_page.h"
#include "movrafax/settings/param_dialog.h"
#include "movrafax/settings/tests/page_fixture.h"
#include "movrafax/state_records.h"
#include "movrafax/tests/widget_driving.h"
#include "platform/testing/test_env.h"

namespace movrafax {
namespace {

class DialogControlsTest : public testing::PagesFixture {
 protected:
  DialogControlsTest() { LoadModems(); }
  // The language state in kx is global and outlives a test. The loops below end in English, so it
  // goes back to Russian with no language file open; otherwise a later test that compares Russian
  // captions would read English ones.
  ~DialogControlsTest() override {
    kx::LanguageName = "Russian";
    kx::SetLanguageFlags();
    kx::LangIni.reset();
  }
  // The name comes first because the flags are set after it. Only English opens a language file,
  // and going back to Russian does not close it, so callers take Russian first and leave the
  // closing to the destructor.
  static void UseLanguage(const char* language) {
    kx::LanguageName = language;
    kx::SetLanguageFlags();
    if (std::string(language) == "English") kx::OpenLanguageFile(std::string(KX_PROGRAM_DIR) + "/English.lng");
  }
  // The user picks item `index` of the list with the keyboard.
  static void Pick(QComboBox* box, int index) {
    // Each key press moves one row, and the loops stop only when the wanted row is reached. So
    // index must lie between 0 and count - 1: from row 2 to row 0 takes two presses of Up, but a
    // row the list does not have would never be reached.
    box->setFocus();
    while (box->currentIndex() < index) QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > index) QTest::keyClick(box, Qt::Key_Up);
  }
  // Finds the node by the name of its page rather than by position, so the tests survive a
  // reordered tree. A failed ASSERT here leaves only this helper; the calling test goes on with
  // whatever page is active.
  static void ShowNode(TParamDialog& dialog, const char* page) {
    for (size_t i = 0; i < dialog.Nodes().size(); ++i)
      if (dialog.Nodes()[i].page == page) dialog.SelectNode(static_cast<int>(i));
    ASSERT_EQ(dialog.ActivePage()->objectName().toStdString(), page);
  }
};

// One level of correction in its three forms: the row in the list, the text in the settings file
// and the number in the engine's line settings.
struct CorrectionCase {
  int index;
  const char* stored;
  int32_t engine;
};

TEST_F(DialogControlsTest, TheCorrectionOfReceivedPagesReachesTheEngine) {
  Open("");
  Show("shFax4");
  auto* box = C<QComboBox>("cbAutoCorrection");
  ASSERT_NE(box, nullptr);
  // With nothing stored the list stands on its last row, full correction.
  EXPECT_EQ(box->currentIndex(), 2);
  ASSERT_EQ(box->count(), 3);
  EXPECT_EQ(box->itemText(0), "Нет");
  EXPECT_EQ(box->itemText(1), "Частичная");
  EXPECT_EQ(box->itemText(2), "Полная");
  dialog_->reject();
  // The engine's number is not the row. Row 0 gives 0, but rows 1 and 2 both give 2048, so the
  // engine's field alone cannot tell partial from full; the stored key and the line block keep
  // that difference.
  for (const CorrectionCase& c : {CorrectionCase{0, "0", 0}, CorrectionCase{1, "1", 2048}, CorrectionCase{2, "2", 2048}}) {
    Save([&](TParamDialog& dialog) {
      ShowNode(dialog, "shFax4");
      // The control is looked up in the dialog handed to the callback, since dialog_ was already
      // rejected above.
      Pick(C<QComboBox>(dialog, "cbAutoCorrection"), c.index);
    });
    EXPECT_EQ(Key("Receive1", "AutoCorrection"), c.stored) << c.index;
    EXPECT_EQ(CurrentLineBlock.AutoCorrection, c.index);
    EXPECT_EQ(EngineLine()->settings.autoCorrection, c.engine) << c.index;
  }
}

TEST_F(DialogControlsTest, AStoredLevelAboveFullShowsFull) {
  // The rows run from 0 to 2, so a stored 7 has no row of its own. It must come out as the highest
  // level rather than as an empty selection.
  Open("[Receive1]\nAutoCorrection=7\n");
  EXPECT_EQ(C<QComboBox>("cbAutoCorrection")->currentIndex(), 2);
}

// Every caption, list item and tab of every page comes from the language file in English: none
// shows the "?key" of a missing text. Each page is grabbed in both languages.
TEST_F(DialogControlsTest, EveryPageReadsInBothLanguages) {
  for (const char* language : {"Russian", "English"}) {
    UseLanguage(language);
    WT_LoadLineSettings();
    // A new dialog is built for each language, after the language is set, so no caption made for
    // the previous one can remain on a page.
    TParamDialog dialog(host_);
    dialog.Prepare(0);
    dialog.show();
    for (size_t node = 0; node < dialog.Nodes().size(); ++node) {
      dialog.SelectNode(static_cast<int>(node));
      QWidget* page = dialog.ActivePage();
      const std::string name = page->objectName().toStdString();
      QApplication::processEvents();
      std::vector<std::string> untranslated;
      // Collects the bad texts instead of failing on the first control, so the page is still
      // grabbed and the remaining pages are still visited.
      auto check = [&](const QString& text, const QObject* control) {
        if (text.startsWith("?")) untranslated.push_back(control->objectName().toStdString() + " " + text.toStdString());
      };
      // findChildren searches all levels below the page, so controls inside group boxes and on
      // tabs that are not in front are checked too.
      for (QLabel* label : page->findChildren<QLabel*>()) check(label->text(), label);
      // QAbstractButton is the base of push buttons, check boxes and radio buttons, so this one
      // search covers all three.
      for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) check(button->text(), button);
      for (QGroupBox* group : page->findChildren<QGroupBox*>()) check(group->title(), group);
      for (QComboBox* box : page->findChildren<QComboBox*>())
        for (int i = 0; i < box->count(); ++i) check(box->itemText(i), box);
      for (QTabWidget* tabs : page->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i) check(tabs->tabText(i), tabs);
      check(dialog.PageCaption(), page);
      // Google Test builds the message only when the expectation fails, so front() is not called
      // on an empty vector. It names the first bad control; the others on the page show up once
      // that one is mended.
      EXPECT_TRUE(untranslated.empty()) << language << " " << name << ": " << untranslated.front();
      EXPECT_FALSE(kx::testing::SaveGrab(dialog, std::string("settings_all_") + name + "_" + language).empty());
    }
    // The tree stands outside the pages, so its captions need a pass of their own. The iterator
    // goes through child items as well as top-level ones.
    for (QTreeWidgetItemIterator it(dialog.findChild<QTreeWidget*>()); *it; ++it)
      EXPECT_FALSE((*it)->text(0).startsWith("?")) << (*it)->text(0).toStdString();
    dialog.reject();
  }
}

// Visiting every page leaves the dialog at the size it opened with, on the screen, and the tree
// shows its captions whole.
TEST_F(DialogControlsTest, TheDialogKeepsItsSizeOnTheScreen) {
  for (const char* language : {"Russian", "English"}) {
    UseLanguage(language);
    WT_LoadLineSettings();
    TParamDialog dialog(host_);
    dialog.Prepare(0);
    dialog.show();
    QApplication::processEvents();
    // Taken after the events of show() have run, so the first layout is already done and a later
    // difference comes from changing pages.
    const QSize opened = dialog.size();
    const QRect screen = dialog.screen()->availableGeometry();
    for (size_t node = 0; node < dialog.Nodes().size(); ++node) {
      dialog.SelectNode(static_cast<int>(node));
      QApplication::processEvents();
      EXPECT_EQ(dialog.size(), opened) << language << " " << dialog.ActivePage()->objectName().toStdString();
      EXPECT_TRUE(screen.contains(dialog.frameGeometry())) << language << " " << dialog.ActivePage()->objectName().toStdString();
      // The hint is asked for again on each page: the size can still equal the opening one while
      // the layout already wants more width than the screen has.
      EXPECT_LE(dialog.minimumSizeHint().width(), screen.width());
    }
    EXPECT_LE(dialog.minimumSize().width(), opened.width());
    auto* tree = dialog.findChild<QTreeWidget*>();
    ASSERT_NE(tree, nullptr);
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
      // The rectangle asked for next is given in viewport coordinates and is empty for an item
      // under a collapsed parent. Scrolling to the item also opens its parents, so each row has a
      // real rectangle.
      tree->scrollToItem(*it);
      // Adding the scroll offset to the left edge gives the caption's indent in the column,
      // however far the tree is scrolled. With a column of 200, a left edge of 25 and an offset of
      // 15, the indent is 40 and 160 pixels remain for the text.
      const QRect shown = tree->visualItemRect(*it);
      const int needed = tree->fontMetrics().horizontalAdvance((*it)->text(0));
      // The column is wide enough for the caption: nothing is cut off with an ellipsis.
      EXPECT_GE(tree->header()->sectionSize(0) - (shown.left() + tree->horizontalScrollBar()->value()), needed)
          << language << " " << (*it)->text(0).toStdString();
    }
    EXPECT_FALSE(kx::testing::SaveGrab(dialog, std::string("settings_size_") + language).empty());
    dialog.reject();
  }
}

// ---- Background colour and skin ("Интерфейс — Вид") ----

class ViewPageTest : public DialogControlsTest {
 protected:
  // Sets up the skins, the skin in use and the colour before a test opens the dialog. The two
  // skins differ only in red, 79 against 10, so a colour read from the wrong skin shows in the
  // lowest byte.
  ViewPageTest() {
    // Two skins in the data folder, the Default one in use; a plain file among them is no skin.
    for (const auto& [name, red] : {std::pair{"Default", 79}, std::pair{"Blue", 10}}) {
      std::filesystem::create_directories(folder_.path() + "Skins/" + name);
      std::ofstream(folder_.path() + "Skins/" + name + "/kxskin.ini")
          << "[Bg_Color]\r\nColor_R=" << red << "\r\nColor_G=116\r\nColor_B=176\r\n";
    }
    std::ofstream(folder_.path() + "Skins/readme.txt") << "not a skin";
    MainWorkBlock.SkinFolder = folder_.path() + "Skins/Default/";
    // A colour is one number with red in the lowest byte, then green, then blue. 0x203040 is
    // therefore red 0x40, green 0x30, blue 0x20, which is why the tests expect QColor(0x40, 0x30,
    // 0x20).
    Settings.FormColor = 0x203040;
    FormColorShown = [this](int32_t color) { shown.push_back(color); };
  }
  // The hook is global and holds this, so it must be emptied before the fixture's vector is
  // destroyed. A derived destructor runs ahead of the base one, so nothing the base does while
  // closing down can reach the vector through the hook.
  ~ViewPageTest() override { FormColorShown = {}; }
  // Reads the colour from the frame's palette, not from painted pixels, so the answer does not
  // depend on a repaint having happened.
  static QColor BoxColour(TParamDialog& dialog) {
    return dialog.findChild<QFrame*>("PaintBox3")->palette().color(QPalette::Window);
  }
  // The colours handed to the hook, in order. The last entry is what the window shows now, and the
  // length tells whether a step reported anything at all.
  std::vector<int32_t> shown;
};

TEST_F(ViewPageTest, AChosenColourIsShownAtOnceAndCancelTakesItBack) {
  Open("");
  Show("shMisc0");
  EXPECT_EQ(BoxColour(*dialog_), QColor(0x40, 0x30, 0x20));
  ASSERT_TRUE(testing::WithModal<QColorDialog>([&] { kx::testing::Click(dialog_.get(), "bbColorEdit"); },
                                               [](QColorDialog& colours) {
                                                 // The colour dialog must start from the program's
                                                 // present colour, not from a default of its own.
                                                 EXPECT_EQ(colours.currentColor(), QColor(0x40, 0x30, 0x20));
                                                 colours.setCurrentColor(QColor(200, 100, 50));
                                                 colours.accept();
                                               }));
  // The same byte order in the other direction: 200, 100 and 50 are 0xC8, 0x64 and 0x32, which
  // make 0x3264C8.
  EXPECT_EQ(Settings.FormColor, 200 | (100 << 8) | (50 << 16));
  // Exactly one report for one choice. Moving through colours inside the colour dialog must not
  // reach the window before it is accepted.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], Settings.FormColor);
  EXPECT_EQ(BoxColour(*dialog_), QColor(200, 100, 50));
  EXPECT_FALSE(kx::testing::SaveGrab(*dialog_, "settings_colour_" + kx::LanguageName).empty());
  // "Сброс": the skin's own background.
  kx::testing::Click(dialog_.get(), "bbReset");
  // 79, 116 and 176 come from the ini file of the Default skin, the one in use, and give 0xB0744F.
  // The Blue skin would have given 10 in the low byte.
  EXPECT_EQ(Settings.FormColor, 79 | (116 << 8) | (176 << 16));
  EXPECT_EQ(shown.back(), Settings.FormColor);
  // A colour dialog left with Cancel changes nothing.
  const size_t before = shown.size();
  ASSERT_TRUE(testing::WithModal<QColorDialog>([&] { kx::testing::Click(dialog_.get(), "bbColorEdit"); },
                                               [](QColorDialog& colours) {
                                                 // Red is selected before the reject on purpose: a
                                                 // cancel with no selection would pass even if the
                                                 // selection were applied.
                                                 colours.setCurrentColor(Qt::red);
                                                 colours.reject();
                                               }));
  EXPECT_EQ(shown.size(), before);
  // The settings dialog left with Cancel: the window's colour comes back.
  dialog_->reject();
  EXPECT_EQ(Settings.FormColor, 0x203040);
  EXPECT_EQ(shown.back(), 0x203040);
}

TEST_F(ViewPageTest, AColourKeptWithOkStaysTheProgramsColour) {
  Save([&](TParamDialog& dialog) {
    ShowNode(dialog, "shMisc0");
    // The colour box itself opens the dialog too.
    ASSERT_TRUE(testing::WithModal<QColorDialog>([&] { QTest::mouseClick(dialog.findChild<QFrame*>("PaintBox3"), Qt::LeftButton); },
                                                 [](QColorDialog& colours) {
                                                   colours.setCurrentColor(QColor(1, 2, 3));
                                                   colours.accept();
                                                 }));
  });
  EXPECT_EQ(Settings.FormColor, 1 | (2 << 8) | (3 << 16));
  // After OK the last colour reported is still the chosen one, 0x030201, so closing the dialog did
  // not put the opening colour back as Cancel does.
  EXPECT_EQ(shown.back(), Settings.FormColor);
}

TEST_F(ViewPageTest, TheSkinListHoldsTheSkinFoldersAndAnotherChoiceIsStored) {
  for (const char* language : {"Russian", "English"}) {
    UseLanguage(language);
    Open("");
    Show("shMisc0");
    auto* skins = C<QComboBox>("cbSkinPath");
    ASSERT_NE(skins, nullptr);
    ASSERT_EQ(skins->count(), 2);
    // Blue comes first although the fixture made Default first, so a row does not follow the order
    // of creation. The Pick of row 0 below relies on this.
    EXPECT_EQ(skins->itemText(0), "Blue");
    EXPECT_EQ(skins->itemText(1), "Default");
    EXPECT_EQ(skins->currentText(), "Default");
    EXPECT_FALSE(kx::testing::SaveGrab(*dialog_, std::string("settings_view_") + language).empty());
    dialog_->reject();
  }
  // OK without another choice writes nothing; with Blue the path the main window loads.
  Save([](TParamDialog&) {});
  // The key is absent, not merely equal to the old path: an untouched list must not turn the skin
  // in use into a stored choice.
  EXPECT_FALSE(Has("History", "SkinPath"));
  Save([&](TParamDialog& dialog) {
    ShowNode(dialog, "shMisc0");
    Pick(C<QComboBox>(dialog, "cbSkinPath"), 0);
  });
  // The stored path ends with a slash, in the same form as the SkinFolder set by the fixture.
  EXPECT_EQ(Key("History", "SkinPath"), folder_.path() + "Skins/Blue/");
}

// A program in place of `name` that writes its arguments, one a line, to `<name>.args` in `folder`.
void FakeProgram(const std::string& folder, const std::string& name) {
  platform::testing::WriteArgumentRecorder(folder + name, folder + name + ".args");
}
// Waits up to 3000 times 10 ms, about 30 seconds. If the file never appears the stream does not
// open and the result is an empty string, so the caller's comparison fails instead of hanging.
std::string WaitForFile(const std::string& path) {
  // The program runs on its own; its word comes when it has run.
  for (int i = 0; i < 3000 && !std::filesystem::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// ---- The protocol page ----

// "Открыть папку данных" hands the folder of the protocol files to the desktop's opener.
TEST_F(DialogControlsTest, OpenDataFolderHandsTheLogsFolderToTheDesktop) {
  const std::string bin = folder_.path() + "bin/";
  std::filesystem::create_directories(bin);
  FakeProgram(bin, "xdg-open");
  platform::testing::ScopedEnv path("PATH", bin + ":" + std::getenv("PATH"));
  Open("");
  Show("shMdm0a");
  kx::testing::Click(dialog_.get(), "bbOpenFolder");
  // The recorder writes one argument a line, so this text means exactly one argument: the folder,
  // with its closing slash.
  EXPECT_EQ(WaitForFile(bin + "xdg-open.args"), folder_.path() + "Logs/\n");
  // The test makes no Logs folder itself, so the program must not depend on the user having one
  // before the click.
  EXPECT_TRUE(std::filesystem::is_directory(folder_.path() + "Logs"));
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(kx::testing::SaveGrab(*dialog_, "settings_protocol_" + kx::LanguageName).empty());
}

// ---- The distinctive-ring parameters dialog ----

TEST_F(DialogControlsTest, TheRingTypesGreetingAndScriptAreChosenAndTheScriptEdited) {
  const std::string script = folder_.path() + "Service/office.kxa";
  std::filesystem::create_directories(folder_.path() + "Service");
  std::ofstream(script) << "; script\n";
  const std::string savedProgramPath = kx::ProgramPath;
  // The script editor is started from the program's folder. Pointing that global here makes the
  // click run the recorder named scripted.
  kx::ProgramPath = folder_.path();
  FakeProgram(folder_.path(), "scripted");
  std::vector<int> kinds;
  auto savedSelect = TLinePage::SelectFile;
  // Stands in for the file chooser and notes the kind asked for: 5 receives the greeting, any
  // other kind the script. It refers to locals of this test, so the saved function must be put
  // back before they go.
  TLinePage::SelectFile = [&](int kind, std::string& name) {
    kinds.push_back(kind);
    name = kind == 5 ? folder_.path() + "Service/office.wav" : script;
    return true;
  };
  for (const char* language : {"Russian", "English"}) {
    UseLanguage(language);
    // The settings are written anew in each round. Without this the English round would start from
    // the ring keys that OK stored in the Russian one, and the buttons would not begin disabled.
    folder_.Write("movrafax.ini", "[MovraDrv1]\nResetSpeed=1\n[Modem1]\nCOMPort=1\n[Voice1]\nModemChip=48\n");
    WT_LoadLineSettings();
    TDistRingParDlg d;
    d.Prepare(1, false, true);
    d.show();
    auto* edScript = d.findChild<QLineEdit*>("edDRScript");
    ASSERT_NE(edScript, nullptr);
    EXPECT_TRUE(edScript->isReadOnly());
    auto* replyButton = d.findChild<QPushButton*>("btnDRRepl");
    auto* scriptButton = d.findChild<QPushButton*>("btnDRScript");
    auto* editor = d.findChild<QPushButton*>("btnDRCallScriptEd");
    ASSERT_TRUE(replyButton && scriptButton && editor);
    // The buttons follow their boxes.
    EXPECT_FALSE(replyButton->isEnabled());
    EXPECT_FALSE(scriptButton->isEnabled());
    d.findChild<QCheckBox*>("cbNewDistRingPar")->setChecked(true);
    d.findChild<QCheckBox*>("cbDRRepl")->setChecked(true);
    d.findChild<QCheckBox*>("cbDRScript")->setChecked(true);
    ASSERT_TRUE(replyButton->isEnabled());
    ASSERT_TRUE(scriptButton->isEnabled());
    kx::testing::Click(&d, "btnDRRepl");
    kx::testing::Click(&d, "btnDRScript");
    EXPECT_EQ(d.findChild<QLineEdit*>("edDRRepl")->text().toStdString(), folder_.path() + "Service/office.wav");
    EXPECT_EQ(edScript->text().toStdString(), script);
    // An existing script lets the call go to it at once.
    EXPECT_TRUE(d.findChild<QCheckBox*>("cbDRDirectToScript")->isEnabled());
    EXPECT_FALSE(editor->text().startsWith("?"));
    EXPECT_FALSE(kx::testing::SaveGrab(d, std::string("dist_ring_dialog_") + language).empty());
    // Removes the record of the previous round; otherwise WaitForFile would return at once with
    // old arguments and prove nothing about this click.
    std::filesystem::remove(folder_.path() + "scripted.args");
    kx::testing::Click(&d, "btnDRCallScriptEd");
    EXPECT_EQ(WaitForFile(folder_.path() + "scripted.args"), script + "\n");
    kx::testing::Click(&d, "OKBtn");
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(Key("Receive1", "ScriptIDB"), script);
    EXPECT_EQ(Key("Voice1", "AnswReplB"), folder_.path() + "Service/office.wav");
  }
  // Each round asks for the greeting and then the script, so two languages give four calls in this
  // order. A button wired to the wrong kind shows here even when the paths look right.
  EXPECT_EQ(kinds, (std::vector<int>{5, 8, 5, 8}));
  TLinePage::SelectFile = savedSelect;
  kx::ProgramPath = savedProgramPath;
}

// ---- Received colour faxes ----

TEST_F(DialogControlsTest, ColourCompressionIsOfferedOnlyForTiffAndDescribed) {
  for (const char* language : {"Russian", "English"}) {
    UseLanguage(language);
    Open("");
    Show("shFax4");
    auto* tabs = C<QTabWidget>("PageControl4");
    tabs->setCurrentIndex(2);
    auto* group = C<QGroupBox>("gbCompr");
    auto* description = C<QLabel>("lbCompressionIn");
    ASSERT_TRUE(group && description);
    EXPECT_TRUE(group->isEnabled());
    auto* compression = C<QComboBox>("cbCompressionIn");
    // The code is the data attached to a list item, not its row, so findData turns it into the row
    // that Pick needs.
    const struct {
      int code;
      const char* russian;
    } kinds[] = {{6, "Оптимальный вариант как для хранения, так и для передачи, например, по электронной почте. "
                     "Хорошее сжатие, небольшой размер файла. Хорошая совместимость с другими графическими редакторами "
                     "и средствами просмотра за исключением встроенных средств Windows"},
                 {0, "Исходный формат без преобразования. Хорошее сжатие, небольшой размер файла. Плохая совместимость "
                     "с другими графическими редакторами и средствами просмотра"},
                 {2, "Преобразование без потери качества. Среднее сжатие, большой размер файла. Хорошая совместимость "
                     "с другими графическими редакторами и средствами просмотра, включая встроенные средства Windows"}};
    for (const auto& kind : kinds) {
      Pick(compression, compression->findData(kind.code));
      // The full wording is compared only in Russian. In English the test asks just for a
      // description that is present and has no question mark anywhere in it.
      if (std::string(language) == "Russian") {
        EXPECT_EQ(description->text().toStdString(), kind.russian);
      }
      EXPECT_FALSE(description->text().isEmpty());
      EXPECT_FALSE(description->text().contains("?")) << description->text().toStdString();
    }
    EXPECT_FALSE(kx::testing::SaveGrab(*dialog_, std::string("settings_colour_faxes_") + language).empty());
    // The file type is chosen on another tab than the compression group. isEnabled does not depend
    // on which tab is in front, so the group can be checked from here.
    tabs->setCurrentIndex(1);
    C<QRadioButton>("rbPDF")->click();
    EXPECT_FALSE(group->isEnabled());
    C<QRadioButton>("rbTiff")->click();
    EXPECT_TRUE(group->isEnabled());
    dialog_->reject();
  }
  // PDF stored: the page opens with the group off.
  Open("[MovraDrv]\nConvert2PDF=1\n");
  EXPECT_FALSE(C<QGroupBox>("gbCompr")->isEnabled());
}

// ---- Dependent controls ----

TEST_F(DialogControlsTest, TheServiceKeepsTheEngineInMemoryAndStartsWithTheSession) {
  // The version and the three flags are global, so they are set by hand to give a known start, and
  // the version is put back at the end.
  const uint16_t savedVersion = kx::WinVersion;
  kx::WinVersion = 2;
  Settings.ServiceMode = false;
  Settings.AlwaysInMemory = false;
  Settings.AutoRun = false;
  Open("");
  Show("shMisc2");
  auto* service = C<QCheckBox>("cbRunService");
  auto* stay = C<QCheckBox>("cbStayDrvInMemory");
  auto* autoRun = C<QCheckBox>("cbAutoRun");
  ASSERT_TRUE(service->isEnabled());
  EXPECT_TRUE(stay->isEnabled());
  // A check box reacts only over its mark and caption, and it may be stretched much wider than
  // these. The click goes to the left edge, at half height, where the mark is; the default centre
  // could miss it.
  QTest::mouseClick(service, Qt::LeftButton, {}, QPoint(8, service->height() / 2));
  ASSERT_TRUE(service->isChecked());
  EXPECT_TRUE(stay->isChecked());
  EXPECT_TRUE(autoRun->isChecked());
  // Ticked and locked together: while the service is on, the user cannot untick staying in memory.
  // The second click unlocks the box again.
  EXPECT_FALSE(stay->isEnabled());
  QTest::mouseClick(service, Qt::LeftButton, {}, QPoint(8, service->height() / 2));
  EXPECT_TRUE(stay->isEnabled());
  dialog_->reject();
  // The loader's tick checks nothing else.
  Settings.ServiceMode = true;
  Open("");
  EXPECT_TRUE(C<QCheckBox>("cbRunService")->isChecked());
  // The same service setting, but loaded instead of clicked: the box is locked yet stays unticked.
  // Opening the page must not change settings the user never touched.
  EXPECT_FALSE(C<QCheckBox>("cbStayDrvInMemory")->isChecked());
  EXPECT_FALSE(C<QCheckBox>("cbStayDrvInMemory")->isEnabled());
  EXPECT_FALSE(C<QCheckBox>("cbAutoRun")->isChecked());
  Settings.ServiceMode = false;
  kx::WinVersion = savedVersion;
}

TEST_F(DialogControlsTest, TheProtocolsDetailsFollowTheProtocolBox) {
  Open("[Modem1]\nProtocol=0\n");
  Show("shMdm0a");
  auto* protocol = C<QCheckBox>("cbProtocol");
  auto* details = C<QGroupBox>("gbProtocolDetail");
  auto* query = C<QPushButton>("bbDetectModem");
  EXPECT_FALSE(protocol->isChecked());
  EXPECT_FALSE(details->isEnabled());
  EXPECT_FALSE(query->isEnabled());
  // click() sends the clicked signal as a user's click does, while setChecked sends only toggled,
  // so handlers of either signal run here.
  protocol->click();
  EXPECT_TRUE(details->isEnabled());
  EXPECT_TRUE(query->isEnabled());
  EXPECT_FALSE(kx::testing::SaveGrab(*dialog_, "settings_protocol_on").empty());
}

TEST_F(DialogControlsTest, AnotherModemForgetsTheRingCadencesHeard) {
  LineRecord record{};
  // One byte more than kRingCadenceBytes is filled, and the loop at the end checks the same number
  // with <=. The 7 makes any byte left uncleared stand out from 0.
  std::memset(RingCadenceBytes(&record), 7, kRingCadenceBytes + 1);
  // A global pointer to a record on this test's stack, so it must be null again before the test
  // returns.
  CurrentLineRecord = &record;
  PerLineGui(1)->CadenceNoticeShown = true;
  Open("[History]\nDronDrof1=1\n[MovraDrv1]\nDistinctiveRingLimitations=3\n[Receive1]\nDirectAcceptRingMode=3\n");
  Show("shRec1b");
  auto* setup = C<QPushButton>("btnSetupDrOnOff");
  dialog_->ModemChanged("cbModemClick");
  EXPECT_FALSE(setup->isEnabled());
  // Read while the dialog is still open: changing the modem writes this key at once and does not
  // wait for OK, so the later reject does not bring the old value back.
  EXPECT_EQ(Key("History", "DronDrof1"), "0");
  EXPECT_FALSE(PerLineGui(1)->CadenceNoticeShown);
  for (size_t i = 0; i <= kRingCadenceBytes; ++i) EXPECT_EQ(RingCadenceBytes(&record)[i], 0) << i;
  dialog_->reject();
  CurrentLineRecord = nullptr;
}

// "Отправить по e-mail" hands the line's protocol to the desktop's mail composer with a letter to
// fill in; a protocol too large is refused with a word.
TEST_F(DialogControlsTest, TheProtocolGoesToTheMailComposerAndALargeOneIsRefused) {
  ASSERT_TRUE(WT_BindCore(std::string(KX_PROGRAM_DIR) + "/"));
  const std::string bin = folder_.path() + "bin/";
  std::filesystem::create_directories(bin);
  FakeProgram(bin, "xdg-email");
  platform::testing::ScopedEnv path("PATH", bin + ":" + std::getenv("PATH"));
  std::vector<int> tips;
  const TTipHooks savedTips = TipHooks;
  // Takes the place of the tip box and notes which tip was asked for, so the test does not stop at
  // a box waiting for a user.
  TipHooks.box = [&](int32_t tip, int32_t, int32_t, const std::string&) {
    tips.push_back(tip);
    return 6;
  };
  TipHooks.sound = [](int) {};
  std::filesystem::create_directories(folder_.path() + "Logs");
  const std::string protocol = folder_.path() + "Logs/protcom1.txt";
  // Exactly 51200 bytes, the largest size still accepted. With the one byte appended later, 51201
  // is refused, so the two halves pin the limit from both sides.
  std::ofstream(protocol) << std::string(51200, 'x');
  Open("[Modem1]\nCOMPort=1\nProtocol=1\n");
  Show("shMdm0a");
  auto* send = C<QPushButton>("bbEmailProt");
  ASSERT_TRUE(send->isEnabled());
  send->click();
  const std::string args = WaitForFile(bin + "xdg-email.args");
  // With one argument a line, this text shows the file standing directly after its option, not
  // merely somewhere in the command.
  EXPECT_NE(args.find("--attach\n" + protocol + "\n"), std::string::npos) << args;
  EXPECT_NE(args.find("mailto:support@movrafax.example"), std::string::npos) << args;
  EXPECT_NE(args.find("--body\n<Цитата из прошлой переписки>"), std::string::npos) << args;
  EXPECT_EQ(tips, std::vector<int>{104});
  EXPECT_TRUE(boxes.empty());
  dialog_->reject();
  // One byte more: refused, nothing composed.
  std::filesystem::remove(bin + "xdg-email.args");
  std::ofstream(protocol, std::ios::app) << "x";
  Open("[Modem1]\nCOMPort=1\nProtocol=1\n");
  Show("shMdm0a");
  C<QPushButton>("bbEmailProt")->click();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Размер файла протокола слишком большой. Удалите старый файл и сформируйте новый протокол.");
  // Still the single tip from the first letter: the size is checked before the tip would be shown.
  EXPECT_EQ(tips.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(bin + "xdg-email.args"));
  // No protocol file: nothing to send.
  dialog_->reject();
  std::filesystem::remove(protocol);
  Open("[Modem1]\nCOMPort=1\nProtocol=1\n");
  // The protocol box is on in the settings, as before, so it is the missing file alone that
  // disables the button.
  EXPECT_FALSE(C<QPushButton>("bbEmailProt")->isEnabled());
  TipHooks = savedTips;
}

// "Прерывать реплику автоответчика при получении команды DTMF *" of the sending page is bit 0x4000
// of the line's voice sending word, the other bits kept.
TEST_F(DialogControlsTest, BreakingTheGreetingOnStarIsTheVoiceSendingBit) {
  // 0x5804 is 0x4000 + 0x1000 + 0x0800 + 0x0004, so the tested bit is set among three others and
  // the box must open ticked.
  Open("[Voice1]\nVoiceSend=" + std::to_string(0x5804) + "\n");
  Show("shTr0");
  auto* box = C<QCheckBox>("cbBreakReplOut");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isChecked());
  dialog_->reject();
  Save([&](TParamDialog& dialog) {
    ShowNode(dialog, "shTr0");
    // click() turns the box over rather than setting it, so the result depends on how it opened:
    // ticked here, hence cleared. The second Save checks that it is unticked before clicking.
    C<QCheckBox>(dialog, "cbBreakReplOut")->click();
  });
  EXPECT_EQ(std::stoi(Key("Voice1", "VoiceSend")) & 0x4000, 0);
  // Both the file and the line block in memory are checked, since OK must bring the change to
  // each.
  EXPECT_EQ(CurrentLineBlock.VoiceSend & 0x4000, 0);
  // Ticked again: the bit comes back and the page's neighbours' bits stay as they were stored.
  const int before = std::stoi(Key("Voice1", "VoiceSend"));
  Save([&](TParamDialog& dialog) {
    ShowNode(dialog, "shTr0");
    EXPECT_FALSE(C<QCheckBox>(dialog, "cbBreakReplOut")->isChecked());
    C<QCheckBox>(dialog, "cbBreakReplOut")->click();
  });
  EXPECT_EQ(std::stoi(Key("Voice1", "VoiceSend")), before | 0x4000);
  EXPECT_NE(CurrentLineBlock.VoiceSend & 0x4000, 0);
}

}  // namespace
}  // namespace movrafax
