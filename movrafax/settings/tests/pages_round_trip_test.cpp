// The pages that own their values: what they load from movrafax.ini and the rules file, what
// they store back, and that the engine's own readers take what they stored.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "client/common/lang_unit.h"
#include "client/common/tests/private_cups.h"
#include "client/common/tests/widgets_test_support.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/rules/message_rules.h"
#include "kxdrv32/core/settings/engine_settings.h"
#include "movrafax/library_binding.h"
#include "movrafax/settings/pages/page_receipt.h"
#include "platform/keys/virtual_keys.h"
#include "client/common/printers.h"
#include "movrafax/line_settings.h"
#include "movrafax/modem_list.h"
#include "movrafax/program_settings.h"
#include "movrafax/settings/pages/message_rule_file.h"
#include "movrafax/settings/pages/page_email_delivery.h"
#include "movrafax/settings/pages/page_fax_header.h"
#include "movrafax/settings/pages/page_editors.h"
#include "movrafax/settings/pages/page_engine_life.h"
#include "movrafax/settings/pages/page_hot_keys.h"
#include "movrafax/settings/pages/page_file_naming.h"
#include "movrafax/settings/pages/page_sounds.h"
#include "movrafax/settings/param_dialog.h"
#include "movrafax/settings/tests/page_fixture.h"
#include "movrafax/settings/settings_host.h"
#include "movrafax/tests/settings_fixture.h"
#include "platform/clock/clock.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini.h"
#include "platform/testing/test_env.h"

namespace movrafax {
namespace {

// Adds to PagesFixture a list with one voice modem, the bound core library and access to the
// message rules file. The constructor opens no dialog: a test writes its movrafax.ini and rules
// first and then calls SaveThroughDialog, which loads the line settings and builds a new dialog on
// every call. A second call in the same test therefore sees what the first one stored.
class PagesRoundTripTest : public testing::PagesFixture {
 protected:
  PagesRoundTripTest() {
    LoadModems();
    kx::ProgramPath = std::string(KX_PROGRAM_DIR) + "/";
    // The result is kept instead of asserted, because a fatal gtest assertion cannot be used in a
    // constructor. The tests that work with a scrambled password check bound_ before anything
    // else.
    bound_ = WT_BindCore(kx::ProgramPath);
  }

  std::string RulePath() const { return folder_.path() + "Service/incalls.kxt"; }
  // Takes UTF-8 text and leaves CP1251 bytes on the disk. The folder is made first, since an
  // ofstream does not create one, and binary mode keeps the "\r\n" ends as given. The stream is a
  // temporary, so the file is complete and closed when the method returns.
  void WriteRules(const std::string& text) {
    std::filesystem::create_directories(folder_.path() + "Service");
    std::ofstream(RulePath(), std::ios::binary) << platform::Utf8ToCp1251(text);
  }
  // Returns the file's raw bytes, still in CP1251, so a comparison with Cyrillic text has to pass
  // the expected text through Utf8ToCp1251. A file that does not exist gives an empty string.
  std::string Rules() const {
    std::ifstream in(RulePath(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  bool bound_ = false;
};

// A mail rule with both addresses filled in. OK refuses a switched-on mail rule whose address is
// not one, so a test that wants OK to succeed with the rule on needs a complete rule like this.
constexpr const char* kMailRule =
    "[FILTER1]\r\nSource=LastSession\r\nMsgType=fax\r\nTarget=SendMailNotice\r\nTargetText=x\r\n"
    "TargetToAddress=office@example.org\r\nTargetFromAddress=fax@example.org\r\n";

// Opens the dialog on a file full of unusual values, changes nothing and presses OK, so a
// difference between file and result comes from the pages' own loading and storing. Four values
// are expected to change: InpFileNameFormat 128 to 64, FaxBatchDateMode 7 to 1, AutoPrint 7 to 2
// and PrintCard 1 to 0. LineLocationID and SchedPurgeCycle are not in the input and appear as -1.
TEST_F(PagesRoundTripTest, NonDefaultKeysComeBackUnchangedButForTheNormalisations) {
  ASSERT_TRUE(bound_);
  std::string stored;
  // The file keeps the password in its encoded form, so the test has to produce that form before
  // it can write the section. The same text is compared again after OK.
  ASSERT_TRUE(EncodePassword("pass word", stored));
  folder_.Write("movrafax.ini",
                "[Send]\r\nPrintFileNameFormat=19\r\nPrintFileNameSubstrs=\" copy\"\r\nDateFormat=dd-MM-yyyy\r\n"
                "AutoShutDown=0\r\nAppendNewFile=0\r\nShowFullNumber=0\r\n"
                "[Receive]\r\nInpFileNameFormat=128\r\nDateFormat=MM-dd-yyyy\r\n"
                "[History]\r\nSaveAddr=0\r\nUseWizard=0\r\nFaxBatchName=Факсы\r\nUseFaxBatchDate=1\r\n"
                "FaxBatchDateMode=7\r\n"
                "[Send1]\r\nWaitAnswer=77\r\nOptions=7\r\nTranslateNumber=0\r\n"
                "[User]\r\nHeaderOff=1\r\nHeaderLanguage=1\r\nShortHeader=30\r\n"
                "[MovraDrv1]\r\nFirstLine=0\r\n"
                "[Print]\r\nAutoPrint=7\r\nPrintCard=1\r\nQuickPrint=0\r\nAutoPrintScale=55\r\n"
                "[EMail]\r\nInetPresent=1\r\nSMTPHostName=mail.example.org\r\nSMTPPort=465\r\nEMailOption=7\r\n"
                "EMailRepInterval=600\r\nEMailMaxAtt=4\r\nSMTPLogin=fax@example.org\r\nSMTPPassword=" +
                    stored + "\r\nSMTPOption=1\r\nSMTPSSL=1\r\n");
  // EMailOption=7 includes the 2 that ticking cbEM_ExecTask stores, so the rule counts as switched
  // on here and its addresses have to pass the rule page's check.
  WriteRules(kMailRule);
  ASSERT_TRUE(SaveThroughDialog([](TParamDialog&) {})) << (boxes.empty() ? "" : boxes[0]);
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } rows[] = {
      {"Send", "PrintFileNameFormat", "19"},
      {"Send", "DateFormat", "dd-MM-yyyy"},
      {"Send", "AutoShutDown", "0"},
      {"Send", "AppendNewFile", "0"},
      {"Send", "ShowFullNumber", "0"},
      {"Receive", "InpFileNameFormat", "64"},  // only separate numbering: the running number
      {"Receive", "DateFormat", "MM-dd-yyyy"},
      {"History", "SaveAddr", "0"},
      {"History", "UseWizard", "0"},
      {"History", "FaxBatchName", "Факсы"},
      {"History", "UseFaxBatchDate", "1"},
      {"History", "FaxBatchDateMode", "1"},  // beyond the list: its last item
      {"Send1", "WaitAnswer", "77"},
      {"Send1", "Options", "7"},
      {"Send1", "TranslateNumber", "0"},
      {"Send1", "LineLocationID", "-1"},
      {"User", "HeaderOff", "1"},
      {"User", "HeaderLanguage", "1"},
      {"User", "ShortHeader", "30"},
      {"MovraDrv1", "FirstLine", "0"},
      {"Print", "AutoPrint", "2"},  // an unknown fitting splits into pages
      {"Print", "PrintCard", "0"},
      {"Print", "QuickPrint", "0"},
      {"Print", "AutoPrintScale", "55"},
      {"History", "SchedPurgeCycle", "-1"},
      {"EMail", "SMTPHostName", "mail.example.org"},
      {"EMail", "SMTPPort", "465"},
      {"EMail", "EMailOption", "7"},
      {"EMail", "EMailRepInterval", "600"},
      {"EMail", "EMailMaxAtt", "4"},
      {"EMail", "SMTPLogin", "fax@example.org"},
      {"EMail", "SMTPOption", "1"},
      {"EMail", "SMTPSSL", "1"},
  };
  // Key answers "<absent>" for a key that is not in the file, so a row fails both on a wrong value
  // and on a key the pages did not write.
  for (const auto& row : rows) EXPECT_EQ(Key(row.section, row.key), row.value) << row.section << " " << row.key;
  EXPECT_EQ(Key("EMail", "SMTPPassword"), stored) << "an unchanged password is not written again";
  // The blanks of the removed text survive the reader: the file holds it quoted.
  EXPECT_NE(Ini().find("PrintFileNameSubstrs=\" copy\""), std::string::npos) << Ini();
  // The quotes belong to the file's syntax, not to the value: reading gives the blank and the word
  // without them. Unquoted, the leading blank would be lost.
  EXPECT_EQ(LoadFileNaming().PrintFileNameSubstrs, " copy");

  LineContext* ctx = EngineLine();
  EXPECT_EQ(gEngine.settings.inpFileNameFormat, 64);
  EXPECT_EQ(std::string(gEngine.settings.dateFormat), "MM-dd-yyyy");
  EXPECT_EQ(gEngine.settings.eMailOption, 7);
  EXPECT_EQ(gEngine.settings.smtpPort, 465);
  EXPECT_EQ(gEngine.settings.smtpOption, 1);
  EXPECT_EQ(std::string(gEngine.settings.smtpHostName), "mail.example.org");
  EXPECT_EQ(ctx->settings.options, 7);
  EXPECT_EQ(ctx->settings.firstLine, 0);
}

TEST_F(PagesRoundTripTest, AnEmptyMailSectionLoadsTheDefaultsAndTheLocalNetwork) {
  // The file exists but has no [EMail] section, so what the mail page shows comes from its
  // defaults.
  folder_.Write("movrafax.ini", "[Send]\r\nRepeat=25\r\n");
  ASSERT_TRUE(SaveThroughDialog([&](TParamDialog& d) {
    EXPECT_EQ(C<QLineEdit>(d, "edPort")->text(), "25");
    EXPECT_EQ(C<QSpinBox>(d, "seEMailRepInterval")->value(), 3);
    EXPECT_EQ(C<QSpinBox>(d, "seEMailMaxAtt")->value(), 10);
    EXPECT_FALSE(C<QCheckBox>(d, "cbAut")->isChecked());
    // The local network is the chosen way out, which leaves the list of dial-up entries disabled.
    // InetPresent is then stored as 1.
    EXPECT_TRUE(C<QRadioButton>(d, "rbViaNet")->isChecked());
    EXPECT_FALSE(C<QComboBox>(d, "cbRasEntries")->isEnabled());
  }));
  EXPECT_EQ(Key("EMail", "InetPresent"), "1");
  EXPECT_EQ(Key("EMail", "SMTPPort"), "25");
  // The page and the file use different units: the box shows 3 and the key stores 180, a factor of
  // 60. The 600 of the test above corresponds to 10 in the box and so comes back unchanged.
  EXPECT_EQ(Key("EMail", "EMailRepInterval"), "180");
  EXPECT_EQ(Key("EMail", "EMailMaxAtt"), "10");
}

TEST_F(PagesRoundTripTest, ATypedPasswordIsStoredScrambledAndComesBackWhole) {
  ASSERT_TRUE(bound_);
  const std::string password = "Пароль-31-знак_abcdefghijklmnop";
  // The length is counted on a QString because std::string counts UTF-8 bytes. The ten Cyrillic
  // letters take two bytes each, so the same password is 41 bytes long but 31 characters.
  ASSERT_EQ(QString::fromStdString(password).size(), 31);
  ASSERT_TRUE(SaveThroughDialog([&](TParamDialog& d) {
    C<QLineEdit>(d, "edSMTP")->setText("smtp.example.net");
    // The click matters: Qt emits clicked() for it but not for setChecked(). Nothing else in this
    // edit touches SSL or the port, so the SMTPSSL=1 and SMTPPort=465 checked below follow from
    // ticking the login; without a login the defaults test stores port 25.
    QTest::mouseClick(C<QCheckBox>(d, "cbAut"), Qt::LeftButton);
    C<QLineEdit>(d, "edAutLogin")->setText("user");
    C<QLineEdit>(d, "edAutPassword")->setText(QString::fromStdString(password));
  }));
  const std::string stored = Key("EMail", "SMTPPassword");
  EXPECT_FALSE(stored.empty());
  EXPECT_EQ(stored.find("abcdefghijklmnop"), std::string::npos) << "the password is not kept as typed";
  EXPECT_EQ(Key("EMail", "SMTPSSL"), "1") << "a login travels only over an encrypted connection";
  EXPECT_EQ(Key("EMail", "SMTPPort"), "465");
  struct stat st {};
  ASSERT_EQ(stat(IniPath().c_str(), &st), 0);
  // The mask drops the file type bits of st_mode and leaves the permissions, which must be read
  // and write for the owner and nothing for group and others.
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "a file with passwords is its owner's only";
  // The page's loader undoes the scrambling, and the Cyrillic letters and the full 31 characters
  // must survive the trip.
  EXPECT_EQ(LoadEmailDelivery().SMTPPassword, password);
  // EngineLine is called inside the condition for its effect: it must fill gEngine before
  // smtpPassword is read, and the conditional operator guarantees that order. The engine's
  // settings hold the scrambled text as stored, not the typed password.
  EXPECT_EQ(std::string(EngineLine() ? gEngine.settings.smtpPassword : ""), stored);
}

TEST_F(PagesRoundTripTest, UntickingSslWithALoginAsksAndNoKeepsIt) {
  folder_.Write("movrafax.ini", "[EMail]\r\nSMTPOption=1\r\nSMTPSSL=1\r\nSMTPPort=465\r\n");
  // The answer is set before the dialog runs, because the question comes up in the middle of the
  // click inside the edit.
  answer = kx::mrNo;
  ASSERT_TRUE(SaveThroughDialog([&](TParamDialog& d) {
    // Qt clears the box before it reports the click, so with the answer No the page has to put the
    // tick back. The port must stay at 465 as well, which the checks after OK confirm.
    QTest::mouseClick(C<QCheckBox>(d, "cbSSL"), Qt::LeftButton);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(C<QCheckBox>(d, "cbSSL")->isChecked());
  }));
  EXPECT_EQ(Key("EMail", "SMTPSSL"), "1");
  EXPECT_EQ(Key("EMail", "SMTPPort"), "465");
}

// A plain login is off unless the user ticks it, and a choice only for a login without SSL.
TEST_F(PagesRoundTripTest, APlainLoginIsOffUntilTickedAndAChoiceOnlyWithoutSsl) {
  // A login with SSL already on is the state in which the plain login is neither ticked nor
  // available. The test then goes through the other two states: a login without SSL, and no login.
  folder_.Write("movrafax.ini", "[EMail]\r\nSMTPOption=1\r\nSMTPSSL=1\r\nSMTPPort=465\r\n");
  answer = kx::mrYes;
  ASSERT_TRUE(SaveThroughDialog([&](TParamDialog& d) {
    auto* plain = C<QCheckBox>(d, "cbPlainAuth");
    EXPECT_FALSE(plain->isChecked());
    EXPECT_FALSE(plain->isEnabled()) << "SSL is required";
    EXPECT_FALSE(C<QLabel>(d, "lbPlainAuthWarn")->text().isEmpty());
    QTest::mouseClick(C<QCheckBox>(d, "cbSSL"), Qt::LeftButton);
    // Fatal on purpose: a click on a disabled box does nothing, and the failure would then show up
    // far from its cause. Inside the lambda the assertion leaves the lambda alone, and
    // SaveThroughDialog still goes on to OK.
    ASSERT_TRUE(plain->isEnabled());
    QTest::mouseClick(plain, Qt::LeftButton);
  }));
  EXPECT_EQ(Key("EMail", "SMTPSSL"), "0");
  EXPECT_EQ(Key("EMail", "SMTPPlainAuth"), "1");
  EXPECT_TRUE(LoadEmailDelivery().SMTPPlainAuth);
  // The second dialog loads what the first one stored, SMTPSSL=0 with SMTPPlainAuth=1, so the tick
  // has to come from the file. The click on cbAut then takes the login away.
  ASSERT_TRUE(SaveThroughDialog([&](TParamDialog& d) {
    EXPECT_TRUE(C<QCheckBox>(d, "cbPlainAuth")->isChecked());
    QTest::mouseClick(C<QCheckBox>(d, "cbAut"), Qt::LeftButton);
    EXPECT_FALSE(C<QCheckBox>(d, "cbPlainAuth")->isEnabled()) << "no login, nothing to allow";
  }));
}

TEST_F(PagesRoundTripTest, HeaderSlotFiveOverlaidOnATransparentGroundStoresItsModeWord) {
  // Starting from ShortHeader=0 makes sure that the 29 checked below is composed by the page from
  // the three choices and is not left over from the file.
  folder_.Write("movrafax.ini", "[User]\r\nShortHeader=0\r\n");
  ASSERT_TRUE(SaveThroughDialog([&](TParamDialog& d) {
    C<QComboBox>(d, "cbHeaders")->setCurrentIndex(5);
    C<QRadioButton>(d, "rbOverlay1")->setChecked(true);
    C<QCheckBox>(d, "cbTransparentBg1")->setChecked(true);
  }));
  // The edit touches no language control: choosing slot 5 in the one list of templates settles
  // HeaderLanguage as well as its share of ShortHeader.
  EXPECT_EQ(Key("User", "HeaderLanguage"), "1");
  EXPECT_EQ(Key("User", "ShortHeader"), "29");
  // The global has to carry the new word too. If the page updated the file alone, a later write
  // from the old global would put the 0 back.
  EXPECT_EQ(ShortHeader, 29) << "the model writes the word again later";
}

TEST_F(PagesRoundTripTest, WithTheHeaderOffItsTemplateControlsAreOff) {
  ASSERT_TRUE(SaveThroughDialog([&](TParamDialog& d) {
    C<QCheckBox>(d, "cbHeader2")->setChecked(false);
    // The controls are of several classes, so they are looked up as plain QWidget. The list covers
    // the placing, the template, its editor button and the two text fields.
    for (const char* name : {"rbAttach1", "rbOverlay1", "cbHeaders", "btnEditHeader", "edCompany2", "edPhone2",
                             "cbTransparentBg1"})
      EXPECT_FALSE(d.findChild<QWidget*>(name)->isEnabled()) << name;
  }));
  EXPECT_EQ(Key("User", "HeaderOff"), "1");
}

// ---- Naming ----

TEST_F(PagesRoundTripTest, TheNamingSamplesAreTheEnginesDates) {
  ASSERT_TRUE(SaveThroughDialog([&](TParamDialog& d) {
    auto* in = C<QComboBox>(d, "cbDateIn");
    for (int i = 0; i < in->count(); ++i) {
      // setCurrentIndex does not emit activated(), so the sample label has to follow the current
      // index itself. Each picture in the list is then compared with what FormatDatePicture makes
      // of it for the present time.
      in->setCurrentIndex(i);
      EXPECT_EQ(C<QLabel>(d, "lbDateInEx")->text().toStdString(),
                platform::FormatDatePicture(in->itemText(i).toStdString(), platform::LocalTimeNow()));
    }
    in->setCurrentIndex(in->findText("yyyy-MM-dd"));
  }));
  // The time is taken once and used for both sides of the comparison. The expected text is built
  // with snprintf, without the formatter under test; it takes 10 characters and the terminating
  // zero.
  const platform::LocalTime t = platform::LocalTimeNow();
  char expected[32];
  std::snprintf(expected, sizeof expected, "%04d-%02d-%02d", t.year, t.month, t.day);
  // "yyyy-mm-dd" of the default pattern means the month, as the page's list entry does.
  EXPECT_EQ(platform::FormatDatePicture("yyyy-mm-dd", t), expected);
}

TEST_F(PagesRoundTripTest, TheNameRulesKeepAPartTicked) {
  // The boxes are first brought to a state with the date as the only part. Clicks then try to
  // remove the last part, and the page must answer by ticking another, so that a name never ends
  // up without parts.
  ASSERT_TRUE(SaveThroughDialog([&](TParamDialog& d) {
    auto* date = C<QCheckBox>(d, "cbRecDate");
    auto* number = C<QCheckBox>(d, "cbRecNum");
    auto* separate = C<QCheckBox>(d, "cbRecNumSep");
    C<QCheckBox>(d, "cbRecPhone")->setChecked(false);
    C<QCheckBox>(d, "cbRecCSI")->setChecked(false);
    number->setChecked(false);
    date->setChecked(true);
    QTest::mouseClick(date, Qt::LeftButton);  // the only part: the running number takes its place
    EXPECT_TRUE(number->isChecked());
    // Now the running number is the only part. Unticking it brings the date back, and with the
    // number off the choice of separate numbering is both cleared and disabled.
    QTest::mouseClick(number, Qt::LeftButton);
    EXPECT_TRUE(date->isChecked());
    EXPECT_FALSE(separate->isChecked());
    EXPECT_FALSE(separate->isEnabled());
    // The number is ticked again beside the date, which makes separate numbering available but
    // does not tick it. This is the state OK stores.
    QTest::mouseClick(number, Qt::LeftButton);
    EXPECT_TRUE(separate->isEnabled());
    auto* doc = C<QCheckBox>(d, "cbUseDocName");
    doc->setChecked(true);
    C<QCheckBox>(d, "cbExtractFileName")->setChecked(true);
    // Unticking the document name also clears the option that depends on it and disables the field
    // for the text to remove.
    QTest::mouseClick(doc, Qt::LeftButton);
    EXPECT_FALSE(C<QCheckBox>(d, "cbExtractFileName")->isChecked());
    EXPECT_FALSE(C<QLineEdit>(d, "edDelText")->isEnabled());
  }));
  // The parts are bits added into one number. Separate numbering was left off, so the number's
  // share is kInNumber alone.
  EXPECT_EQ(Key("Receive", "InpFileNameFormat"), std::to_string(kInDate | kInNumber));
}

TEST_F(PagesRoundTripTest, TheDateListHoldsEachPictureOnce) {
  // The picture passed in has slashes, which cannot stand in a file name. It appears as dd-MM-yyyy
  // at the head of the list and is not repeated among the fixed pictures, which leaves three
  // entries.
  const std::vector<std::string> items = AvailableDateFormats("dd/MM/yyyy");
  EXPECT_EQ(items, (std::vector<std::string>{"dd-MM-yyyy", "yyyy-MM-dd", "MM-dd-yyyy"}));
  // A stored yyyy-mm-dd finds the entry yyyy-MM-dd at index 1, although the month is written in
  // small letters. An empty picture falls back to the default, which is at index 0.
  EXPECT_EQ(DateFormatIndex(items, "yyyy-mm-dd", "dd/MM/yyyy"), 1);
  EXPECT_EQ(DateFormatIndex(items, "", "dd/MM/yyyy"), 0);
  EXPECT_EQ(BatchNameSample("Пакет", true, false, 0, ".tif"), "Пакет.tif");
}

// ---- Message rules ----

constexpr const char* kThreeRules =
    "; правила\r\n"
    "[FILTER1]\r\nSource=LastSession\r\nMsgType=fax\r\nMsgOption=New\r\nPhone=All\r\nFaxID=All\r\n"
    "UserIdentif=All\r\nTargetFromName=MovraFax\r\nTarget=SendMailNotice\r\nTargetText=old\r\n"
    "TargetSubj=s\r\nTargetToAddress=\r\nTargetFromAddress=\r\nTargetPhone=+7 (495) 1\r\n"
    "[FILTER2]\r\nSource=LastSession\r\nMsgType=voice\r\nTarget=Exec\r\nTargetPath=\"/opt/my tools/notify\" %NP\r\n"
    "[FILTER3]\r\nSource=LastSession\r\nMsgType=fax\r\nTarget=Copy\r\nTargetPath=/srv/fax/\r\n";

TEST_F(PagesRoundTripTest, TheFirstRuleIsEditedAndTheOthersStayByteForByte) {
  WriteRules(kThreeRules);
  const std::string before = Rules();
  // All bytes from the second rule's heading to the end of the file. They must be identical after
  // the save, including the quoted path with its blank and the CRLF ends.
  const std::string tail = before.substr(before.find("[FILTER2]"));
  ASSERT_TRUE(SaveThroughDialog([&](TParamDialog& d) {
    C<QCheckBox>(d, "cbEM_ExecTask")->setChecked(true);
    C<QLineEdit>(d, "edEMailFrom")->setText("fax@example.org");
    C<QLineEdit>(d, "edEMail_ICQ")->setText("boss@example.org");
    C<QCheckBox>(d, "cbAttach")->setChecked(true);
    C<QLineEdit>(d, "edBodyText")->setText("first");
  }));
  const std::string after = Rules();
  ASSERT_NE(after.find("[FILTER2]"), std::string::npos);
  EXPECT_EQ(after.substr(after.find("[FILTER2]")), tail);
  // The comment line above the first section belongs to no rule, yet it has to survive the
  // rewriting of that section. The expected text is converted because Rules returns CP1251.
  EXPECT_EQ(after.substr(0, after.find("[FILTER1]")), platform::Utf8ToCp1251("; правила\r\n"));
  // Ticking cbAttach changes the action itself: SendMailNotice becomes SendMailSource, the mail
  // that carries the fax file. The TargetPhone line of the old section is dropped in the same
  // rewrite.
  EXPECT_NE(after.find("Target=SendMailSource\r\n"), std::string::npos);
  EXPECT_EQ(after.find("TargetPhone="), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat(RulePath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The engine's reader takes all three rules, the first as mailed with its file.
  const RuleFile parsed = ParseRuleText(after);
  // The count is fatal because the next lines index into the rules. Three rules and no error lines
  // mean that the engine's parser accepts the edited section together with the untouched ones.
  ASSERT_EQ(parsed.rules.size(), 3u);
  EXPECT_TRUE(parsed.rules[0].actions[0].bits & kActSendMailSource);
  EXPECT_EQ(parsed.rules[0].actions[0].toAddress, "boss@example.org");
  EXPECT_EQ(parsed.rules[0].actions[0].text, "first");
  EXPECT_TRUE(parsed.errorLines.empty());
  // No [EMail] section was written beforehand; the 2 comes from ticking cbEM_ExecTask, and the
  // engine looks at that bit in EMailOption.
  EXPECT_EQ(Key("EMail", "EMailOption"), "2");
}

TEST_F(PagesRoundTripTest, AThreeLineBodyIsThreeTextLinesWhereTheOldOnesWere) {
  // Works on the rule file class directly, without the dialog: Open, then LoadRule to fill the
  // shown rule, then StoreRule to put it back into the lines held in memory.
  TMessageRuleFile file;
  WriteRules(kThreeRules);
  ASSERT_TRUE(file.Open(RulePath(), kRuleMail, nullptr));
  TShownRule rule;
  ASSERT_TRUE(file.LoadRule(rule));
  rule.body = {"one", "two", "three"};
  ASSERT_TRUE(file.StoreRule(rule, "c", nullptr));
  const std::vector<std::string>& lines = file.lines();
  // The old section has one line, TargetText=old, right after Target. The three new lines must
  // take its place in order, because the order of the TargetText lines is the order of the text.
  const auto at = std::find(lines.begin(), lines.end(), "TargetText=one");
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(*(at - 1), "Target=SendMailNotice");
  EXPECT_EQ(*(at + 1), "TargetText=two");
  EXPECT_EQ(*(at + 2), "TargetText=three");
  // A body line with an opening bracket is refused, and the offending line is handed back through
  // the last argument. Callers that do not need it pass nullptr, as the successful store above
  // does.
  rule.body = {"a [b"};
  std::string refused;
  EXPECT_FALSE(file.StoreRule(rule, "c", &refused));
  EXPECT_EQ(refused, "a [b");
}

TEST_F(PagesRoundTripTest, FromMailToAFolderWritesCopyAndTheFolderWithItsSeparator) {
  WriteRules(kThreeRules);
  ASSERT_TRUE(SaveThroughDialog([&](TParamDialog& d) {
    auto* action = C<QComboBox>(d, "cbAction");
    // The action is found by its code, not by its position or caption, so the test holds for any
    // order or language of the list. The edit does not tick cbEM_ExecTask, yet the rule is still
    // written.
    action->setCurrentIndex(action->findData(kRuleFolder));
    C<QLineEdit>(d, "edCopyFolder")->setText("/srv/in");
  }));
  // The search is limited to the first rule on purpose. The third rule already has Target=Copy, so
  // a search through the whole file would succeed even if the first rule had not changed.
  const std::string section = Rules().substr(0, Rules().find("[FILTER2]"));
  EXPECT_NE(section.find("Target=Copy\r\n"), std::string::npos) << section;
  // The typed folder /srv/in gets its closing separator when stored, giving /srv/in/.
  EXPECT_NE(section.find("TargetPath=/srv/in/\r\n"), std::string::npos) << section;
  for (const char* gone : {"TargetFromName", "TargetText", "TargetSubj", "TargetToAddress", "TargetFromAddress"})
    EXPECT_EQ(section.find(gone), std::string::npos) << gone;
}

TEST_F(PagesRoundTripTest, AProgramRuleShowsItsProgramAndKeepsItsArguments) {
  // The quotes keep the blank in "my tools" inside the program's path. The page splits the value
  // there: the path without quotes goes to one field, the rest to the other, and storing joins
  // them with the quotes put back.
  WriteRules("[FILTER1]\r\nMsgType=fax\r\nTarget=Exec\r\nTargetPath=\"/opt/my tools/notify\" %NP %Len\r\n");
  ASSERT_TRUE(SaveThroughDialog([&](TParamDialog& d) {
    EXPECT_EQ(C<QComboBox>(d, "cbAction")->currentData().toInt(), kRuleExec);
    EXPECT_EQ(C<QLineEdit>(d, "edExecAppl")->text(), "/opt/my tools/notify");
    EXPECT_EQ(C<QLineEdit>(d, "edExecPar")->text(), "%NP %Len");
  }));
  EXPECT_NE(Rules().find("TargetPath=\"/opt/my tools/notify\" %NP %Len\r\n"), std::string::npos) << Rules();
}

TEST_F(PagesRoundTripTest, OkWithAMailRuleWithoutAnAddressStaysOnTheRulePage) {
  WriteRules(kThreeRules);
  EXPECT_FALSE(SaveThroughDialog([&](TParamDialog& d) {
    C<QCheckBox>(d, "cbEM_ExecTask")->setChecked(true);
    C<QLineEdit>(d, "edEMailFrom")->setText("fax@example.org");
    // The word has no @, so it does not pass as a mail address. The rule is switched on, which
    // makes the page insist on one.
    C<QLineEdit>(d, "edEMail_ICQ")->setText("boss");
  }));
  // SaveThroughDialog notes the active page after OK was refused, so this shows that the dialog
  // moved to the rule page by itself; the edit selected no page.
  EXPECT_EQ(shownPage_, "shFwd0b");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("E-mail"), std::string::npos);
  // The refusal must come before any writing: the rules file still has exactly the bytes the test
  // wrote.
  EXPECT_EQ(Rules(), platform::Utf8ToCp1251(kThreeRules)) << "nothing stored";
}

TEST_F(PagesRoundTripTest, AMissingRulesFileIsCreatedWithAMailRule) {
  // WriteRules is not called, so the page has no rule to load and shows its defaults. OK accepts
  // the empty address because the rule is not switched on, and the defaults are stored as one
  // rule.
  ASSERT_TRUE(SaveThroughDialog([&](TParamDialog& d) {
    EXPECT_EQ(C<QComboBox>(d, "cbAction")->currentData().toInt(), kRuleMail);
    EXPECT_EQ(C<QLineEdit>(d, "edSubject")->text(), kDefaultRuleText);
    EXPECT_EQ(C<QLineEdit>(d, "edNameFrom")->text(), "MovraFax");
  }));
  const RuleFile parsed = ParseRuleText(Rules());
  ASSERT_EQ(parsed.rules.size(), 1u);
  EXPECT_TRUE(parsed.rules[0].actions[0].bits & kActSendMailNotice);
}

}  // namespace
}  // namespace movrafax

namespace movrafax {
namespace {

// Each page in both languages, grabbed for a look; no text of a page is left as its key.
TEST_F(PagesRoundTripTest, ThePagesShowInBothLanguages) {
  WriteRules(kThreeRules);
  const char* pages[] = {"shTr0", "shTr1", "shTr1a", "shFol3", "shHeader2", "shFwd0b", "shFwd0a", "shPurge", "shSCut", "shMisc0", "shSnd0", "shMisc2", "shMisc1", "shFol2", "shPrint", "shPrintTT"};
  for (const char* language : {"Russian", "English"}) {
    // The language is global state and the dialog takes its texts from it, so it is set before the
    // dialog is built, and a new dialog is built for each language. English also needs its
    // language file opened.
    kx::LanguageName = language;
    kx::SetLanguageFlags();
    if (std::string(language) == "English") kx::OpenLanguageFile(std::string(KX_PROGRAM_DIR) + "/English.lng");
    WT_LoadLineSettings();
    TParamDialog dialog(host_);
    dialog.Prepare(0);
    dialog.resize(1000, 680);
    dialog.show();
    for (const char* page : pages) {
      // The -1 remains when no node leads to the page, and the assertion below then names that
      // page instead of selecting a wrong one.
      int node = -1;
      for (size_t i = 0; i < dialog.Nodes().size(); ++i)
        if (dialog.Nodes()[i].page == page) node = static_cast<int>(i);
      ASSERT_GE(node, 0) << page;
      dialog.SelectNode(node);
      ASSERT_EQ(dialog.ActivePage()->objectName().toStdString(), page);
      // Lets the pending layout and paint events run, so the page is complete when its texts are
      // checked and its picture is taken.
      QApplication::processEvents();
      for (QLabel* label : dialog.ActivePage()->findChildren<QLabel*>())
        EXPECT_FALSE(label->text().startsWith("?")) << page << " " << label->objectName().toStdString();
      for (QAbstractButton* button : dialog.ActivePage()->findChildren<QAbstractButton*>())
        EXPECT_FALSE(button->text().startsWith("?")) << page << " " << button->objectName().toStdString();
      EXPECT_FALSE(kx::testing::SaveGrab(dialog, std::string("settings_") + page + "_" + language).empty());
    }
    dialog.reject();
  }
  // The language outlives the test, and tests further down compare Russian captions such as "Дата"
  // and "Нет", so it is put back and the opened language file is let go.
  kx::LanguageName = "Russian";
  kx::SetLanguageFlags();
  kx::LangIni.reset();
}

}  // namespace
}  // namespace movrafax

namespace movrafax {
namespace {

// Keys held on the keyboard while "Применить" is clicked are stored at once, as the engine reads them.
TEST_F(PagesRoundTripTest, HeldKeysAreStoredAtOnceAndResetRemovesThem) {
  WT_LoadLineSettings();
  TParamDialog dialog(host_);
  dialog.Prepare(0);
  dialog.show();
  QWidget* page = dialog.Page("shSCut");
  ASSERT_NE(page, nullptr);
  for (size_t i = 0; i < dialog.Nodes().size(); ++i)
    if (dialog.Nodes()[i].page == "shSCut") dialog.SelectNode(static_cast<int>(i));
  auto* value = page->findChild<QLabel*>("lbShortCutVal2");
  EXPECT_EQ(value->text(), "Нет");
  // The keys are pressed and not released, so all three count as held when the button is clicked.
  // Each later press names the modifiers that are already down, as a real keyboard event would.
  QTest::keyPress(&dialog, Qt::Key_Control, Qt::ControlModifier);
  QTest::keyPress(&dialog, Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier);
  QTest::keyPress(&dialog, Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
  QTest::mouseClick(page->findChild<QPushButton*>("bbApplyShortCut2"), Qt::LeftButton);
  // The stored numbers are Windows virtual key codes: 17 is Ctrl, 18 is Alt and 70 is the letter
  // F. They go into three numbered keys, modifiers first.
  EXPECT_EQ(Key("MovraDrv", "KeyReception1"), "17");
  EXPECT_EQ(Key("MovraDrv", "KeyReception2"), "18");
  EXPECT_EQ(Key("MovraDrv", "KeyReception3"), "70");
  EXPECT_EQ(value->text(), "Ctrl-Alt-F");
  // Reads the file while the dialog is still open, before any OK, so the engine can see the
  // combination as soon as the button is clicked.
  EngineLine();
  EXPECT_EQ(gEngine.settings.keyReception[0], 17);
  EXPECT_EQ(gEngine.settings.keyReception[2], 70);
  // Two keys: the second is stored again as the third; the label names two.
  QTest::keyRelease(&dialog, Qt::Key_Alt);  // QTest would release the modifiers it is given too
  QTest::mouseClick(page->findChild<QPushButton*>("bbApplyShortCut1"), Qt::LeftButton);
  EXPECT_EQ(Key("MovraDrv", "KeyMovraFax2"), "70");
  EXPECT_EQ(Key("MovraDrv", "KeyMovraFax3"), "70");
  EXPECT_EQ(page->findChild<QLabel*>("lbShortCutVal1")->text(), "Ctrl-F");
  // One key is no combination.
  QTest::keyRelease(&dialog, Qt::Key_F);
  QTest::keyRelease(&dialog, Qt::Key_Control);
  // The three keys are up again by this click, so there is no combination to store and KeyAnswer1
  // does not appear in the file.
  QTest::mouseClick(page->findChild<QPushButton*>("bbApplyShortCut3"), Qt::LeftButton);
  EXPECT_EQ(Key("MovraDrv", "KeyAnswer1"), "<absent>");
  QTest::mouseClick(page->findChild<QPushButton*>("bbResetShortCut2"), Qt::LeftButton);
  // Reset removes the keys and does not store empty values: an empty value would read back as an
  // empty string, not as "<absent>".
  EXPECT_EQ(Key("MovraDrv", "KeyReception1"), "<absent>");
  EXPECT_EQ(value->text(), "Нет");
  dialog.reject();
  EXPECT_EQ(Key("MovraDrv", "KeyMovraFax1"), "17") << "written at once, not on OK";
}

TEST_F(PagesRoundTripTest, AKeyBelowTheModifiersGoesAfterIt) {
  // Sorted by code alone, Enter (0x0D, 13) would come before Shift (0x10, 16). The modifier must
  // still come first, and the single other key fills the third place too: 16, 13, 13. One key by
  // itself gives an empty list.
  EXPECT_EQ(CombinationOf({0x0D, 0x10}), (std::vector<int32_t>{0x10, 0x0D, 0x0D}));
  EXPECT_EQ(CombinationOf({0x41}), std::vector<int32_t>{});
  EXPECT_EQ(platform::VirtualKeyName(0x6B), "[+]");
  EXPECT_EQ(platform::VirtualKeyName(0x74), "F5");
}

}  // namespace
}  // namespace movrafax

namespace movrafax {
namespace {

TEST_F(PagesRoundTripTest, HintsOffKeepTheirDelayAndTheMainProgramWritesTheOffValue) {
  folder_.Write("movrafax.ini", "[MovraDrv]\r\nNoInintRestart=7\r\n");
  ASSERT_TRUE(SaveThroughDialog([&](TParamDialog& d) {
    C<QCheckBox>(d, "cbHint")->setChecked(false);
    C<QSpinBox>(d, "seHintPauseTime")->setValue(800);
    // The computer is not restarted over an unreachable modem: no such choice is offered.
    EXPECT_EQ(d.findChild<QCheckBox*>("cbNoInintRestart"), nullptr);
    EXPECT_EQ(d.findChild<QSpinBox*>("seNoInintRestart"), nullptr);
  }));
  // The delay goes into its own key, so switching the hints off does not lose it. HintPauseTime,
  // the key that carries the off value, is checked only after WT_WriteParam has run.
  EXPECT_EQ(Key("History", "OldHintPauseTime"), "800");
  EXPECT_EQ(Key("MovraDrv", "NoInintRestart"), "7") << "a stored value is left as it is";
  EXPECT_EQ(Key("MovraDrv", "MinDronDrof"), kMinDronDrof);
  ASSERT_TRUE(WT_WriteParam());
  // This is 2^31 - 1, the largest 32-bit signed value: a delay so long that the hint does not come
  // up.
  EXPECT_EQ(Key("History", "HintPauseTime"), "2147483647");
  // Written once: a value of the file's own stays.
  platform::IniFile(IniPath()).WriteString("MovraDrv", "MinDronDrof", "1,2");
  // The file now holds both the huge HintPauseTime and the 800 of OldHintPauseTime. The page has
  // to show the 800 with the box off, not the off value as a delay.
  ASSERT_TRUE(SaveThroughDialog([&](TParamDialog& d) {
    EXPECT_FALSE(C<QCheckBox>(d, "cbHint")->isChecked());
    EXPECT_EQ(C<QSpinBox>(d, "seHintPauseTime")->value(), 800);
  }));
  EXPECT_EQ(Key("MovraDrv", "MinDronDrof"), "1,2");
}

}  // namespace
}  // namespace movrafax

namespace movrafax {
namespace {

TEST_F(PagesRoundTripTest, AnEmptyPictureProgramIsTheDesktopsProgramForTiff) {
  std::filesystem::create_directories(folder_.path() + "apps/applications");
  std::filesystem::create_directories(folder_.path() + "config");
  folder_.Write("apps/applications/viewer.desktop",
                "[Desktop Entry]\nName=Viewer\nExec=/bin/true --view %F\nMimeType=image/tiff;\n[Desktop Action x]\nExec=no\n");
  // The command is taken from the [Desktop Entry] group, not from the action group after it, whose
  // Exec is "no". The field code %F is dropped and the option --view is kept.
  EXPECT_EQ(DesktopEntryCommand(folder_.path() + "apps/applications/viewer.desktop"), "/bin/true --view");
  folder_.Write("config/mimeapps.list", "[Default Applications]\nimage/tiff=viewer.desktop\n");
  // The three variables point the desktop's lookup at the test's folder, and the system-wide list
  // at a folder the test does not create. The programs installed on the machine therefore do not
  // decide the result.
  platform::testing::ScopedEnv data("XDG_DATA_HOME", folder_.path() + "apps");
  platform::testing::ScopedEnv dirs("XDG_DATA_DIRS", folder_.path() + "none");
  platform::testing::ScopedEnv config("XDG_CONFIG_HOME", folder_.path() + "config");
  // Skipped here and not at the top, because reading the desktop entry above does not need the
  // xdg-mime tool, while asking for the default program does.
  if (QStandardPaths::findExecutable("xdg-mime").isEmpty()) GTEST_SKIP() << "no xdg-mime";
  ASSERT_TRUE(SaveThroughDialog([&](TParamDialog& d) {
    EXPECT_EQ(C<QLineEdit>(d, "edExtProg")->text(), "/bin/true --view");
    auto* editor = C<QLineEdit>(d, "edRed");
    editor->setText("/no/such/editor --new");
    // setText does not emit editingFinished, which a user causes by leaving the field, so the test
    // emits it to start the page's check of the program.
    Q_EMIT editor->editingFinished();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("/no/such/editor"), std::string::npos) << boxes[0];
  }));
  EXPECT_EQ(Key("User", "ExtProg"), "/bin/true --view");
  // The message about the missing program is a warning: the typed command is stored all the same.
  EXPECT_EQ(Key("User", "NotePad"), "/no/such/editor --new");
}

// With no text editor chosen, the page offers the desktop's default program for plain text.
TEST_F(PagesRoundTripTest, AnEmptyTextEditorIsTheDesktopsProgramForText) {
  std::filesystem::create_directories(folder_.path() + "apps/applications");
  std::filesystem::create_directories(folder_.path() + "config");
  folder_.Write("apps/applications/writer.desktop",
                "[Desktop Entry]\nName=Writer\nExec=/bin/true --new-window %U\nMimeType=text/plain;\n");
  folder_.Write("config/mimeapps.list", "[Default Applications]\ntext/plain=writer.desktop\n");
  platform::testing::ScopedEnv data("XDG_DATA_HOME", folder_.path() + "apps");
  platform::testing::ScopedEnv dirs("XDG_DATA_DIRS", folder_.path() + "none");
  platform::testing::ScopedEnv config("XDG_CONFIG_HOME", folder_.path() + "config");
  if (QStandardPaths::findExecutable("xdg-mime").isEmpty()) GTEST_SKIP() << "no xdg-mime";
  // Unlike the picture program, which keeps its --view, the default text editor is the bare
  // program: --new-window is dropped together with the field code.
  EXPECT_EQ(DefaultTextEditor(), "/bin/true");
  ASSERT_TRUE(SaveThroughDialog([&](TParamDialog& d) { EXPECT_EQ(C<QLineEdit>(d, "edRed")->text(), "/bin/true"); }));
  EXPECT_EQ(Key("User", "NotePad"), "/bin/true");
  // After OK the new editor must also be in the running program's own settings, not just in the
  // file.
  EXPECT_EQ(MainWorkBlock.EditorPath, "/bin/true");
}

// A column as the page shows it: each item's code, negative when its box is off.
std::string Column(QListWidget* list) {
  std::string out;
  for (int i = 0; i < list->count(); ++i) {
    const int code = list->item(i)->data(Qt::UserRole).toInt();
    // The sign can carry the state of the box because no field has the code 0; in a stored list a
    // zero marks the end. This is also the form the file uses, so the result can be compared with
    // TicketFieldsL and TicketFieldsR.
    out += (out.empty() ? "" : ",") + std::to_string(list->item(i)->checkState() == Qt::Checked ? code : -code);
  }
  return out;
}

TEST_F(PagesRoundTripTest, AnEmptyReceiptSectionShowsTheLibrarysLayout) {
  ASSERT_TRUE(SaveThroughDialog([this](TParamDialog& d) {
    QListWidget* left = C<QListWidget>(d, "clbPrintFields");
    QListWidget* right = C<QListWidget>(d, "clbPrintFieldsR");
    EXPECT_EQ(Column(left), "1,6,5,3,-8,-9,-7,-12");
    EXPECT_EQ(Column(right), "2,11,4,15,-13,-10,-14");
    EXPECT_EQ(left->item(0)->text().toStdString(), "Дата");
    EXPECT_EQ(left->item(1)->text().toStdString(), "Число страниц");
    EXPECT_EQ(left->item(2)->text().toStdString(), "Кому");
    EXPECT_EQ(left->item(3)->text().toStdString(), "Номер получателя");
    EXPECT_EQ(right->item(4)->text().toStdString(), "Коррекция ошибок");  // its ":" removed
    EXPECT_EQ(right->item(6)->text().toStdString(), "Номер записи");
    const QStringList lines = C<QPlainTextEdit>(d, "MemoTTCap")->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].toStdString(), "Movra Fax & Voice (https://movrafax.example)");
    EXPECT_EQ(lines[1].toStdString(), "Квитанция сеанса передачи");
    EXPECT_TRUE(C<QCheckBox>(d, "cbPrinfFaxImage")->isChecked());
    // With the fax image ticked, the separate choice of printing the card is not available.
    EXPECT_FALSE(C<QCheckBox>(d, "cbPrintCard")->isEnabled());
    // No row is selected in either list when the page opens, so the arrows have nothing to move.
    for (const char* name : {"sbTTUp", "sbTTDown", "sbTTRight", "sbTTLeft"})
      EXPECT_FALSE(C<QToolButton>(d, name)->isEnabled()) << name;
  }));
  // OK writes the layout out in full, including the fields that are off, although the user changed
  // nothing and the section was missing.
  EXPECT_EQ(Key("TransTicket", "TicketFieldsL"), "1,6,5,3,-8,-9,-7,-12");
  EXPECT_EQ(Key("TransTicket", "TicketFieldsR"), "2,11,4,15,-13,-10,-14");
  EXPECT_EQ(Key("TransTicket", "NCapLines"), "2");
  EXPECT_EQ(Key("TransTicket", "TicketCaption2"), "Квитанция сеанса передачи");
  EXPECT_EQ(Key("Print", "PrintFaxImage"), "1");
}

TEST_F(PagesRoundTripTest, AFieldListEndsAtItsFirstZeroAndAfterFifteen) {
  EXPECT_EQ(ParseTicketFields("3,0,5"), std::vector<int32_t>{3});
  // Blanks around a number are ignored. The x is not a number and ends the list like a zero, so
  // the 2 after it is dropped.
  EXPECT_EQ(ParseTicketFields("3, -5 ,x,2"), (std::vector<int32_t>{3, -5}));
  // Twenty codes go in and the first fifteen are kept. The same list is then sent through the
  // page, which stores the shortened form.
  EXPECT_EQ(ParseTicketFields("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,-1,-2,-3,-4,-5").size(), 15u);
  // Past the last known field the caption is empty.
  EXPECT_EQ(TicketFieldCaption(16), "");
  folder_.Write("movrafax.ini", "[TransTicket]\r\nTicketFieldsL=3,0,5\r\nTicketFieldsR=1,2,3,4,5,6,7,8,9,10,11,12,13,14,"
                                "15,-1,-2,-3,-4,-5\r\n");
  ASSERT_TRUE(SaveThroughDialog([](TParamDialog& d) {
    EXPECT_EQ(Column(C<QListWidget>(d, "clbPrintFields")), "3");
    EXPECT_EQ(C<QListWidget>(d, "clbPrintFieldsR")->count(), 15);
  }));
  EXPECT_EQ(Key("TransTicket", "TicketFieldsL"), "3");
  EXPECT_EQ(Key("TransTicket", "TicketFieldsR"), "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15");
}

// The only right item moved left, a left item moved up and switched off.
TEST_F(PagesRoundTripTest, MovingTheLastRightFieldLeftTurnsItsArrowsOff) {
  folder_.Write("movrafax.ini", "[TransTicket]\r\nTicketFieldsL=1,6\r\nTicketFieldsR=-13\r\n");
  ASSERT_TRUE(SaveThroughDialog([](TParamDialog& d) {
    QListWidget* left = C<QListWidget>(d, "clbPrintFields");
    QListWidget* right = C<QListWidget>(d, "clbPrintFieldsR");
    auto* toLeft = C<QToolButton>(d, "sbTTLeft");
    right->setCurrentRow(0);
    EXPECT_TRUE(toLeft->isEnabled());
    EXPECT_TRUE(C<QToolButton>(d, "sbTTUp")->isEnabled());
    QTest::mouseClick(toLeft, Qt::LeftButton);
    // The moved field goes to the end of the other list and keeps its box off, hence -13. The
    // right list is now empty, so its arrow and the up and down arrows switch off together.
    EXPECT_EQ(Column(left), "1,6,-13");
    EXPECT_EQ(right->count(), 0);
    EXPECT_FALSE(toLeft->isEnabled());
    EXPECT_FALSE(C<QToolButton>(d, "sbTTUp")->isEnabled());
    EXPECT_FALSE(C<QToolButton>(d, "sbTTDown")->isEnabled());
    left->setCurrentRow(1);
    // The first click takes 6 above 1 and the selection moves with it to row 0. The second finds
    // it at the top and changes nothing.
    QTest::mouseClick(C<QToolButton>(d, "sbTTUp"), Qt::LeftButton);
    QTest::mouseClick(C<QToolButton>(d, "sbTTUp"), Qt::LeftButton);  // not above the first
    EXPECT_EQ(Column(left), "6,1,-13");
    EXPECT_EQ(left->currentRow(), 0);
    left->item(0)->setCheckState(Qt::Unchecked);
    QTest::mouseClick(C<QToolButton>(d, "sbTTRight"), Qt::LeftButton);
    // Field 6 was switched off before the move and arrives as -6. Row 0 of the left list stays
    // selected and now holds field 1, which is why the file ends with 1,-13 on the left.
    EXPECT_EQ(Column(right), "-6");
    EXPECT_EQ(left->currentRow(), 0);  // the same place selected in the source list
  }));
  EXPECT_EQ(Key("TransTicket", "TicketFieldsL"), "1,-13");
  EXPECT_EQ(Key("TransTicket", "TicketFieldsR"), "-6");
}

TEST_F(PagesRoundTripTest, TwoCaptionLinesOfFourLeaveTheOtherKeys) {
  folder_.Write("movrafax.ini", "[TransTicket]\r\nNCapLines=4\r\nTicketCaption1=a\r\nTicketCaption2=b\r\n"
                                "TicketCaption3=c\r\nTicketCaption4=d\r\n[Print]\r\nPrintFaxImage=1\r\n");
  ASSERT_TRUE(SaveThroughDialog([](TParamDialog& d) {
    auto* memo = C<QPlainTextEdit>(d, "MemoTTCap");
    EXPECT_EQ(memo->toPlainText().toStdString(), "a\nb\nc\nd");
    memo->setPlainText("Офис\ny");
    C<QCheckBox>(d, "cbPrinfFaxImage")->setChecked(false);
  }));
  // The count decides how many caption lines are in use, so it drops from 4 to 2. The third and
  // fourth keys are not removed and keep c and d.
  EXPECT_EQ(Key("TransTicket", "NCapLines"), "2");
  EXPECT_EQ(Key("TransTicket", "TicketCaption1"), "Офис");
  EXPECT_EQ(Key("TransTicket", "TicketCaption2"), "y");
  EXPECT_EQ(Key("TransTicket", "TicketCaption3"), "c");
  EXPECT_EQ(Key("TransTicket", "TicketCaption4"), "d");
  EXPECT_EQ(Key("Print", "PrintFaxImage"), "0");
}

TEST_F(PagesRoundTripTest, TheReceiptResetWritesTheDefaultLayoutAtOnce) {
  folder_.Write("movrafax.ini", "[TransTicket]\r\nTicketFieldsL=3\r\nTicketFieldsR=4\r\nNCapLines=1\r\nTicketCaption1=a\r\n");
  WT_LoadLineSettings();
  TParamDialog dialog(host_);
  dialog.Prepare(0);
  dialog.show();
  QTest::mouseClick(C<QPushButton>(dialog, "btnResetTT"), Qt::LeftButton);
  // Checked while the dialog is still open and before it is rejected, so the values can come from
  // the reset button and not from OK. The lists and the caption field are refreshed as well.
  EXPECT_EQ(Key("TransTicket", "TicketFieldsL"), "1,6,5,3,-8,-9,-7,-12");
  EXPECT_EQ(Key("TransTicket", "TicketFieldsR"), "2,11,4,15,-13,-10,-14");
  EXPECT_EQ(Key("TransTicket", "NCapLines"), "2");
  EXPECT_EQ(Key("TransTicket", "TicketCaption1"), "Movra Fax & Voice (https://movrafax.example)");
  EXPECT_EQ(Column(C<QListWidget>(dialog, "clbPrintFields")), "1,6,5,3,-8,-9,-7,-12");
  EXPECT_EQ(C<QPlainTextEdit>(dialog, "MemoTTCap")->toPlainText().split('\n').size(), 2);
  dialog.reject();
}

// Without the common library's PrintCard the test print does nothing; with it and no printer
// anywhere it writes the layout and names the page where a printer is chosen.
TEST_F(PagesRoundTripTest, ATestReceiptWithoutAPrinterNamesThePrintingPage) {
  folder_.Write("movrafax.ini", "[TransTicket]\r\nTicketFieldsL=3\r\n");
  WT_LoadLineSettings();
  {
    TParamDialog dialog(host_);
    dialog.Prepare(0);
    dialog.show();
    // This half has to run before WT_BindLibraries below, which fills Client.PrintCard. Its dialog
    // is in a block of its own and is gone before the library is bound.
    ASSERT_EQ(Client.PrintCard, nullptr);
    QTest::mouseClick(C<QPushButton>(dialog, "btnTestPtintTT"), Qt::LeftButton);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Key("TransTicket", "TicketFieldsR"), "<absent>");
    dialog.reject();
  }
  ASSERT_TRUE(WT_BindLibraries(kx::ProgramPath));
  ASSERT_NE(Client.PrintCard, nullptr);
  std::vector<std::string> printers;
  kx::ListPrinters(printers);
  if (!printers.empty()) GTEST_SKIP() << "a printer is set up: a test receipt would be printed";
  TParamDialog dialog(host_);
  dialog.Prepare(0);
  dialog.show();
  C<QListWidget>(dialog, "clbPrintFields")->item(0)->setCheckState(Qt::Unchecked);
  QTest::mouseClick(C<QPushButton>(dialog, "btnTestPtintTT"), Qt::LeftButton);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Выберите принтер на вкладке \"Печать — Общие\"");
  // Field 3 was the whole left column and has just been switched off, so it is stored as -3. The
  // right column was not in the file and gets the default layout. PrintTo stays absent, since the
  // message sends the user to choose a printer.
  EXPECT_EQ(Key("TransTicket", "TicketFieldsL"), "-3");
  EXPECT_EQ(Key("TransTicket", "TicketFieldsR"), "2,11,4,15,-13,-10,-14");
  EXPECT_EQ(Key("Print", "PrintTo"), "<absent>");
  EXPECT_TRUE(C<QPushButton>(dialog, "btnTestPtintTT")->isEnabled());
  dialog.reject();
}

// The checked fields of a column as the page lists them, by their captions.
std::vector<std::string> CheckedCaptions(QListWidget* list) {
  std::vector<std::string> out;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->checkState() == Qt::Checked) out.push_back(list->item(i)->text().toStdString());
  return out;
}

// The test receipt on a queue of a print server of the test's own, after the user rearranged the
// fields: poppler reads the made-up send's number and names, each column's checked fields in
// the page's order, and no field switched off.
TEST_F(PagesRoundTripTest, ATestReceiptHoldsTheChosenFieldsInTheChosenOrder) {
  kx::testing::TPrivateCups cups(folder_.path());
  ASSERT_TRUE(cups.Running()) << cups.Log();
  // The queue prints into a file, and jobs is the path of that file, which the test later reads as
  // the printed page.
  const std::string jobs = cups.AddFileQueue("Receipts");
  // The common library finds the data folder as the suite's programs do, by the registry.
  const std::string registry = folder_.path() + "registry.ini";
  platform::IniFile(registry).WriteString("SOFTWARE\\Movra\\MovraFax", "DataPath", folder_.path());
  platform::testing::ScopedEnv registryFile("KX_REGISTRY_FILE", registry);
  // Names the test's own queue as the receipt printer, so a printer set up on the machine is not
  // used. The [TransTicket] section is absent, so the rearranging below starts from the default
  // layout.
  folder_.Write("movrafax.ini", "[Print]\r\nPrintTo=Receipts\r\n");
  WT_LoadLineSettings();
  ASSERT_TRUE(WT_BindLibraries(kx::ProgramPath));
  TParamDialog dialog(host_);
  dialog.Prepare(0);
  dialog.show();
  QListWidget* left = C<QListWidget>(dialog, "clbPrintFields");
  QListWidget* right = C<QListWidget>(dialog, "clbPrintFieldsR");
  const auto click = [&](const char* button, int times) {
    for (int i = 0; i < times; ++i) QTest::mouseClick(C<QToolButton>(dialog, button), Qt::LeftButton);
  };
  // Row 3 of 1,6,5,3,-8,-9,-7,-12 is field 3. Three clicks take it to the top, giving 3,1,6,5 and
  // the rest, so the field to switch off next is at row 2.
  left->setCurrentRow(3);  // the addressee's number to the top
  click("sbTTUp", 3);
  left->item(2)->setCheckState(Qt::Unchecked);  // the page count off
  // The up and down arrows serve both lists, so the left selection is dropped before the right
  // list is worked on.
  left->clearSelection();
  right->setCurrentRow(4);  // error correction on, to the top
  right->item(4)->setCheckState(Qt::Checked);
  click("sbTTUp", 4);
  // After four clicks the right list is 13,2,11,4,15,-10,-14, which puts field 2 at row 1. The
  // left arrow appends it to the left list, the last entry in the expected column below.
  right->setCurrentRow(1);  // the time over to the left
  click("sbTTLeft", 1);
  ASSERT_EQ(Column(left), "3,1,-6,5,-8,-9,-7,-12,2");
  ASSERT_EQ(Column(right), "13,11,4,15,-10,-14");
  // The captions are taken before printing, from the page itself, so the printed receipt is
  // compared with what the user saw.
  const std::vector<std::string> leftShown = CheckedCaptions(left), rightShown = CheckedCaptions(right);
  QTest::mouseClick(C<QPushButton>(dialog, "btnTestPtintTT"), Qt::LeftButton);
  EXPECT_TRUE(boxes.empty()) << boxes[0];
  EXPECT_EQ(Key("TransTicket", "TicketFieldsL"), "3,1,-6,5,-8,-9,-7,-12,2") << "the layout is written first";
  ASSERT_TRUE(cups.Idle()) << cups.Log();
  // The queue may write its file a little after the server reports itself idle, so the test waits
  // for content. Existence is tested first because file_size throws for a missing file.
  ASSERT_TRUE(platform::testing::WaitFor(
      [&] { return std::filesystem::exists(jobs) && std::filesystem::file_size(jobs) > 0; }, std::chrono::seconds(30)))
      << cups.Log();
  dialog.reject();

  const std::string text = kx::testing::ToolOutput("pdftotext -layout '" + jobs + "' -");
  EXPECT_NE(text.find("123-45-67"), std::string::npos) << text;
  EXPECT_NE(text.find("Test"), std::string::npos) << text;
  // Each caption's line, and whether it stands in the left or the right column.
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Finds the first printed line that holds the caption with its colon. The layout option of
  // pdftotext keeps columns apart with blanks, so a caption beyond position 20 counts as the right
  // column. The search runs on a QString, where a Cyrillic letter is one position and not two
  // bytes. A caption not found gives line -1.
  const auto place = [&](const std::string& caption) -> std::pair<int, bool> {
    for (size_t i = 0; i < lines.size(); ++i) {
      const QString line = QString::fromStdString(lines[i]);
      const qsizetype at = line.indexOf(QString::fromStdString(caption + ":"));
      if (at >= 0) return {static_cast<int>(i), at > 20};
    }
    return {-1, false};
  };
  for (const auto& [shown, isRight] : {std::pair{leftShown, false}, std::pair{rightShown, true}}) {
    // Starts again at -1 for each column, because the two columns are printed side by side and
    // their lines are in order only within a column.
    int previous = -1;
    for (const std::string& caption : shown) {
      const auto [line, inRight] = place(caption);
      ASSERT_GE(line, 0) << caption << " printed\n" << text;
      EXPECT_EQ(inRight, isRight) << caption << "\n" << text;
      EXPECT_GT(line, previous) << caption << " below the field before it\n" << text;
      previous = line;
    }
  }
  EXPECT_EQ(place("Число страниц").first, -1) << "a field switched off is not printed\n" << text;
}

}  // namespace
}  // namespace movrafax

namespace movrafax {
namespace {

// The list's row of an event.
int SoundRow(int event) {
  // A row is the place of the event in kSoundEventOrder, not the event number, so rows must be
  // looked up. An unknown event gives -1.
  for (size_t i = 0; i < kSoundEventOrder.size(); ++i)
    if (kSoundEventOrder[i] == event) return static_cast<int>(i);
  return -1;
}

// In SoundMask, event n has bit n - 1. The loaded 5 is bits 0 and 2, so events 1 and 3 are on. The
// edit switches 1 off and 26 on and leaves 3, which gives 4 | (1 << 25), that is 33554436.
TEST_F(PagesRoundTripTest, TheSoundsPageStoresItsSwitchMaskAndAFileForEveryEvent) {
  const std::string mine = folder_.path() + "mine.wav";
  // The file has to exist for its path to be kept; Sound2 names one that does not, and the page
  // replaces it.
  folder_.Write("mine.wav", "RIFF");
  folder_.Write("movrafax.ini", "[Send1]\r\nBeepAfterSend=0\r\n[History]\r\nSoundMask=5\r\n"
                                "[Sounds]\r\nSound2=/no/such/sound.wav\r\nSound3=" + mine + "\r\nSound26=" + mine + "\r\n");
  // SaveThroughDialog loads just the line settings, so the main program's settings, the sound mask
  // among them, are read here first.
  WT_ReadParam();
  ASSERT_TRUE(SaveThroughDialog([&](TParamDialog& d) {
    auto* list = C<QListWidget>(d, "CheckListBox1");
    ASSERT_EQ(list->count(), kx::kEventSoundCount);
    EXPECT_FALSE(C<QCheckBox>(d, "cbAllowBeep")->isChecked());
    EXPECT_FALSE(list->isEnabled()) << "the list follows the switch";
    C<QCheckBox>(d, "cbAllowBeep")->setChecked(true);
    EXPECT_TRUE(list->isEnabled());
    const struct {
      int event;
      Qt::CheckState loaded;
      Qt::CheckState set;
    } rows[] = {{1, Qt::Checked, Qt::Unchecked}, {2, Qt::Unchecked, Qt::Unchecked}, {3, Qt::Checked, Qt::Checked},
                {26, Qt::Unchecked, Qt::Checked}};
    for (const auto& row : rows) {
      QListWidgetItem* item = list->item(SoundRow(row.event));
      EXPECT_EQ(item->data(Qt::UserRole).toInt(), row.event);
      EXPECT_EQ(item->checkState(), row.loaded) << row.event;
      item->setCheckState(row.set);
    }
    // The event box shows the file of the event chosen.
    auto* events = C<QComboBox>(d, "cbSound");
    events->setCurrentIndex(SoundRow(3));
    // setCurrentIndex does not emit activated(), the signal a user's choice sends, so the test
    // sends it for the page to show the event's file.
    Q_EMIT events->activated(SoundRow(3));
    auto* file = C<QLineEdit>(d, "edSound");
    EXPECT_TRUE(file->isEnabled());
    // A long path may be shown shortened in the field. The tooltip, when there is one, is taken as
    // the full path.
    EXPECT_TRUE((file->toolTip().isEmpty() ? file->text() : file->toolTip()).endsWith("mine.wav")) << file->text().toStdString();
  }));
  EXPECT_EQ(Key("Send1", "BeepAfterSend"), "1");
  EXPECT_EQ(Key("History", "SoundMask"), std::to_string(4 | (1 << 25)));
  EXPECT_EQ(Key("Sounds", "Sound3"), mine);
  // A missing file and an absent key store the event's own sound of the data folder.
  for (int event : {2, 1, 24}) {
    // Event 2 had a path to a missing file, events 1 and 24 had no key. For these the stored value
    // is a file in the data folder named after the event.
    const std::string stored = Key("Sounds", ("Sound" + std::to_string(event)).c_str());
    EXPECT_TRUE(stored.ends_with("/" + std::string(kx::EventSoundName(event)) + ".wav")) << event << " " << stored;
    EXPECT_TRUE(stored.starts_with(folder_.path())) << stored;
  }
  // The engine plays the incoming-call sounds that are on: 26, not 24.
  LineContext* ctx = EngineLine();
  EXPECT_EQ(ctx->settings.beepAfterSend, 1);
  // The engine's first place belongs to event 24. Its path is in the file, but its bit in the mask
  // is off, so the engine gets an empty name. The third place, event 26, is on and gets its file.
  EXPECT_EQ(ctx->settings.sound[0], "");
  EXPECT_EQ(ctx->settings.sound[2], mine);
}

}  // namespace
}  // namespace movrafax

namespace movrafax {
namespace {

TEST_F(PagesRoundTripTest, TheMiscellaneousPageKeepsOneWindowAndAsksOnlyWhenTheEngineLeaves) {
  folder_.Write("movrafax.ini", "[History]\r\nUseRecycleBin=0\r\nCloseAllAppl=1\r\nShowTips1=0\r\nActivateMainWindow=2\r\n"
                                "[Tips]\r\nHideTips2=1\r\n");
  // Brings the [History] and [Tips] values into the program's settings before the dialog opens;
  // SaveThroughDialog does not do this itself.
  WT_ReadParam();
  ASSERT_TRUE(SaveThroughDialog([&](TParamDialog& d) {
    EXPECT_FALSE(C<QCheckBox>(d, "cbUseRecycleBin")->isChecked());
    EXPECT_TRUE(C<QCheckBox>(d, "cbCloseAll")->isChecked());
    EXPECT_FALSE(C<QCheckBox>(d, "cbUseTips")->isChecked());
    EXPECT_TRUE(C<QCheckBox>(d, "cbActivateDrvWindow")->isChecked());
    EXPECT_FALSE(C<QCheckBox>(d, "cbConfirm1")->isChecked()) << "the box shows the negation";
    EXPECT_TRUE(C<QCheckBox>(d, "cbConfirm2")->isChecked());
    // The two window choices share one key, ActivateMainWindow: 2 is the driver's window, as
    // loaded, and 1 the main one. Ticking one must therefore clear the other, and the key ends as
    // 1.
    C<QCheckBox>(d, "cbActivateMainWindow")->setChecked(true);
    EXPECT_FALSE(C<QCheckBox>(d, "cbActivateDrvWindow")->isChecked());
    auto* stay = C<QCheckBox>(d, "cbStayDrvInMemory");
    auto* confirm = C<QGroupBox>(d, "gbConfirm");
    // The starting state of the engine's stay in memory is not fixed by the file, so the group is
    // compared with the box first. Both states are then set in turn: the confirmations are
    // available only while the engine is to leave.
    EXPECT_EQ(confirm->isEnabled(), !stay->isChecked());
    stay->setChecked(true);
    EXPECT_FALSE(confirm->isEnabled());
    stay->setChecked(false);
    EXPECT_TRUE(confirm->isEnabled());
    C<QCheckBox>(d, "cbUseRecycleBin")->setChecked(true);
    // The keys say hide where the boxes say ask, so a tick is stored as 0 and a cleared box as 1.
    // HideTips3 was absent, which the page showed as ticked, and is now written as 1.
    C<QCheckBox>(d, "cbConfirm1")->setChecked(true);
    C<QCheckBox>(d, "cbConfirm2")->setChecked(false);
  }));
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } rows[] = {
      {"History", "UseRecycleBin", "1"}, {"History", "CloseAllAppl", "1"}, {"History", "ShowTips1", "0"},
      {"History", "ActivateMainWindow", "1"}, {"Tips", "HideTips2", "0"}, {"Tips", "HideTips3", "1"},
  };
  for (const auto& row : rows) EXPECT_EQ(Key(row.section, row.key), row.value) << row.section << " " << row.key;
  // The running program has to see the new choice at once, without reading the file again.
  EXPECT_EQ(Settings.ActivateMainWindow, 1);
}

}  // namespace
}  // namespace movrafax
