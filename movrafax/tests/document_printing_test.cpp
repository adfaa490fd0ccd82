#include "movrafax/document_printing.h"

#include <gtest/gtest.h>

#include <fstream>

#include "client/common/message_dialogs.h"
#include "platform/testing/test_env.h"

namespace movrafax {
namespace {

TEST(DocumentPrinting, OnlyDocumentsOfOtherKindsGoToTheFaxPrinter) {
    platform::testing::TempFolder folder;
    // No print server and no Ghostscript here: a document of another kind cannot be converted.
    platform::testing::ScopedEnv server("CUPS_SERVER", folder / "no-cupsd.sock");
    platform::testing::ScopedEnv path("PATH", folder.path());
    const std::string neither = " (не установлен принтер факса MovraFax и не найден Ghostscript)";
    std::vector<std::string> shown;
    kx::TMessageBoxDouble previous = kx::SetMessageBoxDouble([&](const kx::TMessageBoxRequest& box) {
        shown.push_back(box.text);
        return 1;
    });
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
    kx::SetMessageBoxDouble(previous);
}

}  // namespace
}  // namespace movrafax
