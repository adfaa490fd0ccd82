// The substitution rules page and redefine.ini: numbers normalised, fields read in their order,
// the file byte for byte after add, replace and remove, and the engine's own reader finding the
// rule the page wrote.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include "client/common/tests/widgets_test_support.h"
#include "kxdrv32/voice/caller_processing.h"
#include "movrafax/line_settings.h"
#include "movrafax/settings/pages/subst_page.h"
#include "movrafax/settings/pages/subst_rules.h"
#include "movrafax/settings/param_dialog.h"
#include "movrafax/settings/settings_host.h"
#include "movrafax/settings/tests/page_fixture.h"

namespace movrafax {
namespace {

TEST(SubstRules, NumbersAreNormalised) {
  const struct {
    const char* typed;
    const char* stored;
  } rows[] = {
      {"+7 (495) 123-45-67", "74951234567"}, {"12?4", "12?4"}, {"unknown", "UNKNOWN"},
      {"UnKnOwN", "UNKNOWN"},                {"123x", "UNKNOWN"}, {"X", "UNKNOWN"}, {"abc", ""},
  };
  for (const auto& row : rows) EXPECT_EQ(NormalizeSubstNumber(row.typed), row.stored) << row.typed;
}

TEST(SubstRules, FieldsAreReadInTheirOrder) {
  // A comment that looks like a field is the comment; a quoted greeting keeps its commas.
  TSubstRule r = ParseSubstLine("123=REP=\"/a,b/hello.wav\",FAX=0,REC=45,HOO=3,COM=call back");
  EXPECT_EQ(r.number, "123");
  EXPECT_EQ(r.greeting, "/a,b/hello.wav");
  EXPECT_EQ(r.fax, false);
  EXPECT_EQ(r.record, "45");
  EXPECT_EQ(r.hooters, 3);
  EXPECT_EQ(r.comment, "call back");
  r = ParseSubstLine("555=COM=REP");
  EXPECT_FALSE(r.greeting);
  EXPECT_EQ(r.comment, "REP");
  r = ParseSubstLine("555=HOO=x");
  EXPECT_EQ(r.hooters, 0);
  r = ParseSubstLine("777=");
  EXPECT_FALSE(r.greeting || r.fax || r.record || r.hooters);
  EXPECT_EQ(BuildSubstLine(r), "777=");
  TSubstRule onlyComment;
  onlyComment.number = "8 800";
  onlyComment.comment = "office";
  EXPECT_EQ(BuildSubstLine(onlyComment), "8800=COM=office");
  for (const char* bad : {"a=b", "a,b", "say \"hi\""}) {
    onlyComment.comment = bad;
    EXPECT_EQ(SubstRuleProblem(onlyComment), "comment") << bad;
  }
}

class SubstPageTest : public testing::PagesFixture {
 protected:
  SubstPageTest() { Open(""); }
  // -1: no fax field; 0, 1: fax reception refused or allowed.
  void Rule(const char* number, const char* greeting, const char* comment, int fax = -1) {
    C<QPushButton>("bbAdd")->click();
    C<QCheckBox>("cbSubstFax")->setChecked(fax >= 0);
    C<QCheckBox>("cbFaxOn")->setChecked(fax == 1);
    C<QLineEdit>("edSubstPhone")->setText(QString::fromUtf8(number));
    C<QCheckBox>("cbSubstRepl")->setChecked(greeting != nullptr);
    if (greeting) C<QLineEdit>("edReplNew")->setText(QString::fromUtf8(greeting));
    C<QLineEdit>("edComment")->setText(QString::fromUtf8(comment));
    C<QPushButton>("bbApply")->click();
  }
  std::string File() const {
    std::string bytes;
    return kx::ReadWholeFile(folder_.path() + "redefine.ini", bytes) ? bytes : "<missing>";
  }
};

TEST_F(SubstPageTest, AddReplaceAndRemoveWriteTheFileAtOnce) {
  const std::string greeting = folder_.path() + "vip.wav";
  Rule("+7 (495) 111-22-33", greeting.c_str(), "директор");
  Rule("222", nullptr, "");
  Rule("333", nullptr, "", 0);
  // The comment is cp1251 in the file, every line ends with CR LF.
  const std::string first = "74951112233=REP=\"" + greeting + "\",COM=\xe4\xe8\xf0\xe5\xea\xf2\xee\xf0\r\n";
  EXPECT_EQ(File(), first + "222=\r\n333=FAX=0\r\n");
  struct stat st {};
  ASSERT_EQ(stat((folder_.path() + "redefine.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // The same number again: replaced only after Yes.
  answer = kx::mrNo;
  Rule("222", nullptr, "other");
  EXPECT_EQ(File(), first + "222=\r\n333=FAX=0\r\n");
  answer = kx::mrYes;
  Rule("222", nullptr, "other");
  EXPECT_EQ(File(), first + "222=COM=other\r\n333=FAX=0\r\n");
  EXPECT_EQ(boxes.size(), 2u);

  // A comment that would read back as fields is refused, the file untouched.
  Rule("444", nullptr, "a,b");
  EXPECT_EQ(File(), first + "222=COM=other\r\n333=FAX=0\r\n");
  ASSERT_EQ(boxes.size(), 3u);

  // Remove two marked rows of three.
  auto* list = C<QTreeWidget>("lvSubst");
  ASSERT_EQ(list->topLevelItemCount(), 3);
  list->topLevelItem(0)->setSelected(true);
  list->topLevelItem(2)->setSelected(true);
  C<QPushButton>("bbRemove")->click();
  EXPECT_EQ(File(), "222=COM=other\r\n");
  EXPECT_EQ(list->topLevelItemCount(), 1);

  // Reopened, the rule shows in the editor as it was written.
  dialog_->Prepare(0);
  list->topLevelItem(0)->setSelected(true);
  EXPECT_EQ(C<QLineEdit>("edSubstPhone")->text(), "222");
  EXPECT_EQ(C<QLineEdit>("edComment")->text(), "other");
  EXPECT_FALSE(C<QCheckBox>("cbSubstRepl")->isChecked());
}

TEST_F(SubstPageTest, TheEngineFindsTheRuleThePageWrote) {
  const std::string greeting = folder_.path() + "vip.wav";
  C<QCheckBox>("cbSubstRec")->setChecked(true);
  C<QSpinBox>("seSubstTime")->setValue(45);
  C<QCheckBox>("cbSubstNCall")->setChecked(true);
  C<QSpinBox>("seSubstNCall")->setValue(2);
  C<QCheckBox>("cbSubstFax")->setChecked(true);
  C<QCheckBox>("cbFaxOn")->setChecked(true);
  C<QLineEdit>("edSubstPhone")->setText("5551234");
  C<QCheckBox>("cbSubstRepl")->setChecked(true);
  C<QLineEdit>("edReplNew")->setText(QString::fromStdString(greeting));
  C<QLineEdit>("edComment")->setText("REP=\"/etc/passwd\"");
  C<QPushButton>("bbApply")->click();
  ASSERT_EQ(boxes.size(), 1u) << "a comment holding a field is refused";
  C<QLineEdit>("edComment")->setText("friend");
  C<QPushButton>("bbApply")->click();
  const auto rule = voice::FindRedefineRule(folder_.path() + "redefine.ini", "5551234", "");
  ASSERT_TRUE(rule.has_value()) << File();
  const voice::RedefineItems items = voice::ParseRedefineRule(*rule);
  EXPECT_EQ(items.greeting, greeting);
  EXPECT_EQ(items.fax, 1);
  EXPECT_EQ(items.recordSeconds, 45);
  EXPECT_EQ(items.hooters, 2);
  EXPECT_FALSE(voice::FindRedefineRule(folder_.path() + "redefine.ini", "5551235", "").has_value());
}

TEST_F(SubstPageTest, AFailedWriteIsShownAndTheListKeepsTheFile) {
  // A folder where the file should be: nothing can be renamed over it.
  std::filesystem::create_directories(folder_.path() + "redefine.ini/held");
  Rule("222", nullptr, "");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("bbApplyClick"), std::string::npos) << boxes[0];
  EXPECT_EQ(C<QTreeWidget>("lvSubst")->topLevelItemCount(), 0);
  EXPECT_TRUE(std::filesystem::is_directory(folder_.path() + "redefine.ini/held"));
}

}  // namespace
}  // namespace movrafax
