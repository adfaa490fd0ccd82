// The language choice, the service folders, the dialling locations, the header page's template
// buttons and the sounds page's play and browse, driven as a user would: what each stores, that
// the engine and the telephony read it back, and grabs of the pages in both languages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "client/common/lang_unit.h"
#include "client/common/paths.h"
#include "client/common/tests/widgets_test_support.h"
#include "client/common/wave_threads.h"
#include "movrafax/language_switch.h"
#include "movrafax/library_binding.h"
#include "movrafax/phone_numbers.h"
#include "movrafax/program_settings.h"
#include "movrafax/settings/pages/location_editor.h"
#include "movrafax/settings/pages/page_sounds.h"
#include "movrafax/settings/tests/page_fixture.h"
#include "movrafax/tests/widget_driving.h"
#include "platform/ini/ini.h"
#include "platform/telephony/telephony.h"
#include "platform/testing/test_env.h"

namespace movrafax {
namespace {

namespace fs = std::filesystem;
using testing::WithModal;

// Shared ground for the program page tests. The base fixture is built first, then the members
// below in their order, and only then the constructor body runs, so KX_REGISTRY_FILE already
// points at a registry in a temporary folder when the body writes to it.
class ProgramPagesTest : public testing::PagesFixture {
 protected:
  // ProgramPath has to be set before it goes into the registry, and the registry has to be filled
  // before WT_BindCore. Both paths written there end where the test wants them: the programs in
  // KX_PROGRAM_DIR, the data in folder_.
  ProgramPagesTest() {
    LoadModems();
    kx::ProgramPath = std::string(KX_PROGRAM_DIR) + "/";
    // The open-message library finds the data folder through the registry.
    platform::IniFile(registry_).Update([&](platform::IniEditor& e) {
      e.WriteString("SOFTWARE\\Movra\\MovraFax", "Path", kx::ProgramPath);
      e.WriteString("SOFTWARE\\Movra\\MovraFax", "DataPath", folder_.path());
    });
    WT_BindCore(kx::ProgramPath);
  }
  // The language name, its flags, the open language file and LanguageSwitched are process-wide, so
  // a test that leaves English behind would change the texts the next one compares. folder_ still
  // exists at this point, because base members are destroyed after this body.
  ~ProgramPagesTest() override {
    UseLanguage("Russian");
    LanguageSwitched = false;
    NoteLanguageFiles();
  }

  // The name is set first, since SetLanguageFlags works from it and IsRussian is read right after.
  // Russian needs no language file, so its branch only closes the one that is open; another
  // language is opened from KX_PROGRAM_DIR, not from the test's folder.
  static void UseLanguage(const std::string& language) {
    kx::LanguageName = language;
    kx::SetLanguageFlags();
    if (kx::IsRussian) kx::LangIni.reset();
    else kx::OpenLanguageFile(std::string(KX_PROGRAM_DIR) + "/" + language + ".lng");
  }
  // The dialog of the stand-alone runs, shown on `page`.
  std::unique_ptr<TParamDialog> ShowPage(const char* page, TSettingsHost& host) {
    // The line settings are read again here, so a test must write its movrafax.ini before it calls
    // ShowPage.
    WT_LoadLineSettings();
    auto dialog = std::make_unique<TParamDialog>(host);
    dialog->Prepare(0);
    dialog->resize(1000, 680);
    dialog->show();
    // The tree is searched by page name, since node numbers shift when pages are added. A name
    // that no node has selects nothing, and the check of the active page below reports it.
    for (size_t i = 0; i < dialog->Nodes().size(); ++i)
      if (dialog->Nodes()[i].page == page) dialog->SelectNode(static_cast<int>(i));
    EXPECT_EQ(dialog->ActivePage()->objectName().toStdString(), page);
    return dialog;
  }
  // A grab of the page shown, in the language open now.
  void Grab(TParamDialog& dialog, const std::string& name) {
    // Pending layout and paint events are handled first, or the grab could catch a page that is
    // half laid out.
    QApplication::processEvents();
    // A label or button text that starts with "?" fails the test, and the message gives the grab's
    // name and the widget's object name, so the caption at fault can be found without opening the
    // picture.
    for (QLabel* label : dialog.ActivePage()->findChildren<QLabel*>())
      EXPECT_FALSE(label->text().startsWith("?")) << name << " " << label->objectName().toStdString();
    for (QAbstractButton* button : dialog.ActivePage()->findChildren<QAbstractButton*>())
      EXPECT_FALSE(button->text().startsWith("?")) << name << " " << button->objectName().toStdString();
    // The language name ends the file name, so the Russian and the English grab of one page do not
    // overwrite each other.
    EXPECT_FALSE(kx::testing::SaveGrab(dialog, "program_pages_" + name + "_" + kx::LanguageName).empty());
  }

  // The order of these three members matters: registry_ is built from other_'s path and
  // registryFile_ from registry_. Moving one up would read a member that is not constructed yet.
  platform::testing::TempFolder other_;
  std::string registry_ = other_.path() + "/registry.ini";
  platform::testing::ScopedEnv registryFile_{"KX_REGISTRY_FILE", registry_};
  TLineSettingsHost lineHost_;
};

// Puts `name` into the open-message dialog's name box and presses Enter, as a user would.
void AnswerOpenDialog(const QString& name) {
  // Call this before the click that opens the dialog. The click blocks in the dialog's own event
  // loop, and the zero timer fires inside that loop, when the dialog is the active modal widget.
  // `name` is captured by value because this function has returned by then.
  QTimer::singleShot(0, [name] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* box = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(box, nullptr);
    box->setFocus();
    box->setText(name);
    QTest::keyClick(box, Qt::Key_Return);
  });
}

// ---- Language ----

TEST_F(ProgramPagesTest, WithoutALanguageFileTheBoxIsHiddenAndTheLanguageStays) {
  // Here the data folder holds no .lng file, so Russian is the only choice. isHidden() is asked
  // rather than isVisible(), because it tells a box hidden on purpose from one whose page is
  // merely not on show.
  NoteLanguageFiles();
  folder_.Write("movrafax.ini", "[User]\nLanguage=Russian\n");
  ASSERT_TRUE(SaveThroughDialog([&](TParamDialog& d) {
    EXPECT_TRUE(C<QComboBox>(d, "cbLang")->isHidden());
    EXPECT_TRUE(C<QLabel>(d, "lbLang")->isHidden());
  }));
  EXPECT_EQ(Key("User", "Language"), "Russian");
  EXPECT_FALSE(LanguageSwitched);
}

// Goes through one life of the dialog: Russian at the start, English by Apply, then Alt+L to
// Russian and Alt+L again to English. After each step the stored key is checked, so a switch that
// only repaints the captions would fail.
TEST_F(ProgramPagesTest, TheChosenLanguageIsAppliedAtOnceAndAltLSwitchesBack) {
  // The choices are Russian, which has no file, then the files found. "german.LNG" shows that the
  // case of the extension does not matter and that the name is listed with a capital, as "German".
  fs::copy_file(std::string(KX_PROGRAM_DIR) + "/English.lng", folder_.path() + "English.lng");
  folder_.Write("german.LNG", "[COMMON]\n");
  NoteLanguageFiles();
  EXPECT_EQ(LanguageChoices(folder_.path()), (std::vector<std::string>{"Russian", "English", "German"}));
  dialog_ = ShowPage("shMisc0", lineHost_);
  // Alt+L is a key shortcut, and Qt delivers shortcuts only in an active window, so the test waits
  // for activation before it goes on.
  dialog_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_.get()));
  auto* box = C<QComboBox>("cbLang");
  ASSERT_NE(box, nullptr);
  ASSERT_FALSE(box->isHidden());
  ASSERT_EQ(box->count(), 3);
  EXPECT_EQ(box->currentText(), "Russian");
  Grab(*dialog_, "shMisc0");

  box->setCurrentIndex(box->findText("English"));
  // Apply stores and switches while the dialog stays open. The widgets checked below are looked up
  // again by name, so the test does not depend on `box` outliving the switch.
  kx::testing::Click(dialog_.get(), "ApplyBtn");
  EXPECT_EQ(Key("User", "Language"), "English");
  EXPECT_FALSE(kx::IsRussian);
  EXPECT_FALSE(LanguageSwitched) << "the host took the change";
  // The dialog speaks the new language and still shows the page it was on.
  EXPECT_EQ(C<QLabel>("lbLang")->text(), "Interface language");
  EXPECT_EQ(dialog_->ActivePage()->objectName(), "shMisc0");
  EXPECT_EQ(C<QComboBox>("cbLang")->currentText(), "English");
  Grab(*dialog_, "shMisc0");

  // The current language is English here, so Alt+L has to store Russian, with no Apply needed.
  QTest::keyClick(dialog_.get(), Qt::Key_L, Qt::AltModifier);
  EXPECT_EQ(Key("User", "Language"), "Russian");
  EXPECT_TRUE(kx::IsRussian);
  EXPECT_EQ(C<QLabel>("lbLang")->text(), "Язык интерфейса");
  // And once more: Alt+L from Russian is English.
  QTest::keyClick(dialog_.get(), Qt::Key_L, Qt::AltModifier);
  EXPECT_EQ(Key("User", "Language"), "English");
  dialog_->reject();
}

// ---- Service folders ----

TEST_F(ProgramPagesTest, TheServiceFoldersComeBackAsStoredAndTheEngineTakesThem) {
  const std::string received = folder_.path() + "Received/", outgoing = folder_.path() + "Outgoing/";
  fs::create_directories(received);
  fs::create_directories(outgoing);
  // In is created beforehand because the second save falls back to it when the received folder is
  // left empty.
  fs::create_directories(folder_.path() + "In");
  folder_.Write("movrafax.ini", "[Receive1]\nRecPath=" + received + "\nToOutLook=1\nNoManualRecToOutLook=0\nToOutLookOption=5\n"
                                "[Send]\nSendPath=" + outgoing + "\n[EMail]\nEmailProfileName=" + folder_.path() + "Maildir\n");
  // Unchanged, every key stays as it was, a move stored as 5 too.
  ASSERT_TRUE(SaveThroughDialog([&](TParamDialog& d) {
    EXPECT_EQ(C<QLineEdit>(d, "edRecPath")->text().toStdString(), received);
    EXPECT_EQ(C<QLineEdit>(d, "edSendPath")->text().toStdString(), outgoing);
    EXPECT_TRUE(C<QCheckBox>(d, "cbUseOutlookIn")->isChecked());
    EXPECT_FALSE(C<QCheckBox>(d, "cbNoManualRecToOutLook")->isChecked());
    EXPECT_TRUE(C<QRadioButton>(d, "rbMoveToOutlook")->isChecked());
    EXPECT_EQ(C<QComboBox>(d, "cbConfigOutlook")->currentText().toStdString(), folder_.path() + "Maildir");
  }));
  // The same six values that were written above. ToOutLookOption is the telling one: the page
  // shows 5 as the move button, and a save that rewrote the button's own value instead of keeping
  // the key would show up here.
  const struct {
    const char* section;
    const char* key;
    std::string value;
  } kept[] = {{"Receive1", "RecPath", received}, {"Receive1", "ToOutLook", "1"}, {"Receive1", "NoManualRecToOutLook", "0"},
              {"Receive1", "ToOutLookOption", "5"}, {"Send", "SendPath", outgoing},
              {"EMail", "EmailProfileName", folder_.path() + "Maildir"}};
  for (const auto& k : kept) EXPECT_EQ(Key(k.section, k.key), k.value) << k.key;

  // An empty received folder stands for In/; a send folder that is not there is said and kept.
  ASSERT_TRUE(SaveThroughDialog([&](TParamDialog& d) {
    C<QLineEdit>(d, "edRecPath")->clear();
    // The typed path has no slash at its end, while the message checked below names "nowhere/", so
    // the page completes a folder before it tests it.
    kx::testing::Type(&d, "edSendPath", QString::fromStdString(folder_.path() + "nowhere"));
    auto* mail = C<QCheckBox>(d, "cbUseOutlookIn");
    // Unticking the mail box turns off the controls that depend on it. It is ticked again before
    // they are set, as a user could not reach them otherwise.
    mail->setChecked(false);
    EXPECT_FALSE(C<QRadioButton>(d, "rbCopyToOutlook")->isEnabled());
    EXPECT_FALSE(C<QCheckBox>(d, "cbNoManualRecToOutLook")->isEnabled());
    mail->setChecked(true);
    C<QRadioButton>(d, "rbCopyToOutlook")->setChecked(true);
    C<QCheckBox>(d, "cbNoManualRecToOutLook")->setChecked(true);
  }));
  // One message for the send folder and none for the empty received folder. The save still
  // succeeds, and SendPath keeps the outgoing folder from before.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(folder_.path() + "nowhere/"), std::string::npos) << boxes[0];
  EXPECT_EQ(Key("Receive1", "RecPath"), folder_.path() + "In/");
  EXPECT_EQ(Key("Send", "SendPath"), outgoing);
  EXPECT_EQ(CurrentLineBlock.RecPath, folder_.path() + "In/");
  EXPECT_EQ(Key("Receive1", "ToOutLookOption"), "0");
  // The keys are followed to the engine's own settings: the copy button replaced the stored 5 by
  // 0, and the manual-receive box went from 0 to 1. A key written under a name or value the engine
  // does not read would pass the ini checks and fail here.
  LineContext* ctx = EngineLine();
  EXPECT_EQ(ctx->settings.recPath, folder_.path() + "In/");
  EXPECT_EQ(ctx->settings.toOutLook, 1);
  EXPECT_EQ(ctx->settings.toOutLookOption, 0);
  EXPECT_EQ(ctx->settings.noManualRecToOutLook, 1);
  EXPECT_EQ(gEngine.settings.eMailProfileName, folder_.path() + "Maildir");
}

TEST_F(ProgramPagesTest, TheFolderButtonsPickAFolder) {
  const std::string chosen = folder_.path() + "Chosen/";
  fs::create_directories(chosen);
  auto dialog = ShowPage("shFol0", host_);
  // The click does not return until the folder dialog closes, so the second function does the
  // user's part while it is open. The path that comes back keeps its closing slash, which is how
  // the pages store folders.
  ASSERT_TRUE(WithModal<QDialog>([&] { kx::testing::Click(dialog.get(), "btnSendPath"); },
                                 [&](QDialog& picker) {
                                   EXPECT_EQ(picker.objectName(), "BrowseForFolder");
                                   auto* name = picker.findChild<QLineEdit*>("fileNameEdit");
                                   ASSERT_NE(name, nullptr);
                                   name->setText(QString::fromStdString(chosen));
                                   QTest::keyClick(name, Qt::Key_Return);
                                 }));
  EXPECT_EQ(dialog->findChild<QLineEdit*>("edSendPath")->text().toStdString(), chosen);
  dialog->reject();
}

// ---- Dialling locations ----

class LocationTest : public ProgramPagesTest {
 protected:
  // The telephony file has to be complete before WT_OpenTapi reads it. The stream is a temporary,
  // closed at the end of its statement, and telephony_ and telephonyFile_ are ready because
  // members are built before this body.
  LocationTest() {
    std::ofstream(telephony_) << "[Telephony]\r\nCurrentLocation=1\r\nPreferredCard=1\r\n"
                                 "[Line1]\r\nName=Test modem\r\nDevice=/dev/null\r\n"
                                 "[Location1]\r\nName=Office\r\nCountryCode=7\r\nCityCode=495\r\nLocalAccessCode=9\r\n"
                                 "[Card1]\r\nName=Card\r\nNumber=123\r\n";
    WT_OpenTapi();
  }
  // The body runs before the members go, so telephony is closed while KX_TELEPHONY_FILE still
  // names the test's file.
  ~LocationTest() override { WT_CloseTapi(); }
  std::string telephony_ = other_.path() + "/telephony.ini";
  platform::testing::ScopedEnv telephonyFile_{"KX_TELEPHONY_FILE", telephony_};
};

TEST_F(LocationTest, ANewCurrentLocationIsStoredAndDialsByItsRules) {
  auto dialog = ShowPage("shTr1", host_);
  auto* list = dialog->findChild<QComboBox*>("cbSelLocation");
  ASSERT_NE(list, nullptr);
  // Two entries for a single location: besides "Office" the list has an entry for whichever
  // location is current, "Текущее [Office]". That is why the count is 3, not 2, once Dacha is
  // added.
  EXPECT_EQ(list->count(), 2);
  // The message is copied out of the editor's function and compared only after the editor has
  // closed.
  std::string fault;
  ASSERT_TRUE(WithModal<TLocationEditor>([&] { kx::testing::Click(dialog.get(), "btnSelLoc"); },
                                         [&](TLocationEditor& editor) {
                                           editor.resize(640, 360);
                                           auto* names = editor.findChild<QListWidget*>("lbLocations");
                                           ASSERT_EQ(names->count(), 1);
                                           EXPECT_EQ(names->item(0)->text(), "Office");
                                           EXPECT_EQ(editor.findChild<QLineEdit*>("edLocCity")->text(), "495");
                                           // New adds an entry and the edit fields then work on
                                           // it, so the typing below fills in Dacha and leaves
                                           // Office as it was.
                                           kx::testing::Click(&editor, "btnLocNew");
                                           ASSERT_EQ(names->count(), 2);
                                           kx::testing::Type(&editor, "edLocName", "Dacha");
                                           kx::testing::Type(&editor, "edLocCity", "49a");
                                           kx::testing::Type(&editor, "edLocLocal", "9");
                                           editor.findChild<QCheckBox*>("cbLocPulse")->setChecked(true);
                                           // Bold marks the current location. Exactly one entry
                                           // may have it, so the mark has to leave Office when
                                           // Dacha takes it.
                                           kx::testing::Click(&editor, "btnLocCurrent");
                                           EXPECT_EQ(names->item(1)->text(), "Dacha");
                                           EXPECT_TRUE(names->item(1)->font().bold());
                                           EXPECT_FALSE(names->item(0)->font().bold());
                                           // A letter in the area code keeps the editor open.
                                           editor.accept();
                                           ASSERT_TRUE(editor.isVisible());
                                           ASSERT_EQ(boxes.size(), 1u);
                                           fault = boxes[0];
                                           // With digits only in the area code the second accept
                                           // closes the editor. The grab is taken before that,
                                           // while there is still something on the screen.
                                           kx::testing::Type(&editor, "edLocCity", "4962");
                                           EXPECT_FALSE(kx::testing::SaveGrab(editor, "location_editor_" + kx::LanguageName).empty());
                                           editor.accept();
                                           EXPECT_FALSE(editor.isVisible());
                                         }));
  EXPECT_EQ(fault, "Код города может содержать только цифры");
  // The settings are loaded from the file again, so the checks see what was written and not what
  // the editor held. The lines and cards are counted because the editor shares the file with them
  // and must write them back.
  const platform::TelephonySettings stored = platform::LoadTelephonySettings();
  ASSERT_EQ(stored.locations.size(), 2u);
  EXPECT_EQ(stored.currentLocation, 2u);
  EXPECT_EQ(stored.lines.size(), 1u) << "the lines stay";
  EXPECT_EQ(stored.cards.size(), 1u) << "the cards stay";
  const platform::DialingLocation& dacha = stored.locations[1];
  EXPECT_EQ(dacha.name, "Dacha");
  EXPECT_EQ(dacha.cityCode, "4962");
  // The country was never typed: a new location comes with country code 7 already filled in.
  EXPECT_EQ(dacha.countryCode, 7u);
  // Only the pulse bit is compared, so other option bits may be set without failing the test.
  EXPECT_EQ(dacha.options & platform::kLocationPulseDial, platform::kLocationPulseDial);
  EXPECT_EQ(stored.locations[0].localAccessCode, "9") << "the other location stays";
  // The new place dials Moscow through its outside line by the country's long-distance rule.
  platform::TranslatedNumber number;
  ASSERT_EQ(platform::TranslateNumber(stored, "+7 (495) 1234567", 2, 0, 0, &number), 0u);
  // Traced: 9 is the local access code typed for Dacha, 8W the country's long-distance prefix, 495
  // the area code dialled and 1234567 the number. Dacha's own code is 4962, so 495 is not a local
  // call and the prefix is needed.
  EXPECT_EQ(number.dialable, "98W4951234567");
  // The page lists it and the calling card in use is stored.
  EXPECT_EQ(list->count(), 3);
  EXPECT_GE(list->findText("Dacha"), 0);
  ASSERT_NE(TapiCapsRecord, nullptr);
  // The page dialog is still open and is rejected later, so the key is in place without its OK.
  EXPECT_EQ(Key("User", "CardID"), std::to_string(TapiCapsRecord->preferredCardId));
  Grab(*dialog, "shTr1");
  dialog->reject();
}

TEST_F(LocationTest, CancelLeavesTheLocationsAlone) {
  // The file is read in binary before and after, so that the comparison is byte for byte, CRLF
  // line ends included.
  std::ifstream in(telephony_, std::ios::binary);
  const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto dialog = ShowPage("shTr1", host_);
  ASSERT_TRUE(WithModal<TLocationEditor>([&] { kx::testing::Click(dialog.get(), "btnSelLoc"); },
                                         [&](TLocationEditor& editor) {
                                           // Delete empties the editor's own list only; nothing
                                           // reaches the file until the editor is accepted.
                                           kx::testing::Click(&editor, "btnLocDelete");
                                           EXPECT_EQ(editor.Locations().size(), 0u);
                                           editor.reject();
                                         }));
  std::ifstream again(telephony_, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), before);
  // With translation off the button is off with the list.
  dialog->findChild<QCheckBox*>("cbNotUseLocation")->setChecked(true);
  EXPECT_FALSE(dialog->findChild<QPushButton*>("btnSelLoc")->isEnabled());
  dialog->reject();
}

// The area code of the line's location is shown and goes to [User] Region and Country whenever
// the dialog closes, where the engine takes it.
TEST_F(LocationTest, TheAreaCodeOfTheLinesLocationIsWrittenAtEveryClose) {
  // This replaces the file written by the constructor. Telephony is open already, so
  // WT_LoadTapiInfo below is needed to take in the new contents. Minsk differs from Office in
  // country, area code and dialling mode, so a mix-up of the two shows in each column of the
  // table.
  std::ofstream(telephony_) << "[Telephony]\r\nCurrentLocation=1\r\nPreferredCard=1\r\n"
                               "[Line1]\r\nName=Test modem\r\nDevice=/dev/null\r\n"
                               "[Location1]\r\nName=Office\r\nCountryCode=7\r\nCityCode=495\r\nLocalAccessCode=9\r\n"
                               "LongDistanceAccessCode=81\r\n"
                               "[Location2]\r\nName=Minsk\r\nCountryCode=375\r\nCityCode=17\r\nOptions=1\r\n"
                               "[Card1]\r\nName=Card\r\nNumber=123\r\n";
  WT_LoadTapiInfo();
  // The rows run in order and build on each other: what one row stores is what the next one opens
  // with. The first closes by Cancel with nothing chosen and still has to write 495 and 7, which
  // is the point of the test.
  const struct {
    const char* location;  // chosen on the page; null: left as loaded
    bool ok;
    const char* region;
    const char* country;
    const char* mode;
  } cases[] = {{nullptr, false, "495", "7", "тоновый"},
               {"Minsk", true, "17", "375", "импульсный"},
               {"Minsk", false, "17", "375", "импульсный"},
               {"Текущее [Office]", true, "495", "7", "тоновый"}};
  for (const auto& c : cases) {
    auto dialog = ShowPage("shTr1", host_);
    auto* list = dialog->findChild<QComboBox*>("cbSelLocation");
    // A null location leaves the list as the settings loaded it; the other rows choose an entry by
    // its text.
    if (c.location) list->setCurrentIndex(list->findText(c.location));
    EXPECT_EQ(dialog->findChild<QLineEdit*>("edCity")->text().toStdString(), c.region);
    EXPECT_EQ(dialog->findChild<QLabel*>("lbDialMode1")->text().toStdString(), c.mode);
    // The std::string makes this a comparison of text; two const char pointers would be compared
    // as addresses. The Minsk rows skip this block because its values belong to Office and Russia.
    if (c.country == std::string("7")) {
      // The location's prefixes and its country's rules without the letters of the number's parts.
      EXPECT_EQ(dialog->findChild<QLineEdit*>("edCountry")->text().toStdString(), "Russia");
      EXPECT_EQ(dialog->findChild<QLineEdit*>("edPrefix1")->text().toStdString(), "9");
      // 81 is the location's own long-distance access code, while 8W and 8W10 below come from the
      // country's rules. The page shows both sorts, in separate fields.
      EXPECT_EQ(dialog->findChild<QLineEdit*>("edPrefix2")->text().toStdString(), "81");
      EXPECT_EQ(dialog->findChild<QLineEdit*>("edLongPrefix")->text().toStdString(), "8W");
      EXPECT_EQ(dialog->findChild<QLineEdit*>("edInterPrefix")->text().toStdString(), "8W10");
      EXPECT_EQ(dialog->findChild<QLineEdit*>("edPhoneCard")->text().toStdString(), "Card");
      EXPECT_TRUE(dialog->findChild<QLineEdit*>("edCountry")->isReadOnly());
      Grab(*dialog, "shTr1_location");
    }
    if (c.ok) {
      dialog->accept();
      // When the dialog refuses to close, the first message it showed is printed, which tells why.
      ASSERT_EQ(dialog->result(), QDialog::Accepted) << (boxes.empty() ? "" : boxes[0]);
    } else {
      dialog->reject();
    }
    EXPECT_EQ(Key("User", "Region"), c.region) << (c.location ? c.location : "-");
    EXPECT_EQ(Key("User", "Country"), c.country);
    // The engine reads its settings again here, so region and country are checked as the engine
    // takes them from the keys just written.
    EngineLine();
    EXPECT_EQ(gEngine.settings.region, c.region);
    EXPECT_EQ(gEngine.settings.country, c.country);
  }
  // The default-job form writes them too: the current location's.
  platform::IniFile(IniPath()).Update([](platform::IniEditor& e) { e.DeleteKey("User", "Region"); });
  // Region was deleted just above because the last row had left 495 in it, and the check at the
  // end would then pass without the default-job form writing anything.
  WT_LoadLineSettings();
  TParamDialog jobs(host_);
  jobs.Prepare(1);
  jobs.show();
  jobs.reject();
  EXPECT_EQ(Key("User", "Region"), "495");
}

// LocationFault is called directly, with no dialog. A name is required; the area code may be empty
// but takes digits only, so "49 5" fails on its space; the access code also takes a comma, W, *
// and #, but not a semicolon. Only whether there is a message is compared, not its text.
TEST(LocationFaultTest, NamesWhatIsWrong) {
  const struct {
    const char* name;
    const char* city;
    const char* local;
    bool fault;
  } cases[] = {{"Office", "495", "9", false}, {"", "495", "", true}, {"Office", "49 5", "", true},
               {"Office", "", "9,W*#", false}, {"Office", "", "9;", true}};
  for (const auto& c : cases) {
    platform::DialingLocation l;
    l.name = c.name;
    l.cityCode = c.city;
    l.localAccessCode = c.local;
    EXPECT_EQ(!LocationFault(l).empty(), c.fault) << c.name << "|" << c.city << "|" << c.local;
  }
}

// ---- Header templates ----

TEST_F(ProgramPagesTest, TheHeaderBrowseTakesATemplateTheViewShowsItAndTheDesignBoxIsStored) {
  // The template's contents are no real drawing. The test needs a file that exists and can be
  // chosen, not one that renders.
  fs::create_directories(folder_.path() + "Headers");
  const std::string mine = folder_.Write("Headers/Mine.kxc", "not drawn");
  folder_.Write("movrafax.ini", "[History]\nHideOtherDesEl=0\n");
  WT_ReadParam();
  ASSERT_TRUE(SaveThroughDialog([&](TParamDialog& d) {
    auto* slots = C<QComboBox>(d, "cbHeaders");
    slots->setCurrentIndex(2);
    // The answer is queued before the click, because the click does not return until the browse
    // dialog has closed.
    AnswerOpenDialog(QString::fromStdString(mine));
    kx::testing::Click(&d, "btnOpenHeader2");
    EXPECT_EQ(slots->currentIndex(), 2);
    // The slot keeps the full path as its data and shows only the bare name, without folder and
    // extension. Index 2 is the slot stored under CoverHeaderFile2.
    EXPECT_EQ(slots->currentData().toString().toStdString(), mine);
    EXPECT_TRUE(slots->currentText().endsWith(" - Mine")) << slots->currentText().toStdString();
    // A click on the preview shows the template in the manager.
    const std::string programs = other_.path() + "/programs/";
    fs::create_directories(programs);
    const std::string seen = other_.path() + "/seen";
    std::ofstream(programs + "kxmanager") << "#!/bin/sh\nprintf '%s\\n' \"$@\" > " + seen + ".part && mv " + seen + ".part " + seen + "\n";
    fs::permissions(programs + "kxmanager", fs::perms::owner_all);
    const std::string saved = kx::ProgramPath;
    // The manager is looked up in ProgramPath, so the path is changed for this one click and put
    // back straight after, before other code can use it.
    kx::ProgramPath = programs;
    QTest::mouseClick(C<QLabel>(d, "pbHeader2"), Qt::LeftButton);
    kx::ProgramPath = saved;
    // The manager runs as a process of its own, so its file may appear some time after the click;
    // the wait allows ten seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fs::exists(seen); }, 10000));
    std::ifstream in(seen);
    std::string file, option;
    std::getline(in, file);
    std::getline(in, option);
    EXPECT_EQ(file, mine);
    EXPECT_EQ(option, "/v");
    C<QCheckBox>(d, "cbHideOtherDesEl")->setChecked(true);
  }));
  EXPECT_EQ(Key("User", "CoverHeaderFile2"), mine);
  EXPECT_EQ(Key("History", "HideOtherDesEl"), "1");
  EXPECT_TRUE(Settings.HideOtherDesignElements);
}

// A template name typed in the browse dialog that names no file is refused by the dialog, which
// stays open; after its Cancel the slot keeps its template, in the list and in the stored key.
TEST_F(ProgramPagesTest, AHeaderTemplateNameThatNamesNoFileLeavesTheSlotAsItWas) {
  fs::create_directories(folder_.path() + "Headers");
  const std::string mine = folder_.Write("Headers/Mine.kxc", "not drawn");
  const std::string missing = folder_.path() + "Headers/Missing.kxc";
  folder_.Write("movrafax.ini", "[User]\nCoverHeaderFile2=" + mine + "\n");
  WT_ReadParam();
  // Both are filled by timer functions that capture them by reference. Those run inside
  // SaveThroughDialog, so the variables are still there when they are written.
  std::string refusal;
  bool keptOpen = false;
  ASSERT_TRUE(SaveThroughDialog([&](TParamDialog& d) {
    auto* slots = C<QComboBox>(d, "cbHeaders");
    slots->setCurrentIndex(2);
    const QString caption = slots->currentText();
    ASSERT_EQ(slots->currentData().toString().toStdString(), mine);
    // Two modal loops are nested here. This timer runs in the browse dialog's loop and queues
    // another before pressing Enter, since the key press in turn blocks in the loop of the refusal
    // box. Queued after the key press, the inner timer would never get to close that box.
    QTimer::singleShot(0, [&] {
      auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(open, nullptr);
      auto* name = open->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(name, nullptr);
      name->setFocus();
      name->setText(QString::fromStdString(missing));
      // The refusal is a box of the dialog's own, closed as a user closes it.
      QTimer::singleShot(0, [&] {
        // The inner timer can fire before the box is up, so it waits up to five seconds. The
        // browse dialog is itself a modal widget but no QMessageBox, so the cast passes over it.
        QMessageBox* box = nullptr;
        (void)QTest::qWaitFor(
            [&] { return (box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) != nullptr; }, 5000);
        ASSERT_NE(box, nullptr) << "the typed name was taken";
        refusal = box->text().toStdString();
        box->accept();
      });
      QTest::keyClick(name, Qt::Key_Return);
      // The key press has returned, so the refusal box is closed. The dialog's state is noted
      // first and the dialog is then rejected, or the click on the browse button would not return.
      keptOpen = open->isVisible();
      open->reject();
    });
    kx::testing::Click(&d, "btnOpenHeader2");
    EXPECT_EQ(slots->currentIndex(), 2);
    EXPECT_EQ(slots->currentData().toString().toStdString(), mine);
    EXPECT_EQ(slots->currentText(), caption);
  }));
  EXPECT_NE(refusal.find("Missing.kxc"), std::string::npos) << refusal;
  EXPECT_TRUE(keptOpen) << "the dialog stays open on a name that names no file";
  EXPECT_EQ(Key("User", "CoverHeaderFile2"), mine);
}

// ---- Sounds ----

// The 16-bit samples of a wave file's data chunk.
std::vector<int16_t> WaveSamples(const std::string& file) {
  // A file that does not exist yet gives no bytes, so the loop is skipped and the result is empty.
  // The playback test relies on this when it polls before the device has written anything.
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples;
  // Chunks start after the 12 bytes of the RIFF header. Each has a 4-byte name and a 4-byte size
  // before its data, so a chunk is looked at only if those 8 bytes are there.
  for (size_t at = 12; at + 8 <= bytes.size();) {
    uint32_t size = 0;
    std::memcpy(&size, bytes.data() + at + 4, 4);
    if (bytes.compare(at, 4, "data") == 0) {
      // The size is cut to the bytes really present, because the file may still be growing while
      // it is read. Half a sample at the end is dropped by the division by two.
      size = static_cast<uint32_t>(std::min<size_t>(size, bytes.size() - at - 8));
      samples.resize(size / 2);
      std::memcpy(samples.data(), bytes.data() + at + 8, samples.size() * 2);
      break;
    }
    // Chunk data is padded to an even length: a chunk of 5 bytes takes 8 + 5 + 1 = 14 in the file.
    // Without the padding byte the next name would be read one byte off.
    at += 8 + size + (size & 1);
  }
  return samples;
}

// A 440 Hz tone of 0.3 s at 11025 Hz, 16-bit mono, made by sox.
std::string ToneFile(const std::string& folder) {
  // The folder has to end with a slash, since the name is simply appended. The sox program must be
  // installed; if it fails, the check reports it and the path is still returned.
  const std::string file = folder + "tone.wav";
  EXPECT_EQ(std::system(("sox -n -r 11025 -c 1 -b 16 -e signed " + file + " synth 0.3 sine 440 vol 0.5").c_str()), 0);
  return file;
}

TEST_F(ProgramPagesTest, ADoubleClickPlaysTheEventsFileOnTheSoundDevice) {
  const std::string played = other_.path() + "/played.wav";
  // The output is sent to a file, which lets the test compare what was played sample by sample.
  // The variable is set before the wave functions are bound.
  platform::testing::ScopedEnv output{"KX_AUDIO_OUTPUT", "file:" + played};
  ASSERT_TRUE(kx::BindWaveExports());
  const std::string tone = ToneFile(folder_.path());
  folder_.Write("movrafax.ini", "[Sounds]\nSound9=" + tone + "\n");
  auto dialog = ShowPage("shSnd0", host_);
  auto* list = dialog->findChild<QListWidget*>("CheckListBox1");
  ASSERT_NE(list, nullptr);
  int row = -1;
  // The list follows kSoundEventOrder, so event 9 is found by searching and its row need not be 9.
  // If the event is not in the order, row stays -1 and the check below stops the test.
  for (size_t i = 0; i < kSoundEventOrder.size(); ++i)
    if (kSoundEventOrder[i] == 9) row = static_cast<int>(i);
  ASSERT_GE(row, 0);
  // The item is scrolled into view first, or its centre could lie outside the viewport and the
  // clicks would miss it.
  list->scrollToItem(list->item(row));
  const QPoint centre = list->visualItemRect(list->item(row)).center();
  // The view takes a double click on the item it was pressed on.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
  const std::vector<int16_t> expected = WaveSamples(tone);
  // 0.3 s at 11025 Hz is about 3307 samples. A much shorter result means the tone was not made,
  // and the comparison below would prove little.
  ASSERT_GT(expected.size(), 3000u);
  ASSERT_TRUE(QTest::qWaitFor([&] { return WaveSamples(played).size() >= expected.size(); }, 20000));
  kx::StopSoundFile();
  const std::vector<int16_t> heard = WaveSamples(played);
  // At the device's own rate the samples pass one sample late.
  ASSERT_GE(heard.size(), expected.size());
  // heard[1] is compared with expected[0], heard[2] with expected[1], and so on. The loop ends one
  // early because heard may be no longer than expected, and heard[i + 1] would then run past its
  // end.
  for (size_t i = 0; i + 1 < expected.size(); ++i) ASSERT_EQ(heard[i + 1], expected[i]) << "sample " << i;
  dialog->reject();
}

TEST_F(ProgramPagesTest, TheSoundBrowseChoosesTheEventsFile) {
  const std::string tone = ToneFile(folder_.path());
  ASSERT_TRUE(SaveThroughDialog([&](TParamDialog& d) {
    auto* events = C<QComboBox>(d, "cbSound");
    int row = -1;
    for (size_t i = 0; i < kSoundEventOrder.size(); ++i)
      if (kSoundEventOrder[i] == 21) row = static_cast<int>(i);
    // Setting the index from code does not emit activated(), which Qt sends only for a user's
    // choice, so the signal is emitted by hand for the page to load the event.
    events->setCurrentIndex(row);
    Q_EMIT events->activated(row);
    AnswerOpenDialog(QString::fromStdString(tone));
    kx::testing::Click(&d, "btnSound");
    auto* file = C<QLineEdit>(d, "edSound");
    // The edit may show a shortened path and keep the full one in its tooltip, so the tooltip is
    // preferred when there is one.
    EXPECT_EQ((file->toolTip().isEmpty() ? file->text() : file->toolTip()).toStdString(), tone);
  }));
  EXPECT_EQ(Key("Sounds", "Sound21"), tone);
}

// ---- Service mode ----

TEST_F(ProgramPagesTest, TheServiceBoxAsksTheHelperAndARefusalUnticksIt) {
  // WinVersion is process-wide, so the old value is kept and put back after the loop.
  const uint16_t version = kx::WinVersion;
  kx::WinVersion = 3;
  const std::string bin = other_.path() + "/bin", asked = other_.path() + "/asked", answer = other_.path() + "/answer";
  fs::create_directories(bin);
  // pkexec's stand-in writes down what it is asked and exits as told.
  std::ofstream(bin + "/pkexec") << "#!/bin/sh\necho \"$*\" >> '" + asked + "'\nexit $(cat '" + answer + "')\n";
  fs::permissions(bin + "/pkexec", fs::perms::owner_all);
  platform::testing::ScopedEnv path{"PATH", bin + ":" + std::getenv("PATH")};
  // A refusal (126) must leave NTService at 1, untick the box and show one message. Consent (0)
  // must store 3, keep the tick and show nothing. The script reads its exit code from a file, so
  // one script serves both rows.
  const struct {
    int answer;  // 126: the user dismissed the password prompt
    const char* stored;
    bool ticked;
    size_t boxes;
  } cases[] = {{126, "1", false, 1}, {0, "3", true, 0}};
  for (const auto& c : cases) {
    std::ofstream(answer) << c.answer;
    // The script appends to this file and only its first line is read, so the request of the
    // previous row has to go first.
    fs::remove(asked);
    const std::string file = "[MovraDrv]\nNTService=1\n[User]\nAutoRun=1\n";
    folder_.Write("movrafax.ini", file);
    WT_ReadParam();
    boxes.clear();
    Open(file);
    Show("shMisc2");
    auto* service = C<QCheckBox>("cbRunService");
    ASSERT_TRUE(service->isEnabled());
    EXPECT_FALSE(service->isChecked());
    service->setChecked(true);
    dialog_->accept();
    // The dialog is accepted even when the helper is refused: the refusal concerns the service box
    // alone.
    EXPECT_EQ(dialog_->result(), QDialog::Accepted) << "the other values are stored";
    EXPECT_EQ(Key("MovraDrv", "NTService"), c.stored) << c.answer;
    EXPECT_EQ(service->isChecked(), c.ticked) << c.answer;
    EXPECT_EQ(boxes.size(), c.boxes) << c.answer;
    std::ifstream in(asked);
    std::string request;
    std::getline(in, request);
    EXPECT_EQ(request, std::string(KX_PROGRAM_DIR) + "/kxelevation service-install-auto") << "autostart: at boot";
    // The engine starts in the mode stored.
    EngineLine();
    // The mode is compared with the number stored in the ini, so after a refusal the engine must
    // still come up with 1.
    ReadStartSettings();
    EXPECT_EQ(gEngine.settings.ntService, std::stoi(c.stored)) << c.answer;
  }
  kx::WinVersion = version;
}

// ---- Grabs ----

TEST_F(ProgramPagesTest, TheNewPagesShowInBothLanguages) {
  fs::copy_file(std::string(KX_PROGRAM_DIR) + "/English.lng", folder_.path() + "English.lng");
  NoteLanguageFiles();
  // The language is set before each dialog is built, so that its captions are made in that
  // language. The loop ends in English; the fixture's destructor returns to Russian.
  for (const char* language : {"Russian", "English"}) {
    UseLanguage(language);
    for (const char* page : {"shFol0", "shMisc0", "shMisc2", "shHeader2", "shTr1"}) {
      auto dialog = ShowPage(page, host_);
      Grab(*dialog, page);
      dialog->reject();
    }
    // This test opens no telephony, so the editor is grabbed with no location in it, a state the
    // location tests do not show.
    TLocationEditor editor;
    editor.resize(640, 360);
    editor.show();
    QApplication::processEvents();
    for (QLabel* label : editor.findChildren<QLabel*>()) EXPECT_FALSE(label->text().startsWith("?")) << language;
    EXPECT_FALSE(kx::testing::SaveGrab(editor, std::string("location_editor_empty_") + language).empty());
  }
}

}  // namespace
}  // namespace movrafax
