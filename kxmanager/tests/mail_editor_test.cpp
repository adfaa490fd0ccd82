// Handing a message to other programs: the mail composer reached through xdg-email (a recording
// stand-in first on PATH) gets a filled cover page as a plain copy in temp/ and any other
// document unchanged; the picture editor gets its program, its options and the document as
// separate arguments (a recording program in a folder with a blank).
#include <gtest/gtest.h>

#include <QTest>

#include "client/common/desktop_app.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/kxcovpg/tests/cover_template_fixture.h"
#include "client/common/tests/tool_output.h"
#include "kxmanager/manager_libraries.h"
#include "kxmanager/manager_main_form.h"
#include "kxmanager/tests/manager_fixture.h"
#include "kxmanager/tests/qt_app.h"
#include "kxmanager/tests/window_fixture.h"

namespace kxmanager {
namespace {

using namespace testing;
using namespace std::chrono_literals;

// Replaces the mailer and the picture editor with shell scripts that write their arguments, one a
// line, to a record file, and compares that record with what the form should have passed. A test
// puts its documents and settings in the private data folder, starts the form, runs a menu action
// and then takes the record. Each record is deleted as it is read, so one left behind would answer
// the wait for the next action at once.
std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(EditorCommand, TheProgramItsOptionsAndTheDocumentAreOneArgumentEach) {
  // The program's own path has a blank, so cutting at the first blank would give "/opt/My"; the
  // options after it are still split one by one.
  EXPECT_EQ(EditorCommand("/opt/My Paint/paint -n /x", "/d/a b.tif"),
            (std::vector<std::string>{"/opt/My Paint/paint", "-n", "/x", "/d/a b.tif"}));
  EXPECT_EQ(EditorCommand("/usr/bin/gimp", "/d/a.tif"), (std::vector<std::string>{"/usr/bin/gimp", "/d/a.tif"}));
  // A slash opens an option as well as a dash does, so "/s" is not taken into the program's path.
  EXPECT_EQ(EditorCommand("/usr/bin/edit /s", "/d/a.tif"), (std::vector<std::string>{"/usr/bin/edit", "/s", "/d/a.tif"}));
}

class HandOver : public FormWindowSuite {
 protected:
  void SetUp() override {
    FormWindowSuite::SetUp();
    // The blank in the folder name makes an editor command that is cut at blanks fail to find its
    // program.
    tools_ = objects_.folder().path() + "/my tools/";
    fs::create_directories(tools_);
    record_ = objects_.folder().path() + "/record.txt";
    for (const char* name : {"xdg-email", "paint"}) {
      // printf repeats its format for each argument, so an argument with blanks stays one line.
      // The text goes to a .tmp file first and is renamed, because Recorded waits only for the
      // name to exist and could otherwise read half a record.
      std::ofstream(tools_ + name) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << record_ << ".tmp' && mv '" << record_
                                   << ".tmp' '" << record_ << "'\n";
      fs::permissions(tools_ + name, fs::perms::owner_all);
    }
  }
  // Waits up to 10 s, as the tool runs in a process of its own. When nothing comes, the
  // expectation fails and the list is empty.
  std::vector<std::string> Recorded() {
    EXPECT_TRUE(WaitFor([&] { return fs::exists(record_); }, 10s));
    std::vector<std::string> lines = Lines(record_);
    fs::remove(record_);
    return lines;
  }
  std::string tools_, record_;
  // PATH may be unset, and a std::string must not be built from a null pointer.
  std::string originalPath_ = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
};

TEST_F(HandOver, AFilledCoverPageIsMailedAsAPlainCopyAndOtherDocumentsAsTheyAre) {
  // The rest of PATH stays behind the tools folder because the script needs mv and the test needs
  // tiffinfo.
  ScopedEnv path("PATH", tools_ + ":" + originalPath_);
  const std::string kxc = Inbox() + "offer.kxc", cover = Inbox() + "offer.tif";
  ASSERT_GT(kx::testing::WriteTemplate(kxc, kx::testing::SessionValueFields()), 0);
  // A .tif whose page 1 carries the field records: the template saved as TIFF with its records.
  const char* inputs[] = {kxc.c_str(), nullptr};
  Start(kxc);
  // Its page stored in LZW, which the plain copy keeps.
  ASSERT_GT(Exports.GlueFaxsExEx(cover.c_str(), inputs, "", nullptr, nullptr, nullptr, 0, GLUE_COVER_TAGS | 0x2000, nullptr), 0);
  // Proves that the source has field records and LZW pages; without this the checks on the copy
  // would say nothing about the conversion.
  ASSERT_GT(Exports.GetOldCPIFDCount(cover.c_str(), 1), 0);
  ASSERT_NE(kx::testing::ToolOutput("tiffinfo '" + cover + "' 2>&1").find("Compression Scheme: LZW"), std::string::npos);
  form->ShowDocument(cover, 1);
  const std::string temp = data_ + "temp/";
  // The same document is mailed twice: the first copy still lies in temp/, so the second gets a
  // numbered name instead of overwriting it.
  for (const char* expected : {"@offer.tif", "@offer (2).tif"}) {
    form->ActionSendByEmailExecute();
    const std::vector<std::string> args = Recorded();
    ASSERT_FALSE(args.empty());
    EXPECT_EQ(args.back(), temp + expected);
    EXPECT_TRUE(fs::exists(temp + expected));
    EXPECT_LE(Exports.GetOldCPIFDCount((temp + expected).c_str(), 1), 0) << "plain pages";
    const std::string info = kx::testing::ToolOutput("tiffinfo '" + temp + expected + "' 2>&1");
    EXPECT_NE(info.find("Compression Scheme: LZW"), std::string::npos) << info;
  }
  const std::string fax = Inbox() + "f0000001.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 1, 500, false, TSquare{10, 10, 10}));
  form->ShowDocument(fax, 1);
  form->ActionSendByEmailExecute();
  EXPECT_EQ(Recorded().back(), fax);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(HandOver, ThePictureEditorGetsThreeArgumentsAndAPdfIsConvertedFirst) {
  const std::string fax = Inbox() + "f0000001.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 2, 500, false, TSquare{10, 10, 10}));
  platform::IniFile(data_ + "movrafax.ini").Update([&](platform::IniEditor& e) { e.WriteString("User", "ExtProg", tools_ + "paint -n"); });
  Start(fax);
  form->ActionEditExecute();
  // The script's "$@" leaves out the program itself, so three arguments show as two lines.
  EXPECT_EQ(Recorded(), (std::vector<std::string>{"-n", fax}));

  const std::string pdf = Inbox() + "f0000002.pdf";
  ASSERT_EQ(Exports.Tiff2Pdf(pdf.c_str(), fax.c_str(), "", 0, 0), 0);
  form->ShowDocument(pdf, 1);
  form->ActionEditExecute();
  EXPECT_EQ(Recorded(), (std::vector<std::string>{"-n", Inbox() + "f0000002.tif"}));
  EXPECT_TRUE(fs::exists(Inbox() + "f0000002.tif"));

  // A conversion that fails starts nothing.
  fs::remove(Inbox() + "f0000002.tif");
  // A folder with the name of the converted file keeps the conversion from writing its output.
  fs::create_directories(Inbox() + "f0000002.tif");
  form->ActionEditExecute();
  EXPECT_FALSE(boxes.empty());
  // Absence can't be waited for; the pause gives an editor started by mistake time to leave its
  // record.
  std::this_thread::sleep_for(500ms);
  EXPECT_FALSE(fs::exists(record_));

  // The failed conversion has already shown a box, so the next check counts from here. The
  // document is still the PDF that can't be converted: a single new box, about the missing editor,
  // shows that the setting is checked before a conversion is tried.
  const size_t shown = boxes.size();
  kx::MainIni->WriteString("User", "ExtProg", "");
  form->ActionEditExecute();
  ASSERT_EQ(boxes.size(), shown + 1);
  EXPECT_EQ(boxes.back().text, "Не задано имя графического редактора\nНастройка параметров \u2192 Папки и файлы \u2192 Редакторы");
}

}  // namespace
}  // namespace kxmanager
