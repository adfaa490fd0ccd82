/*
 * Checks what WT_PrintFile answers for fax documents, for documents of other kinds and for damaged
 * TIFFs, and which message box it shows with a failure. The box is replaced by a double that
 * stores its text, so each case can compare the exact wording. The last test starts the real
 * program with /SA or /SM and expects the same reasons on standard error.
 */
#include "movrafax/document_printing.h"

#include <gtest/gtest.h>

#include <fstream>

#include <sys/wait.h>

#include <filesystem>

#include "client/common/message_dialogs.h"
#include "client/common/message_files.h"
#include "client/common/tests/tool_output.h"
#include "platform/binder/binder.h"
#include "platform/lock/named_mutex.h"
#include "platform/testing/test_env.h"

namespace movrafax {
namespace {

// The .tif here holds just the byte x and still counts as NoConversion; this test loads no
// kxcore32. BadDocuments loads it and expects damaged .tif files to fail.
TEST(DocumentPrinting, OnlyDocumentsOfOtherKindsGoToTheFaxPrinter) {
    platform::testing::TempFolder folder;
    // No print server and no Ghostscript here: a document of another kind cannot be converted.
    platform::testing::ScopedEnv server("CUPS_SERVER", folder / "no-cupsd.sock");
    // PATH points at a folder without programs, so a Ghostscript installed on the machine is not
    // found and the result doesn't depend on the host.
    platform::testing::ScopedEnv path("PATH", folder.path());
    const std::string neither = " (не установлен принтер факса MovraFax и не найден Ghostscript)";
    std::vector<std::string> shown;
    kx::TMessageBoxDouble previous = kx::SetMessageBoxDouble([&](const kx::TMessageBoxRequest& box) {
        shown.push_back(box.text);
        return 1;
    });
    // missing.odt is left out on purpose: its case expects the "not found" text instead of the one
    // about the converter.
    for (const char* name : {"fax.tif", "message.kxf", "voice.wav", "letter.odt", "scan.pdf"})
        std::ofstream(folder / name) << "x";
    struct Case {
        std::string file;
        TPrintFileResult result;
        std::string message;
    } cases[] = {
        {folder / "fax.tif", TPrintFileResult::NoConversion, ""},
        {folder / "message.kxf", TPrintFileResult::NoConversion, ""},
        {folder / "voice.wav", TPrintFileResult::NoConversion, ""},
        {folder / "letter.odt", TPrintFileResult::Failed, "Невозможно преобразовать файл:" + folder / "letter.odt" + neither},
        {folder / "scan.pdf", TPrintFileResult::Failed, "Невозможно преобразовать файл:" + folder / "scan.pdf" + neither},
        {folder / "missing.odt", TPrintFileResult::Failed, "Файл " + folder / "missing.odt" + " не найден"},
    };
    for (const Case& c : cases) {
        shown.clear();
        EXPECT_EQ(WT_PrintFile(c.file), c.result) << c.file;
        if (c.message.empty()) {
            EXPECT_TRUE(shown.empty()) << c.file;
        } else {
            ASSERT_EQ(shown.size(), 1u) << c.file;
            EXPECT_EQ(shown[0], c.message);
        }
    }
    // The double captures the local vector by reference, so it must be taken out before the test
    // returns.
    kx::SetMessageBoxDouble(previous);
}

// Prepares one good TIFF and three bad ones made from it or in its place: the first half of its
// bytes, an empty file and plain text. It also loads kxcore32 and binds the document exports that
// the checks use.
class BadDocuments : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(core_.Load(std::string(KX_PROGRAM_DIR) + "/" + platform::SharedLibraryFileName("kxcore32")));
    ASSERT_TRUE(kx::BindDocumentExports(core_));
    // Ghostscript draws one blank A4 page as a Group 3 fax TIFF at 204x196 dpi. Its output is not
    // looked at; if it fails, the size check below stops the test.
    kx::testing::ToolOutput("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=tiffg3 -r204x196 -sPAPERSIZE=a4 -sOutputFile='" +
                            valid_ + "' -c showpage 2>&1");
    const std::string bytes = kx::testing::ToolOutput("cat '" + valid_ + "'");
    ASSERT_GT(bytes.size(), 100u);
    std::ofstream(cut_, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    // Opening the stream creates the file, and nothing is written, so its length is zero.
    std::ofstream(empty_, std::ios::binary);
    std::ofstream(garbage_, std::ios::binary) << "this is no picture of a page at all";
  }
  platform::SharedLibrary core_;
  platform::testing::TempFolder folder_;
  // These initializers use folder_, and members are initialized in the order of declaration, so
  // folder_ has to stay above them.
  std::string valid_ = folder_ / "valid.tif", cut_ = folder_ / "cut.tif", empty_ = folder_ / "empty.tif",
              garbage_ = folder_ / "garbage.tif";
};

TEST_F(BadDocuments, AnEmptyCutOrGarbageTiffIsNamedWithWhatIsWrong) {
  std::vector<std::string> shown;
  kx::TMessageBoxDouble previous = kx::SetMessageBoxDouble([&](const kx::TMessageBoxRequest& box) {
    shown.push_back(box.text);
    return 1;
  });
  const std::string damaged = " не читается как факс-документ: он повреждён или неполон";
  struct Case {
    std::string file;
    TPrintFileResult result;
    std::string message;
  } cases[] = {
      {valid_, TPrintFileResult::NoConversion, ""},
      {empty_, TPrintFileResult::Failed, "Файл " + empty_ + " пуст"},
      {cut_, TPrintFileResult::Failed, "Файл " + cut_ + damaged},
      {garbage_, TPrintFileResult::Failed, "Файл " + garbage_ + damaged},
  };
  for (const Case& c : cases) {
    shown.clear();
    EXPECT_EQ(WT_PrintFile(c.file), c.result) << c.file;
    // FaxDocumentFault gives the same text that the box shows, and an empty string for the valid
    // file.
    EXPECT_EQ(FaxDocumentFault(c.file), c.message);
    EXPECT_EQ(shown, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message}) << c.file;
  }
  kx::SetMessageBoxDouble(previous);
}

// `movrafax /SA` that cannot send says why on standard error and ends with 2: without a running
// window before any window, and with one after handing the command over, so that the window shows
// its own box for the document.
TEST_F(BadDocuments, ASendFromTheCommandLineThatCannotGoEndsWithItsReason) {
  platform::testing::IsolatedObjects objects;
  // The child process inherits these variables, so its settings and spool land in the test's
  // folder, where handovers looks for them.
  platform::testing::ScopedEnv data("XDG_DATA_HOME", folder_ / "data");
  platform::testing::ScopedEnv config("XDG_CONFIG_HOME", folder_ / "config");
  platform::testing::ScopedEnv registry("KX_REGISTRY_FILE", folder_ / "registry.ini");
  platform::testing::ScopedEnv display("QT_QPA_PLATFORM", "offscreen");
  const std::string damaged = " не читается как факс-документ: он повреждён или неполон";
  // The cases cover a missing file, a missing number, a missing document and the three bad TIFFs.
  // The fourth passes its switches in lower case and still expects "/SA" in the message.
  struct Case {
    std::string arguments;
    std::string message;
  } cases[] = {
      {"/SA /T:5551234 /F:'" + folder_ / "missing.tif'", "/SA: Файл " + folder_ / "missing.tif" + " не найден"},
      {"/SA /F:'" + valid_ + "'", "/SA: не задан номер (/T:<номер>)"},
      {"/SA /T:5551234", "/SA: не задан документ (/F:<файл>)"},
      {"/sa /t:5551234 /f:'" + empty_ + "'", "/SA: Файл " + empty_ + " пуст"},
      {"/SA /T:5551234 /F:'" + cut_ + "'", "/SA: Файл " + cut_ + damaged},
      {"/SM /F:'" + garbage_ + "'", "/SM: Файл " + garbage_ + damaged},
  };
  // Counts the commands handed over as parstr- files in the spool. With the error code, a spool
  // folder that doesn't exist yet gives an empty iteration, so the count is 0 instead of an
  // exception.
  auto handovers = [&] {
    size_t count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder_ / "data/movrafax/Spool", error))
      count += entry.path().filename().string().starts_with("parstr-");
    return count;
  };
  for (const bool running : {false, true}) {
    SCOPED_TRACE(running ? "a running instance" : "the first start");
    platform::SingleInstanceLock instance;
    if (running) {
      // The test process itself holds the instance lock, so the started program takes it for a
      // running window. No real window is there to pick the commands up.
      ASSERT_TRUE(instance.Acquire("movrafax"));
    }
    for (const Case& c : cases) {
      // Read afresh for each case, because files handed over by earlier cases may still lie in the
      // spool; what counts is the growth by one, or by none on a first start.
      const size_t before = handovers();
      const std::string out = folder_ / "stderr.txt";
      // The command goes through the shell, hence the single quotes around the paths. If the
      // program hangs, timeout ends it with a status other than 2, so the case fails instead of
      // blocking the run.
      const int status = std::system(("timeout 60 " + std::string(KX_PROGRAM_DIR) + "/movrafax " + c.arguments +
                                      " 2>'" + out + "' >/dev/null </dev/null").c_str());
      ASSERT_TRUE(WIFEXITED(status)) << c.arguments;
      EXPECT_EQ(WEXITSTATUS(status), 2) << c.arguments;
      // The whole of standard error is compared, so any extra line, such as a library warning,
      // fails the case too.
      EXPECT_EQ(kx::testing::ToolOutput("cat '" + out + "'"), "movrafax: " + c.message + "\n") << c.arguments;
      EXPECT_EQ(handovers(), before + (running ? 1 : 0)) << c.arguments;
    }
  }
}

}  // namespace
}  // namespace movrafax
